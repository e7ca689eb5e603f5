// Symmetry of the part boundary: the planes of the symmetry conditions trim
// the boundary to the open stretch between them.
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "PmxRecord.h"
#include "bc.h"
#include "dieface_internal.h"
#include "dieface_lines.h"
#include "geometry3d.h"
#include "linebc.h"
#include "linebc_internal.h"
#include "model.h"
#include "outline.h"
#include "outline_internal.h"
#include "outline_ops.h"
#include "pmx_geometry.h"

namespace {

// One symmetry condition with its nodes copied into a set for quick lookup. A restraint in x means
// a plane of constant x, likewise for y; both can be set at once. The data pointer is borrowed
// from the condition and must outlive the plane.
struct Plane {
  const BCDisplacementData *data;
  std::unordered_set<int> nodes;
  bool x() const { return data->restraint[0] != 0; }
  bool y() const { return data->restraint[1] != 0; }
};

// The stored pointer may sit anywhere in the chain, so it is wound back before a full walk.
const BCNodeCell *FirstCell(const BCNodeCell *c) {
  while (c && c->prev) c = c->prev;
  return c;
}

bool IsSymmetry(const LineBoundaryCondition *bc) {
  return bc->kind == LBC_DISPLACEMENT && bc->displacement && bc->displacement->symmetry == 1 &&
         bc->displacement->nodes;
}

// Planes keep the order of the conditions, which decides which plane PlaneOf returns for a node on
// several.
std::vector<Plane> SymmetryPlanes(const LineBoundaryCondition *bc) {
  std::vector<Plane> planes;
  while (bc && bc->prev) bc = bc->prev;
  for (; bc; bc = bc->next) {
    if (!IsSymmetry(bc)) continue;
    Plane p{bc->displacement, {}};
    for (const BCNodeCell *c = FirstCell(bc->displacement->nodes); c; c = c->next) p.nodes.insert(c->node);
    planes.push_back(std::move(p));
  }
  return planes;
}

template <class F>
void EachSegment(const Outline *list, F f) {
  // Handles open and ring lists alike: the walk ends at a null link or on coming back to the head.
  for (const Outline *s = list; s; s = s->next == list ? nullptr : s->next) f(s);
}

// The first plane whose node list holds the node, null when none.
const Plane *PlaneOf(const std::vector<Plane> &planes, int node) {
  for (const Plane &p : planes)
    if (p.nodes.count(node)) return &p;
  return nullptr;
}

// True when the matches reach the number of points. With one plane, a two-point segment needs both
// nodes on it: 2 of 2 qualifies, 1 of 2 does not. A node shared by two planes adds two matches. A
// segment without points never qualifies.
bool LiesOnPlanes(const Outline *s, const std::vector<Plane> &planes) {
  int points = 0, matches = 0;
  for (const BCPoint *p = s->points; p; p = p->next, ++points)
    for (const Plane &pl : planes) matches += pl.nodes.count(p->node) ? 1 : 0;
  return points > 0 && matches >= points;
}

// Removes the boundary segments whose start nodes are listed; true when any was.
bool RemoveSegmentsStartingAt(Outline *boundary, const std::unordered_set<int> &starts) {
  bool removed = false;
  for (Outline *s = boundary; s && s->points;) {
    // Taken before any deletion, because a deleted segment can no longer be asked for its
    // successor. Null marks the end, also for a ring.
    Outline *next = s->next == boundary ? nullptr : s->next;
    if (!starts.count(s->points->node)) {
      s = next;
      continue;
    }
    removed = true;
    // The head record stays and takes its successor's content: look at it again.
    if (s == boundary) {
      // When the head was the only segment left there is no successor to move into it, so looking
      // again would not end properly.
      const bool last = !next;
      DeleteAnOutlineFromList(boundary, s);
      if (last) break;
      continue;
    }
    DeleteAnOutlineFromList(boundary, s);
    s = next;
  }
  return removed;
}

void SymmetryCentre(const Outline *boundary, const std::vector<Plane> &planes, float *centre) {
  centre[0] = centre[1] = centre[2] = 0.0f;
  // With one plane the centre is the mean of the boundary points on it. A node that ends one
  // segment and starts the next is counted for both.
  if (planes.size() == 1) {
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int n = 0;
    EachSegment(boundary, [&](const Outline *s) {
      for (const BCPoint *p = s->points; p; p = p->next)
        if (planes[0].nodes.count(p->node)) {
          for (int k = 0; k < 3; ++k) sum[k] += p->pos[k];
          ++n;
        }
    });
    if (n > 0)  // without a point the centre stays zero
      for (int k = 0; k < 3; ++k) centre[k] = sum[k] / static_cast<float>(n);
    return;
  }
  // With two planes the centre is their crossing: x comes from the plane of constant x and y from
  // the other, so planes at x = 0 and y = 50 give (0, 50, 0). The last matching point wins, and z
  // stays zero.
  EachSegment(boundary, [&](const Outline *s) {
    for (const BCPoint *p = s->points; p; p = p->next)
      for (const Plane &pl : planes) {
        if (!pl.nodes.count(p->node)) continue;
        if (pl.x()) centre[0] = p->pos[0];
        if (pl.y()) centre[1] = p->pos[1];
      }
  });
}

// Distance from the centre along the plane of the point's condition.
float AlongPlane(const Plane &pl, const BCPoint *p, const float *centre) {
  // A plane of constant x runs in y, so the distance is measured in y: centre at y = 100 and point
  // at y = 340 give 240. Otherwise it is measured in x.
  return pl.x() ? std::fabs(p->pos[1] - centre[1]) : std::fabs(p->pos[0] - centre[0]);
}

// The symmetry node that starts (or ends) a segment and lies farthest from
// the centre, the first found on a tie; 0 when none.
int FarthestEndNode(const Outline *boundary, const std::vector<Plane> &planes, const float *centre, bool start) {
  int node = 0;
  float best = -1.0f;
  EachSegment(boundary, [&](const Outline *s) {
    const BCPoint *p = start ? s->points : EndPoint(s);
    const Plane *pl = p ? PlaneOf(planes, p->node) : nullptr;
    if (!pl) return;
    const float d = AlongPlane(*pl, p, centre);
    // The strict comparison keeps the first node on a tie. Node 0 doubles as "none yet", so the
    // first candidate is taken at any distance.
    if (node == 0 || d > best) {
      node = p->node;
      best = d;
    }
  });
  return node;
}

// Finds the first segment whose first or, with second set, second point is the node. Node 0 means
// none was determined and finds nothing.
const Outline *SegmentWhere(const Outline *list, bool second, int node) {
  const Outline *found = nullptr;
  EachSegment(list, [&](const Outline *s) {
    const BCPoint *p = second ? SecondPoint(s) : s->points;
    if (!found && p && node > 0 && p->node == node) found = s;
  });
  return found;
}

void Difference(const float *a, const float *b, float *out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

const LineBoundaryCondition *FirstSymmetryCondition(const LineBoundaryCondition *bc) {
  while (bc && bc->prev) bc = bc->prev;
  for (; bc; bc = bc->next)
    if (IsSymmetry(bc)) return bc;
  return nullptr;
}

// Frees the points but keeps the line record itself, which the condition still refers to and which
// is filled again.
void ClearLine(BCLine *line) {
  if (line->first) DeleteListPoints(line->first);
  line->first = line->last = line->current = nullptr;
  line->count = 0;
}

// Directions to both neighbours run along the plane of constant coordinate k.
bool RunsAlongPlane(const BCPoint *p, int k) {
  // Both neighbours are required, so the two ends of an open line always fail. Height is ignored.
  // For k = 0 a direction of (0, -1) passes, as its x part is 0 and its y part has length 1.
  for (const BCPoint *q : {p->prev, p->next}) {
    if (!q) return false;
    float d[3];
    Difference(q->pos, p->pos, d);
    d[2] = 0.0f;
    VecNormalize(d);
    if (std::fabs(d[k]) >= 0.001f || std::fabs(std::fabs(d[1 - k]) - 1.0f) > 0.01f) return false;
  }
  return true;
}

// Frees every point of the line not in kept (in line order) and relinks the rest.
void KeepOnly(BCLine *line, const std::vector<BCPoint *> &kept) {
  // The kept pointers must belong to this line: they are not freed here, only relinked, and they
  // become the whole line.
  std::unordered_set<const BCPoint *> keep(kept.begin(), kept.end());
  for (BCPoint *p = line->first; p;) {
    // Read before the point may be freed.
    BCPoint *next = p->next;
    if (!keep.count(p)) std::free(p);
    p = next;
  }
  BCPoint *prev = nullptr;
  int n = 0;
  for (BCPoint *p : kept) {
    p->prev = prev;
    p->next = nullptr;
    // Numbers run from 1 without gaps after the removal. If nothing is kept, the line ends up with
    // null pointers and a count of 0.
    p->point_num = ++n;
    if (prev) prev->next = p;
    prev = p;
  }
  line->first = kept.empty() ? nullptr : kept.front();
  line->last = line->current = prev;
  line->count = n;
}

}  // namespace

int FilterSymmetryLinesOnOutline(Outline *boundary, const Outline *copy, LineBoundaryCondition *conditions,
                                 int *count, int *kind, int *start_node, int *end_node, int *, float *centre) {
  *kind = *start_node = *end_node = 0;
  centre[0] = centre[1] = centre[2] = 0.0f;
  // The outputs are cleared above, so each early return below leaves defined values behind.
  const std::vector<Plane> planes = SymmetryPlanes(conditions);
  *count = static_cast<int>(planes.size());
  if (planes.empty()) return 0;
  if (planes.size() == 1) {
    // Kind 1 is a single plane of constant x, 2 one of constant y, and 3 a pair of planes.
    if (planes[0].x()) *kind = 1;
    else if (planes[0].y()) *kind = 2;
    // A single plane restrained in both directions or in neither has no clear orientation and is
    // refused.
    if (planes[0].x() == planes[0].y()) return 1;
  } else if (planes.size() == 2) {
    *kind = 3;
  } else {
    return 1;
  }
  // Too few segments to trim: kind and count are already reported, while the nodes and the centre
  // stay zero.
  if (CountSegments(boundary) < 3) return 0;
  std::unordered_set<int> starts;
  // Segments are judged on the untouched copy and removed from the boundary by their start node,
  // so the copy must hold the same nodes as the boundary.
  EachSegment(copy, [&](const Outline *s) {
    if (LiesOnPlanes(s, planes)) starts.insert(s->points->node);
  });
  // The marker is 0 when segments were cut out and 1 when the outline is still whole.
  boundary->marker = RemoveSegmentsStartingAt(boundary, starts) ? 0 : 1;
  // The centre comes after the trimming, so only the remaining stretch counts, and before the node
  // search, which measures distances from it.
  SymmetryCentre(boundary, planes, centre);
  *start_node = FarthestEndNode(boundary, planes, centre, true);
  *end_node = FarthestEndNode(boundary, planes, centre, false);
  return 0;
}

int MarkupSymmetryLinesOnOutline(Model *part, Outline *boundary, LineBoundaryCondition *conditions) {
  if (!boundary || !conditions) return 1;
  PmxRecord *rc = part ? part->pmx : nullptr;
  Outline *temp = CreateOutline();
  if (!temp) return 1;
  // The trimming deletes the segments lying on the planes, yet their directions and order are
  // needed afterwards, so the full outline is kept here.
  CopyOutLineList(boundary, temp);
  int count = 0, kind = 0, start = 0, end = 0;
  float centre[3];
  FilterSymmetryLinesOnOutline(boundary, temp, conditions, &count, &kind, &start, &end, nullptr, centre);
  float start_dir[3] = {0.0f, 0.0f, 0.0f}, end_dir[3] = {0.0f, 0.0f, 0.0f};
  // Uses the full outline's segment that arrives at the start node, and below the one that leaves
  // the end node. Both directions point towards their node: a segment from (0, 0) to (0, 10)
  // arriving at the start gives (0, 1, 0) after normalizing.
  if (const Outline *s = SegmentWhere(temp, true, start)) Difference(SecondPoint(s)->pos, s->points->pos, start_dir);
  if (const Outline *s = SegmentWhere(temp, false, end)) Difference(s->points->pos, SecondPoint(s)->pos, end_dir);
  VecNormalize(start_dir);
  int status = VecNormalize(end_dir);
  if (rc) {
    for (int k = 0; k < 3; ++k) {
      rc->start_dir[k] = start_dir[k];
      rc->end_dir[k] = end_dir[k];
      rc->symm_centre[k] = centre[k];
    }
    rc->symm_kind = kind;
    rc->symm_start = start;
    rc->symm_end = end;
    rc->symm_ref = 0;
  }
  // If the trimmed list does not begin at the start node, it is rebuilt from the copy so that it
  // runs in order from start to end.
  if (start != 0 && (!boundary->points || start != boundary->points->node))
    status = RemoveGapsInOutPPOLfromSymmetry(temp, boundary, start, end);
  DeleteOutLineList(temp);
  return status;
}

int RemoveGapsInOutPPOLfromSymmetry(Outline *copy, Outline *boundary, int start_node, int end_node) {
  if (!boundary || !copy) return 1;
  // The stretch begins with the segment leaving the start node and ends with the one arriving at
  // the end node. If either is missing, the boundary is left alone and the result is still 0.
  Outline *first = const_cast<Outline *>(SegmentWhere(copy, false, start_node));
  Outline *last = const_cast<Outline *>(SegmentWhere(copy, true, end_node));
  if (!first || !last) return 0;
  // Closed for the copy, so the stretch may run over the list's end.
  Outline *tail = GetOutlineListTail(copy);
  // With segments A, B, C, D and a stretch from D to B, the copy has to pass from D to A, which
  // only the ring link allows. The ring is undone again after copying.
  tail->next = copy;
  copy->prev = tail;
  CopyPartialOutLineList(copy, first, last, boundary);
  ConvertCircleListToNoCircle(copy, copy);
  return 0;
}

// Rebuilds the line and node list of the first symmetry condition from the model's current outer
// edge, keeping only the points on the symmetry plane.
int ExtendOneSymmetryLn(Model *model) {
  const LineBoundaryCondition *bc = model ? FirstSymmetryCondition(model->line_bcs) : nullptr;
  if (!bc || !bc->line) return 1;
  BCDisplacementData *d = bc->displacement;
  BCLine *line = bc->line;
  // The condition must be looked up before this point, because IsSymmetry requires a node list and
  // would no longer recognize it.
  BCDestroyNodeList(d->nodes);
  d->nodes = nullptr;
  ClearLine(line);
  GetOutBouPartInBCLn(model, line);
  Outline *list = CreateOutline();
  if (!list) return 1;
  if (ConvertBCLineToOutline(line, list, 0) == 0) ConvertOutlineToBCLine(list, line);
  DeleteOutLineList(list);
  const int k = d->restraint[0] ? 0 : 1;  // plane of constant x, else of constant y
  // Refreshes the extent first, as the plane is taken to lie at the model's minimum in x or y.
  UpdateMaxMin(model);
  const float lowest = model->min[k];
  // Decided on the whole line first: the test looks at both neighbours.
  std::vector<BCPoint *> kept;
  for (BCPoint *p = line->first; p; p = p->next) {
    const float off = std::fabs(p->pos[k] - lowest);
    // Points practically on the plane are kept outright; those slightly off need both neighbours
    // running along it. At distances of 0.00003, 0.01 and 0.03 the first stays, the second depends
    // on its neighbours, and the third goes.
    if (off < 5e-05f || (off < 0.025f && RunsAlongPlane(p, k))) kept.push_back(p);
  }
  KeepOnly(line, kept);
  BCNodeCell *tail = nullptr;
  // The node list is refilled from the kept points, in line order, so line and nodes match again.
  for (const BCPoint *p : kept) BCAppendNodeCell(d->nodes, tail, p->node);
  return 0;
}

int GeneratePointsFromArc(const float *start, const float *end, const float *centre, float radius, int count,
                          float (*points)[3]) {
  // At least two points are needed, because both ends are included and the spacing divides by
  // count - 1.
  if (!start || !end || !centre || !points || radius < 5e-05f || count < 2) return 1;
  const float a0 = std::atan2(start[1] - centre[1], start[0] - centre[0]);
  float a1 = std::atan2(end[1] - centre[1], end[0] - centre[0]);
  // From 90 to 0 degrees the end becomes 360, so four points fall at 90, 180, 270 and 360. Equal
  // angles give no sweep rather than a full circle.
  if (a1 < a0) a1 += 2.0f * 3.14159265358979f;  // counter-clockwise from start to end
  const bool level = std::fabs(end[2] - start[2]) < 5e-05f;
  for (int i = 0; i < count; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(count - 1);
    const float a = a0 + f * (a1 - a0);
    // The radius argument places the points; start and end supply only angles and heights, so the
    // ends are met exactly only if they lie at that radius.
    points[i][0] = centre[0] + radius * std::cos(a);
    points[i][1] = centre[1] + radius * std::sin(a);
    // Height runs linearly from start to end, which makes a helix-like arc; nearly equal heights
    // are held at the start's value.
    points[i][2] = level ? start[2] : start[2] + f * (end[2] - start[2]);
  }
  return 0;
}
