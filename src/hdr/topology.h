#ifndef QEN_TOPOLOGY_H
#define QEN_TOPOLOGY_H
// Mesh topology derived from the element connectivity.

struct Model;
struct Element;

// Side i of an element runs from connectivity position corners[kind][i] to
// corners[kind][i+1]; quadratic kinds have the mid-side node right after the
// start corner.
extern const int corners[6][5];

// Number of sides of an element kind (4 for kinds 1 and 4, else 3).
int ElementSides(int kind);
bool IsQuadraticKind(int kind);

// 1 when done; 0 when an allocation failed (the model's topology is then
// left empty rather than half-built).
int EdgeFormation(Model *model);
int EdgeFormationStriped(Model *model);
int NodeToElementConnectivity(Model *model);
int CreateEdgeStructure(Model *model);
void ElementCenterPosition(Model *model);
void GetCenterCoord(const Model *model, int elem_id, float *out);
void ElementNormalFormation(Model *model);
int UpdateEdgeMatProp(Model *model);
// True when every connectivity entry of the element names an existing node.
bool ConnectivityInRange(const Model *model, const Element *el);
// Frees the edge table, every element's edge ids and every node's edge list.
void DropEdgeTable(Model *model);
void StripZerosAndDuplicates(int *ids, int *count);
void FixNodeProblems(Model *model);

#endif
