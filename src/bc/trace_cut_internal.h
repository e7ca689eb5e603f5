#ifndef QEN_TRACE_CUT_INTERNAL_H
#define QEN_TRACE_CUT_INTERNAL_H
// The plane cut's records and steps, shared by its files: the cut points
// (trace_cut.cpp), their linking into components (trace_cut_link.cpp) and
// the clipping to the two points with the choice of the layer nearest the
// viewer (trace_cut_clip.cpp).

struct Model;
struct Element;
struct Edge;
struct BCPoint;
struct TraceElement;
struct TraceSection;

struct OwnerCell {
  OwnerCell *newer;
  OwnerCell *older;
  int elem;
};

struct PointOnEdge {
  PointOnEdge *prev;
  PointOnEdge *next;
  Edge *edge;
  OwnerCell *owners;  // newest cell
  int edge_index;     // 0-based
  int node;           // the end node the point lies on, else 0
  int high;
  int low;
  float x, y, z;
  float t;            // 0 at the high node, 1 at the low node
};

struct CutPlane {
  double from[3], to[3];
  double v[3], n[3], w[3], c;
  double n_length;  // |n|: n.x + c over it is the distance from the plane
};

double Dot3(const double *a, const double *b);
// The level (along w: distance along the section times |w|) within which
// two points stand at one place along the section.
double LevelShare(const CutPlane &pl);
// Frees a cut point with its owner cells; a whole pool from its head.
void FreePoint(PointOnEdge *p);
void FreePool(PointOnEdge *p);
// The first element the two points share, b's owners read first; -1 none.
int common_element_number(const PointOnEdge *a, const PointOnEdge *b);
// Unlinks p from the list and frees it; returns its successor.
PointOnEdge *delete_point_on_edge(PointOnEdge **list, PointOnEdge *p);
// A copy with its own owner list in the same read order; null without memory.
PointOnEdge *copy_point_on_edge(const PointOnEdge *p);
void GetNaturalCoordinatesFromCuttingParameter(const Element *el, float t, int high, int low, int node,
                                               double *rs);
void LinkAfter(TraceElement **head, TraceElement *tail, TraceElement *x);
void LinkBefore(TraceElement **head, TraceElement *x);
TraceSection *AppendSection(TraceSection **list, TraceSection **tail);

// Step 6: the pool's points linked into components, element by element,
// through a table of the points by element when by_table is set; the pool
// is used up. False when memory ran out.
bool LinkComponents(const Model *model, const CutPlane &pl, PointOnEdge **pool, bool by_table, TraceSection **components);
// Steps 7 to 10: the components clipped to the levels of the plane's two
// points into pieces, and of these the ones nearest the viewer joined into
// *head. False when memory ran out.
bool SelectPieces(const Model *model, const CutPlane &pl, TraceSection *components, TraceSection **pieces,
                  TraceElement **head);

#endif
