#ifndef QEN_KMI_READER_H
#define QEN_KMI_READER_H
// Reader of the solver part input file (KMI, and its JMI form) into a model.
// Block readers return 0, 1 (null argument or a wrong title) or 2 (the block
// ended early) unless noted.

#include <cstdio>

struct Model;
struct BCState;
struct KMIControl;
struct IDBlock;
struct BoundaryCondition;
struct LineBoundaryCondition;

// A new model (linked after the anchor when given) holding what was read,
// also after a failed read; null when the file does not open.
Model *LoadKMIFile(const char *path, Model *anchor);
// Reads base + ".kmi" into a new model in a new window, then base + ".kmo".
Model *LoadKmiKmo(const char *base);
// 0, or: 1 incomplete node line, 2 node block ended early, 3 no memory, 4
// incomplete element line, 5 element block ended early, 6 no nodes or
// elements, 7 null argument, 255 end of file in block I; else the result of
// the block readers.
int LoadKMI(Model *model, std::FILE *stream);

int LoadKMIBlockVIII(Model *model, std::FILE *stream);
int LoadKMIBlockIX(Model *model, std::FILE *stream);
int LoadKMIBlockX(Model *model, std::FILE *stream, BCState *state);
int LoadKMIBlockXI(Model *model, std::FILE *stream, BCState *state);
int LoadKMIBlockXII(Model *model, std::FILE *stream);
int LoadKMIBlockXIII(Model *model, std::FILE *stream, BCState *state);
int LoadKMIBlockXV(Model *model, std::FILE *stream, int link);
int LoadKMIBlockXVI(Model *model, std::FILE *stream);
int LoadKMIBlockXVII(Model *model, std::FILE *stream, int link);
int LoadKMIBlockXVIII(Model *model, std::FILE *stream, int link);
int LoadKMIBlockXX(Model *model, std::FILE *stream, int link);
// Skip readers: through the next separator line.
int LoadKMIBlockXIX(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXI(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXII(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXIII(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXIV(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXV(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXX(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXXI(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXXII(Model *model, std::FILE *stream, int flag);
int LoadKMIBlockXXXIII(Model *model, std::FILE *stream, int flag);
int LoadIntegrationPoints(Model *model, std::FILE *stream);
int LoadBCFriction(Model *model, std::FILE *stream);
int LoadDeveloperData(Model *model, std::FILE *stream);
int LoadFormDesign3D(Model *model, std::FILE *stream);

// Older form: the solver-form blocks, then their conversion into line
// conditions when the state is the model's.
int LoadBoundaryConditions(std::FILE *stream, BCState *state, KMIControl *control, IDBlock *idblock,
                           char *line, Model *model);
void ConvertBoundaryConditions(Model *model);
void ConvertNodalDisplacement(Model *model, BoundaryCondition *bc);
void ConvertBlankholderForce(Model *model, BoundaryCondition *bc);
void ConvertBendline(Model *model, BoundaryCondition *bc);
void ConvertDrawbead(Model *model, BoundaryCondition *bc);

void FixMissingLines(Model *model);
void CreateEmptyLine(LineBoundaryCondition *bc, Model *model);
void CheckContactFunction(Model *model);
int GetNumberOfBoundaryConditions(const Model *model);

#endif
