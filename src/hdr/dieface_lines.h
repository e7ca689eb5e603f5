#ifndef QEN_DIEFACE_LINES_H
#define QEN_DIEFACE_LINES_H
// The die-face lines of the part's record: part boundary, punch opening
// line, die opening line and third line.

struct BCLine;
struct LineBoundaryCondition;
struct Model;
struct Outline;

// The model's outer boundary into the (empty) list, after positioning part
// and binder. The positioning status when the model has no outer loop; 1 for
// a null model; else the conversion's status.
int GetOutBouPartPOL(Model *model, Outline *list);
// Appends the model's outer boundary to the line. Always 1.
int GetOutBouPartInBCLn(Model *model, BCLine *line);
// Boundary extraction, radius values and the binder's preparation, once
// after the record is made. 1 when the part has no record.
int ProcessMinDesignParms(Model *model);
// Recomputes the boundary and the three lines and the opening-line sizes.
// 1 when the part has no record, else 0.
int ComputeMeshLines(Model *model);

// The boundary offset along the stored offset directions; above 0.01 also
// cleaned of loops and concave corners.
int ComputeFirstSmoothPOL(Model *part, const Outline *source, Outline *target, float offset);
// The punch opening line offset into the target and cleaned three times more.
int ComputeFirstSmoothDOL(Model *part, const Outline *ignored, Outline *target, float offset);
// The source copied into the target and laid onto the binder (z 0 without).
int ProjectOutLineOntoBinder(Model *part, Model *binder, const Outline *source, Outline *target);

// Symmetry: the boundary trimmed to the open stretch between the planes.
int MarkupSymmetryLinesOnOutline(Model *part, Outline *boundary, LineBoundaryCondition *conditions);
int RemoveGapsInOutPPOLfromSymmetry(Outline *copy, Outline *boundary, int start_node, int end_node);
int ExtendOneSymmetryLn(Model *model);
// count points (at least 2) along the arc from start to end about the centre;
// heights linear between the ends. 1 for a radius below 5e-05 or count < 2.
int GeneratePointsFromArc(const float *start, const float *end, const float *centre, float radius, int count,
                          float (*points)[3]);

#endif
