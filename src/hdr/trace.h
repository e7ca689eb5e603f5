#ifndef QEN_TRACE_H
#define QEN_TRACE_H
// Tracing a line of points over a mesh surface: by cutting the mesh with the
// plane through the points and their view direction, or, where the cut gives
// nothing, by walking from element to element along the segment.

struct Model;
struct Element;
struct Edge;
struct BCLine;
struct BCPoint;

// One piece of a trace inside one element. Chains are doubly linked and owned
// by the caller; free them with FreeElementList.
struct TraceElement {
  TraceElement *next;
  TraceElement *prev;
  int elem;               // 1-based element id
  int neighbour;          // element across the side the piece runs along, 0 none
  Element *element;
  double entry[3];
  double entry_rs[3];     // natural coordinates, third value 0
  double exit[3];
  double exit_rs[3];
  int closed;             // cut-loop mark, 0 in returned chains
};

// Scratch record, one per mesh edge.
struct EdgeDistance {
  int edge_num;
  Edge *edge;
  double distance;        // squared; 1e6 for a degenerate closest-point case
  double edge_param;      // 0 at the low node, 1 at the high node
  double edge_point[3];
  double seg_param;       // 0 at A, 1 at B
  double seg_point[3];
};

// Line driver. merge 0 merges every run of pieces in one element, non-zero
// only short ones; set is the node coordinate set. Null for a model without
// a window.
TraceElement *DistanceTrace(BCLine *line, Model *model, int merge, int set);
// Puts automatic points along the cut between start and end into the current
// line of the model's line set; returns start.
BCPoint *BCInsertAutoPoints(Model *model, BCLine *line, BCPoint *start, BCPoint *end, int set);
// Top-view index of a model's edges: with it, a cut whose view is vertical
// tests only the edges near its line instead of every edge, with the same
// result. Built for one coordinate set; the nodes must not move while it is
// in use. Null when memory runs out or a coordinate is not finite (the
// traces then test every edge).
struct TraceIndex;
TraceIndex *BCCreateTraceIndex(const Model *model, int set);
// Accepts null.
void BCDestroyTraceIndex(TraceIndex *index);
// DistanceTrace and BCInsertAutoPoints through the index (null: every edge).
TraceElement *DistanceTraceWithIndex(BCLine *line, Model *model, int merge, int set, TraceIndex *index);
BCPoint *BCInsertAutoPointsWithIndex(Model *model, BCLine *line, BCPoint *start, BCPoint *end, int set,
                                     TraceIndex *index);
// Frees the record and every record after it, clearing its predecessor's link.
void FreeElementList(TraceElement *list);

// Segment driver: cut, else walk. Returns the new last piece, or chain.
TraceElement *BCAddToList(EdgeDistance *work, TraceElement *chain, Model *model, BCPoint *from, BCPoint *to,
                          int set);

struct TraceSection;
// Pieces between from and to nearest the viewer along from's view direction.
TraceElement *GenericCutting(Model *model, BCPoint *from, BCPoint *to, TraceSection **components,
                             TraceSection **pieces, int flags, int set);

BCPoint *shitf_to_user_point(BCPoint *point);
int view_direction_is_defined(const BCPoint *point);
int DistSort(const EdgeDistance *a, const EdgeDistance *b);

// The element walk.
int BCFindCloseNode(const Model *model, const BCPoint *point, int set);
double BCFindNodeCharacteristicLength(const Model *model, int node, int set);
int BCFindContainingElementFromNode(const Model *model, int node, const BCPoint *a, const BCPoint *b, int set);
int BCIsPointInElement(const Model *model, int elem, const double *p, int set, double *r, double *s, double *t);
void BCApplyFixedCoordinates(TraceElement *x, double *p, const Model *model, int elem, int entry, int set);
TraceElement *BCAddElement(const Model *model, int elem, int continuation, EdgeDistance *table,
                           const BCPoint *a, const BCPoint *b, TraceElement *last, int set, int *done);
int BCIsPointOnEdge(const Model *model, const TraceElement *x, int set);
int BCFindNextElement(const Model *model, const TraceElement *x, const BCPoint *a, const BCPoint *b, int set);
int BCMinPoint(const double *dx, const double *ox, const double *dy, const double *oy, const double *dz,
               const double *oz, double *u, double *v, double *p1, double *p2, int clamp);
int BCCalculateAllDistances(const Model *model, EdgeDistance *table, const double *a, const double *b, int set);
int BCFindFirstElement(const Model *model, const EdgeDistance *table, const double *a, const double *b,
                       double *point1, double *point2, int set);
void BCShowCurrent(const Model *model, const TraceElement *x, int set, int mode);

#endif
