#ifndef QEN_MESHCHECK_H
#define QEN_MESHCHECK_H
// Quality measures and single-entity tests of the mesh check. They read
// coordinate set 0 and the stored element centres and normals. Element, node
// and edge arguments are 0-based positions unless noted; angles in degrees.

struct Model;
struct Node;
struct MeshStatus;

// Areas and lengths.
float ElementalArea(const Model *model, int elem_id);
float Area3(const Node *a, const Node *b, const Node *c);
// Mean reference length per node; 0 for a model without nodes.
float CharacteristicLength(const Model *model);
// The full check's tolerance of coincident nodes: a hundredth of that length.
float CoincidenceTolerance(const Model *model);
// Largest area ratio of element id (1-based) against its edge neighbours;
// 1.0 for an absent element, 100000.0 next to a zero-area neighbour,
// -FLT_MAX without neighbours.
float MaximumAreaRatio(MeshStatus *ms, int id);

// Corner angles into angles[0..3], reflex corners corrected; returns the
// corner count (3 or 4), 0 for an element of unknown shape.
int InteriorAngles(const Model *model, int elem_id, float *angles);
// 1 when the element is ill-shaped (check 17).
int CheckIllShaped(const Model *model, int elem_id);
// Warpage of a 4-node quadrilateral, at least FLT_MIN; 0.0 for other kinds.
float WarpageAngle(const Model *model, int elem_id);
// Angle between the normals of the two elements of an edge, 0.0 otherwise.
float AdjacencyAngle(const Model *model, int edge_id);

// Longest side / shortest side; 0.0 when a side is shorter than tol.
float AspectRatio(const Model *model, int elem_id, float tol);
// Smallest / largest Jacobian determinant over the integration points of the
// element projected on its plane; 0.0 for a degenerate element.
float PlanarJacobian(const Model *model, int elem_id);

// Node and connectivity tests: 1 (or an element id) when the test fails.
int IsCoincidentNode(const Model *model, int node_id, float tol);
// IsCoincidentNode of every node at once into flags (num_nodes entries): 1
// done; 0 when the chain is not a sorted chain of all nodes, a coordinate or
// the tolerance is not finite, or memory ran out (flags then undefined).
int CoincidentNodes(const Model *model, float tol, unsigned char *flags);
int IsFreeNode(const Model *model, int node_id);
int DuplicateNode(const Model *model, int elem_id);
int DuplicateElement(const Model *model, int elem_id);

// 1 when the element has a known kind and node count and every connectivity
// entry names an existing node, so its node positions can be read.
int ElementNodesUsable(const Model *model, int elem_id);

#endif
