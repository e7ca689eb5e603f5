#ifndef QEN_KMI_WRITER_H
#define QEN_KMI_WRITER_H
// Writer of the solver part input file (KMI, and its JMI form). Every block
// writer writes one block from its title to its separator and returns 0, or 1
// when the block could not be written whole (the file is then no valid input).

#include <cstdio>

struct Model;
struct BCLineState;
struct LineBoundaryCondition;
struct BoundaryCondition;

// Writes the model as a KMI file, or as a JMI file when the name ends in
// "jmi". 0 when the file was written, 1 on any failure.
int SaveKMIFile(const char *name, Model *model);
int SaveKMI(Model *model, std::FILE *stream);
int SaveJMI(Model *model, std::FILE *stream);

// Makes the written path the model's only file-name record of the written
// kind ("kmi" type 1, "jmi" type 10); other extensions change nothing.
void UpdateFilenames(Model *model, const char *path, const char *extension);
// Rebuilds the model's control record from its defaults, the kept fields and
// the counts of the model.
void UpdateKMIControlBlock(Model *model);
// Resets materials and geometry flags and updates every line condition.
void SaveUpdateBoundaryConditions(Model *model);

// File and model blocks.
int SaveKMIBlockI(Model *model, std::FILE *stream);
int SaveKMIBlockII(Model *model, std::FILE *stream);
int SaveJMIBlockII(Model *model, std::FILE *stream);
int SaveKMIBlockIII(Model *model, std::FILE *stream);
int SaveKMIBlockIV(Model *model, std::FILE *stream);
int SaveJMIBlockIV(Model *model, std::FILE *stream);
int SaveKMIBlockV(Model *model, std::FILE *stream);
int SaveKMIBlockVII(Model *model, std::FILE *stream);
int SaveKMIBlockX(Model *model, std::FILE *stream);
int SaveKMIBlockXIX(Model *model, std::FILE *stream);
int SaveKMIBlockXXVI(Model *model, std::FILE *stream);
int SaveKMIBlockXXVII(Model *model, std::FILE *stream);
int SaveKMIBlockXXVIII(Model *model, std::FILE *stream);
int SaveKMIBlockXXIX(Model *model, std::FILE *stream);
int SaveKMIBlockXXX(Model *model, std::FILE *stream);
int SaveKMIBlockXXXI(Model *model, std::FILE *stream);
int SaveKMIBlockXXXII(Model *model, std::FILE *stream);
int SaveKMIBlockXXXIII(Model *model, std::FILE *stream);

// Boundary-condition blocks.
int SaveKMIBlockVI(Model *model, std::FILE *stream);
int SaveKMIBlockVIII(Model *model, std::FILE *stream);
int SaveKMIBlockIX(Model *model, std::FILE *stream);
int SaveKMIBlockXI(Model *model, std::FILE *stream);
int SaveKMIBlockXII(Model *model, std::FILE *stream);
int SaveKMIBlockXIII(Model *model, std::FILE *stream);
int SaveKMIBlockXIV(Model *model, std::FILE *stream);
int SaveKMIBlockXV(Model *model, std::FILE *stream);
int SaveKMIBlockXVII(Model *model, std::FILE *stream);
int SaveKMIBlockXVIII(Model *model, std::FILE *stream);
int SaveKMIBlockXX(Model *model, std::FILE *stream);
int SaveKMIBlockXXI(Model *model, std::FILE *stream);
int SaveKMIBlockXXII(Model *model, std::FILE *stream);


// Number of the condition's line in the file: the id less the lines of
// smaller id that do not lie on the part. 0 for a null condition.
int FindBCLineNum(LineBoundaryCondition *condition, int id);
// Sub-type of a design-line (13) or minimum-part (9) line, else 0.
int GetCapmxSubtype(Model *model, int id);
// A copy of the set with the lines on the part only, renumbered from 1. The
// copy shares the source's points: free its line records and the set itself,
// never with BCDestroyLineState.
BCLineState *GetLinesOnPartOnly(Model *model, BCLineState *set);
// Recounts the entries of a solver-form condition; the stored count must match.
void UpdateNumBconde(BoundaryCondition *condition);

#endif
