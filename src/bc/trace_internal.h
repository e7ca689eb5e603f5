#ifndef QEN_TRACE_INTERNAL_H
#define QEN_TRACE_INTERNAL_H
// Helpers the walk and the cut share inside the subsystem.

#include <vector>

struct Model;
struct Element;
struct EdgeDistance;
struct TraceIndex;
struct Node;
struct TraceElement;
struct BCPoint;

// Natural coordinates of the nodes for 3, 4, 6 and 9 nodes, else null.
const double (*BCNaturalNodes(int num_nodes))[2];
// Perimeter node count: all nodes, the first 8 of a 9-node element.
int PerimeterCount(const Element *el);
bool IsQuadElement(const Element *el);
// Coordinates of a node in set 0-2, or null.
const float *NodeXYZ(const Model *model, int node, int set);
// Angle in radians between P1->P2 and Q1->Q2; 2.495 when either is shorter
// than 1e-4.
double BCAngleBetweenLines(const double *p1, const double *p2, const double *q1, const double *q2);
// The last piece of the chain x belongs to, from x on; null for null.
TraceElement *ChainTail(TraceElement *x);
// Merges consecutive pieces in one element (all with merge 0, else only
// those whose smaller natural-coordinate extent is below 0.2).
void EliminateDuplicates(TraceElement *chain, int merge);
// Sets the element across the side that X runs along as X's neighbour.
void process_segments_on_edge(const Model *model, TraceElement *x);

// An entry of the component, piece or output list of a cut.
struct TraceSection {
  TraceSection *prev;
  TraceSection *next;
  TraceElement *chain;
  int selected;
};
// Frees every section with its whole chain and clears the list pointer.
void destroy_list_of_sections(TraceSection **list);

// The cut, with nomem set when it ran out of memory (it then gives null).
// With an index that fits the model and set, only the edges it hands out
// are tested and the cut points are linked through a table by element.
TraceElement *CutMesh(Model *model, const BCPoint *from, const BCPoint *to, TraceSection **components,
                      TraceSection **pieces, int flags, int set, const TraceIndex *index, bool *nomem);

// BCCreateTraceIndex with cells of the given side from the lower left
// corner of the edges' top view (0: the index chooses); a side too small
// for the extent is raised.
TraceIndex *CreateTraceIndexSized(const Model *model, int set, double cell);
// The 0-based indices, ascending, of every edge that can cross the plane
// n.x + c = 0 (n[2] = 0: a vertical plane) and of some more; false when
// the index does not fit the model or set, the plane is not vertical or
// memory runs out.
bool TraceIndexEdgesOnLine(const TraceIndex *index, const Model *model, int set, const double *n, double c,
                           std::vector<int> *edges);

#endif
