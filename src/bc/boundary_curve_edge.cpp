// The outer boundary walk and the conversions between curves, lines and
// outline lists.
#include <cstdlib>
#include <vector>

#include "PmxRecord.h"
#include "bc.h"
#include "boundary_curve.h"
#include "geometry3d.h"
#include "linebc.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

namespace {

// Walks the outer boundary of the mesh into a curve of points, and converts between three forms of
// a line: Curve with GeometryPoint, BCLine with BCPoint, and Outline segments. Curves reach an
// outline list by way of a temporary BCLine. The conversions to a curve or a BCLine append fresh
// points, so a target that already holds some keeps them. The walk uses the loop field of the
// edges as a visited mark and puts it back before returning.
const int kOuterLoop = 2;

// False when the node is unknown or memory runs out, with nothing appended. The number is taken
// after the append, so the first point of an empty curve gets 1.
bool AppendNodePoint(const Model *m, int id, Curve *curve) {
  const Node *n = ModelNode(m, id);
  GeometryPoint *p = n ? QenMake<GeometryPoint>() : nullptr;
  if (!p) return false;
  p->id = id;
  p->x = n->coord[0][0];
  p->y = n->coord[0][1];
  p->z = n->coord[0][2];
  DefineDoubleListCurvePoints(curve, p, &curve->num_points);
  p->point_number = curve->num_points;
  return true;
}

// The first edge, in table order, of the outer loop; 0 when none.
int FirstOuterEdge(const Model *m) {
  for (int id = 1; id <= m->num_edges; ++id)
    if (const Edge *e = ModelEdge(m, id)) {
      if (e->loop == kOuterLoop) return id;
    }
  return 0;
}

// True when a is directly followed by b in the first element of the edge.
bool FollowsInElement(const Model *m, const Edge *e, int a, int b) {
  if (e->num_elems < 1 || !e->elems) return false;
  const Element *el = ModelElement(m, e->elems[0]);
  if (!el) return false;
  // The modulo closes the ring: in a four-node element the node after conn[3] is conn[0].
  for (int k = 0; k < el->nodes; ++k)
    if (el->conn[k] == a) return el->conn[(k + 1) % el->nodes] == b;
  return false;
}

// The first unmarked outer edge of the node, 0 when none.
int NextOuterEdge(const Model *m, const Node *n) {
  // Edges already walked carry another loop value and so fail this test.
  for (int k = 0; k < n->num_edges; ++k)
    if (const Edge *e = ModelEdge(m, n->edges[k])) {
      if (e->loop == kOuterLoop) return n->edges[k];
    }
  return 0;
}

GeometryPoint *GeoPointOf(const BCPoint *bc) {
  GeometryPoint *p = QenMake<GeometryPoint>();
  if (p) ConvertBCpointToGEOpoint(bc, p);
  return p;
}

void AppendCopy(Curve *curve, const GeometryPoint *point, bool count) {
  GeometryPoint *c = point ? CopyGeometryPoint(point) : nullptr;
  if (!c) return;
  // Clears links that may have come over from the source point.
  c->next = c->prev = nullptr;
  DefineDoubleListCurvePoints(curve, c, count ? &curve->num_points : nullptr);
}

void TakeCurveId(Model *model, Curve *curve) {
  if (model && model->geometry) curve->id = model->geometry->next_curve_id++;
}

// A new line of the curve's points turned into the list; the line freed.
void CurveIntoList(Model *model, const Curve *curve, Outline *list, int open) {
  if (!curve || !list) return;
  BCLine *line = QenMake<BCLine>();
  ConvertGEOlineToBCline(model, curve, line);
  // Emptied only after the null check, so a missing curve leaves the old list as it was.
  DeleteOutLineListToEmpty(list);
  ConvertBCLineToOutline(line, list, open);
  BCDestroyLine(line);
}

}  // namespace

// Returns the number of points in the curve, or -1 when there is no outer edge or the walk breaks
// off; points appended until then stay in the curve. The first node is not repeated at the end.
int GetOutsideEdgeLine(Model *model, Curve *curve) {
  if (!model || !curve || !model->edges || !model->nodes) return -1;
  const int first = FirstOuterEdge(model);
  if (first == 0) return -1;
  Edge *e0 = ModelEdge(model, first);
  // An outer edge was found, so num_edges is at least 1 and the mark at least 6, which cannot be
  // mistaken for kOuterLoop.
  const int mark = model->num_edges + 5;
  std::vector<int> marked{first};
  e0->loop = mark;
  int start = e0->low, end = e0->high;
  // Start and end are the two nodes of the first edge, and the walk goes the long way round
  // between them. If the element lists 3 then 7 for edge 3-7, the walk starts at 7 and ends at 3,
  // so that closing the loop from 3 to 7 keeps the element's order.
  if (FollowsInElement(model, e0, e0->low, e0->high)) std::swap(start, end);
  bool reached = false, ok = true;
  for (int node = start; ok && !reached;) {
    ok = AppendNodePoint(model, node, curve);
    const Node *n = ModelNode(model, node);
    const int next_edge = ok && n && n->edges ? NextOuterEdge(model, n) : 0;
    if (next_edge == 0) break;
    Edge *e = ModelEdge(model, next_edge);
    // Marked before stepping on, otherwise the next node could find this same edge and walk back.
    // It also bounds the loop, as each step uses up one edge.
    e->loop = mark;
    marked.push_back(next_edge);
    node = e->low == node ? e->high : e->low;
    reached = node == end;
  }
  // The loop appends a node before leaving it, so the end node is still missing here.
  if (reached) reached = AppendNodePoint(model, end, curve);
  // Done on failure too; a mark left behind would hide the edge from the next call.
  for (int id : marked) ModelEdge(model, id)->loop = kOuterLoop;
  return reached ? curve->num_points : -1;
}

void ConvertBCpointToGEOpoint(const BCPoint *bc, GeometryPoint *geo) {
  geo->x = bc->pos[0];
  geo->y = bc->pos[1];
  geo->z = bc->pos[2];
  geo->id = bc->node;
  geo->point_number = bc->point_num;
  geo->flag = bc->flag;
}

void ConvertGEOpointToBCpoint(const GeometryPoint *geo, BCPoint *bc) {
  bc->pos[0] = geo->x;
  bc->pos[1] = geo->y;
  bc->pos[2] = geo->z;
  bc->node = geo->id;
  bc->point_num = geo->point_number;
  // Only the low byte is kept: a flag of 300 becomes 44, so a round trip through BCPoint can lose
  // upper bits.
  bc->flag = static_cast<unsigned char>(geo->flag & 0xff);
}

void DefineDoubleListBCPoints(BCLine *line, BCPoint *point, int *count) {
  if (!line || !point || !count) return;
  point->next = nullptr;
  // A count of 0 starts a new chain even if last is set.
  if (*count == 0 || !line->last) {
    point->prev = nullptr;
    line->first = point;
  } else {
    point->prev = line->last;
    line->last->next = point;
  }
  line->last = point;
  ++*count;
}

void ConvertGEOlineToBCline(Model *, const Curve *curve, BCLine *line) {
  if (!curve || !line) return;
  for (const GeometryPoint *g = curve->first; g; g = g->next) {
    BCPoint *p = CreateBCPoint();
    // Running out of memory ends the copy early, but id and display are still set.
    if (!p) break;
    ConvertGEOpointToBCpoint(g, p);
    p->line = line;
    DefineDoubleListBCPoints(line, p, &line->count);
  }
  line->id = curve->id;
  line->display = static_cast<unsigned char>(curve->state & 0xff);
}

Geometry_3D *ConvertBClineToGEOline(Model *model, const BCLine *line, Curve *curve) {
  if (!line || !curve) return model ? model->geometry : nullptr;
  for (const BCPoint *b = line->first; b; b = b->next) {
    GeometryPoint *p = GeoPointOf(b);
    if (!p) break;
    DefineDoubleListCurvePoints(curve, p, &curve->num_points);
  }
  // A closed line becomes a curve with its first point repeated at the end: four points give five.
  if (line->closed) CreatePointCopyOnLine(curve, curve->first);
  // The curve takes a fresh id from the geometry; line->id is not carried over.
  TakeCurveId(model, curve);
  curve->state = line->display;
  return model ? model->geometry : nullptr;
}

void ConvertOutlineCurveToGEOline(Model *, const Outline *segment, Curve *curve) {
  if (!segment || !curve) return;
  if (segment->points) {
    // Only the start of a segment is taken, on the understanding that its end is the start of the
    // next. Segments A-B, B-C, C-A yield A, B, C.
    GeometryPoint *p = GeoPointOf(segment->points);
    if (p) DefineDoubleListCurvePoints(curve, p, &curve->num_points);
  }
  curve->state = segment->state;
}

Geometry_3D *ConvertOutlineListToGEOline(Model *model, const Outline *list, Curve *curve, int open) {
  if (!list || !curve) return model ? model->geometry : nullptr;
  const Outline *tail = list;
  // Ends both on a ring, which returns to list, and on a chain closed by null.
  for (const Outline *s = list; s; s = s->next == list ? nullptr : s->next) {
    ConvertOutlineCurveToGEOline(model, s, curve);
    tail = s;
  }
  // In an open list no segment starts at the final end point, so it is added here: A-B, B-C yields
  // A and B above, then C.
  if (open) {
    BCPoint *end = tail->points;
    while (end && end->next) end = end->next;
    if (end) {
      GeometryPoint *p = GeoPointOf(end);
      if (p) DefineDoubleListCurvePoints(curve, p, &curve->num_points);
    }
  }
  TakeCurveId(model, curve);
  return model ? model->geometry : nullptr;
}

// Counted like every other appended point, so the count matches the chain.
void CloseGeoLine(Curve *curve) {
  if (curve) AppendCopy(curve, curve->first, true);
}

void CreatePointCopyOnLine(Curve *curve, const GeometryPoint *point) {
  if (curve) AppendCopy(curve, point, true);
}

void ConvertGEOlinesToOutlines(Model *model, const Curve *boundary, const Curve *pol, const Curve *dol) {
  if (!model || !model->pmx) return;
  // Only a real symmetry opens the lists (-1, no conditions, keeps them closed).
  const int open = IsSymmetryInBoudaryCondition(model) == 1 ? 1 : 0;
  Outline **lists = model->pmx->lists;
  CurveIntoList(model, boundary, lists[PMX_PART_BOUNDARY], open);
  CurveIntoList(model, pol, lists[PMX_DELIVERED_POL], open);
  CurveIntoList(model, dol, lists[PMX_DELIVERED_DOL], open);
}
