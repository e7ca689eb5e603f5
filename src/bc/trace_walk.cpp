// The element walk: the straight segment between two points traced from
// element to element where the plane cut gives nothing.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bc.h"
#include "model.h"
#include "qalloc.h"
#include "shape.h"
#include "trace.h"
#include "trace_internal.h"

namespace {

// A plain aggregate of three doubles, so that the float coordinates of the model are widened once
// and all later arithmetic runs in double.
struct Vec {
  double v[3];
  double &operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }
};

Vec FromFloats(const float *f) { return {{f[0], f[1], f[2]}}; }
Vec Sub(const Vec &a, const Vec &b) { return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}; }
double Dot(const Vec &a, const Vec &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Dist2(const Vec &a, const Vec &b) { return Dot(Sub(a, b), Sub(a, b)); }
Vec FromDoubles(const double *d) { return {{d[0], d[1], d[2]}}; }

void Store(const Vec &a, double *out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i];
}

// Closest points of the segment's line A + u (B - A) and a side's line.
struct SideHit {
  // u is 0 at A and 1 at B, v is 0 at the side's first node and 1 at its second; seg and side are
  // the points at those parameters.
  double u, v;
  Vec seg, side;
};

// Side i runs from perimeter node i to the next one, with a wrap at the end: on a 9-node element
// side 7 goes from conn[7] back to conn[0], and the ninth node is left out. False when either node
// has no coordinates in this set.
bool SideOf(const Model *m, const Element *el, int i, int set, Vec *p, Vec *q) {
  const int np = PerimeterCount(el);
  const float *a = NodeXYZ(m, el->conn[i], set);
  const float *b = NodeXYZ(m, el->conn[(i + 1) % np], set);
  if (!a || !b) return false;
  *p = FromFloats(a);
  *q = FromFloats(b);
  return true;
}

// The lines are not clamped, so u and v may fall outside 0 to 1 and the callers have to test the
// range. The status is dropped; for exactly parallel lines v comes out as 0.
SideHit HitSide(const Vec &a, const Vec &b, const Vec &p, const Vec &q) {
  const Vec d1 = Sub(b, a), d2 = Sub(q, p);
  const double dx[2] = {d1[0], d2[0]}, dy[2] = {d1[1], d2[1]}, dz[2] = {d1[2], d2[2]};
  const double ox[2] = {a[0], p[0]}, oy[2] = {a[1], p[1]}, oz[2] = {a[2], p[2]};
  SideHit h;
  BCMinPoint(dx, ox, dy, oy, dz, oz, &h.u, &h.v, h.seg.v, h.side.v, 0);
  return h;
}

bool Within(double x, double lo, double hi) { return x >= lo && x <= hi; }

// The values are preset to -10, which lies outside every range tested here, so that a failed solve
// that leaves them alone reads as a point outside the element.
bool NaturalOf(const Model *m, int elem, const Vec &p, int set, double *r, double *s, double *t) {
  *r = *s = *t = -10.0;
  return GetNaturalCoordinates(p[0], p[1], p[2], elem, m, set, r, s, t) == 0;
}

Vec PointOf(const BCPoint *p) { return FromFloats(p->pos); }

void Unlink(TraceElement *x) {
  if (x->prev) x->prev->next = x->next;
  if (x->next) x->next->prev = x->prev;
  std::free(x);
}

bool ValidSet(int set) { return set >= 0 && set <= 2; }

// Entry of a walk element: where the segment enters it.
bool FindEntry(const Model *m, const Element *el, int elem, int continuation, const Vec &a, const Vec &b,
               const TraceElement *last, int set, TraceElement *x) {
  // Three sources are tried in order: the start point itself if the element holds it, the exit of
  // the previous piece on a continuation, and last a crossing of the segment with a side.
  double r, s, t;
  Vec p = a;
  if (BCIsPointInElement(m, elem, a.v, set, &r, &s, &t)) {
    BCApplyFixedCoordinates(x, p.v, m, elem, 1, set);
    return true;
  }
  if (last && continuation == 1) {
    p = FromDoubles(last->exit);
    BCApplyFixedCoordinates(x, p.v, m, elem, 1, set);
    return true;
  }
  bool found = false;
  double best = 0.0;
  Vec chosen{};
  for (int i = 0; i < PerimeterCount(el); ++i) {
    Vec n0, n1;
    if (!SideOf(m, el, i, set, &n0, &n1)) continue;
    const SideHit h = HitSide(a, b, n0, n1);
    // A crossing at a corner has v = 1 on one side and v = 0 on the following one; the lower limit
    // of 1e-4 keeps only the first of the two.
    if (!Within(h.u, -1e-4, 1 + 1e-4) || !Within(h.v, 1e-4, 1 + 1e-4)) continue;
    // With a previous piece the crossing nearest its exit wins, which keeps the trace joined;
    // without one it is the crossing met first on the way from a.
    const double key = last ? Dist2(h.side, FromDoubles(last->exit)) : h.u;
    if (!found || key < best) {
      found = true;
      best = key;
      chosen = h.side;
    }
  }
  if (found) BCApplyFixedCoordinates(x, chosen.v, m, elem, 1, set);
  return found;
}

// Exit of a walk element; sets done when the walk ends here.
bool FindExit(const Model *m, const Element *el, int elem, const Vec &a, const Vec &b, const TraceElement *last,
              int set, TraceElement *x, int *done) {
  // Needs x->entry to be filled already, as the candidate exits are judged by their direction from
  // it.
  double r, s, t;
  Vec p = b;
  if (BCIsPointInElement(m, elem, b.v, set, &r, &s, &t)) {
    *done = 1;
    BCApplyFixedCoordinates(x, p.v, m, elem, 0, set);
    return true;
  }
  const Vec ab = Sub(b, a);
  const Vec n = FromFloats(el->normal);
  const double zero[3] = {0, 0, 0};
  const double alpha = BCAngleBetweenLines(a.v, b.v, zero, n.v);
  const double an = Dot(ab, n);
  // Takes the part along the normal out of the segment, which leaves its direction within the
  // element's plane; this relies on a normal of unit length.
  const Vec in_plane = {{ab[0] - n[0] * an, ab[1] - n[1] * an, ab[2] - n[2] * an}};
  // The angles 1.07 and 2.07 are about 61 and 119 degrees from the normal. A segment outside that
  // band runs steeply through the surface and its in-plane part says little, so the direction of
  // the previous piece leads instead, provided that piece is long enough to have one.
  const bool follow_last = last && (alpha < 1.07 || alpha > 2.07) &&
                           std::sqrt(Dist2(FromDoubles(last->exit), FromDoubles(last->entry))) > 1e-5;
  bool any = false, found = false;
  double min_gap = 0.0, side_len2 = 0.0, best = 0.0;
  Vec chosen{};
  for (int i = 0; i < PerimeterCount(el); ++i) {
    Vec n0, n1;
    if (!SideOf(m, el, i, set, &n0, &n1)) continue;
    const SideHit h = HitSide(a, b, n0, n1);
    if (!Within(h.u, -1e-4, 1 + 1e-4) || !Within(h.v, -1e-4, 1 + 1e-4)) continue;
    const double gap = Dist2(h.seg, h.side);
    if (!any || gap < min_gap) min_gap = gap;
    any = true;
    side_len2 = Dist2(n0, n1);
    double angle;
    if (follow_last) {
      // A crossing that coincides with the entry gives 2.495 from the angle function. That passes
      // the limit of 2.5 but loses to any exit with a smaller turn, say 0.3, so the entry side is
      // chosen only when nothing better exists.
      angle = BCAngleBetweenLines(last->entry, last->exit, x->entry, h.side.v);
      if (!(angle < 2.5)) continue;
    } else {
      const double far[3] = {in_plane[0], in_plane[1], in_plane[2]};
      angle = BCAngleBetweenLines(zero, far, x->entry, h.side.v);
      if (!(angle >= 0.0)) continue;
    }
    if (!found || angle < best) {
      found = true;
      best = angle;
      chosen = h.side;
    }
  }
  if (found) BCApplyFixedCoordinates(x, chosen.v, m, elem, 0, set);
  // The walk also ends when no side is in range, or when the segment passes too far from the
  // sides. Both values are squared: with a side of length 1 the gap must exceed about 1.41. A
  // found exit is still kept as the last piece.
  if (!any || 2.0 * side_len2 < min_gap) *done = 1;
  return found;
}

}  // namespace

int PerimeterCount(const Element *el) { return el->nodes == 9 ? 8 : el->nodes; }

bool IsQuadElement(const Element *el) { return el->nodes == 4 || el->nodes == 9; }

const float *NodeXYZ(const Model *model, int node, int set) {
  if (!ValidSet(set)) return nullptr;
  const Node *n = ModelNode(model, node);
  return n ? n->coord[set] : nullptr;
}

// Frees from the given piece on; pieces before it stay, with their chain ended there. The pieces
// go back through free, so they must come from a matching allocator, not from new.
void FreeElementList(TraceElement *list) {
  if (!list) return;
  if (list->prev) list->prev->next = nullptr;
  while (list) {
    TraceElement *next = list->next;
    std::free(list);
    list = next;
  }
}

// Index 0 of each array pair is the first line, index 1 the second. The best u for a given v is
// put into the distance, which leaves v alone to solve for through e, the part of d2 square to d1;
// u then follows from v. Example: origin (0,0,0) with direction (2,0,0) against (1,-1,0) with
// (0,4,0) gives m = 0.5, w = (0,1,0), v = 4/16 = 0.25 and u = 2/4 = 0.5, so both points are
// (1,0,0).
int BCMinPoint(const double *dx, const double *ox, const double *dy, const double *oy, const double *dz,
               const double *oz, double *u, double *v, double *p1, double *p2, int clamp) {
  const Vec d1 = {{dx[0], dy[0], dz[0]}}, d2 = {{dx[1], dy[1], dz[1]}};
  const Vec o1 = {{ox[0], oy[0], oz[0]}}, o2 = {{ox[1], oy[1], oz[1]}};
  int status = 0;
  double a = Dot(d1, d1);
  // The floor keeps the divisions below finite when the first line has no length.
  if (a < 1e-12) {
    a = 1e-12;
    status = 1;
  }
  const Vec o21 = Sub(o2, o1);
  const double k = Dot(d1, d2) / a, m = Dot(d1, o21) / a;
  const Vec e = {{d2[0] - k * d1[0], d2[1] - k * d1[1], d2[2] - k * d1[2]}};
  double ee = Dot(e, e);
  // Here e vanishes because the lines are parallel or the second has no length. This status
  // replaces an earlier 1.
  if (ee < 1e-12) {
    ee = 1e-12;
    status = 2;
  }
  const Vec w = {{-o21[0] + m * d1[0], -o21[1] + m * d1[1], -o21[2] + m * d1[2]}};
  double vv = Dot(e, w) / ee;
  const Vec z = {{vv * d2[0] + o21[0], vv * d2[1] + o21[1], vv * d2[2] + o21[2]}};
  double uu = Dot(d1, z) / a;
  if (clamp) {
    // u was derived from the unclamped v, and each parameter is then limited by itself: u = 1.4
    // becomes 1 and leaves v as it is.
    uu = uu > 1.0 ? 1.0 : (uu < 0.0 ? 0.0 : uu);
    vv = vv > 1.0 ? 1.0 : (vv < 0.0 ? 0.0 : vv);
  }
  for (int i = 0; i < 3; ++i) {
    p1[i] = o1[i] + uu * d1[i];
    p2[i] = o2[i] + vv * d2[i];
  }
  *u = uu;
  *v = vv;
  return status;
}

double BCAngleBetweenLines(const double *p1, const double *p2, const double *q1, const double *q2) {
  const Vec p = Sub(FromDoubles(p2), FromDoubles(p1)), q = Sub(FromDoubles(q2), FromDoubles(q1));
  const double lp = std::sqrt(Dot(p, p)), lq = std::sqrt(Dot(q, q));
  if (lp < 1e-4 || lq < 1e-4) return 2.495;
  double c = Dot(p, q) / (lp * lq);
  // Rounding can push the cosine of nearly parallel lines just past 1, where acos would give NaN.
  c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
  return std::acos(c);
}

int BCFindCloseNode(const Model *model, const BCPoint *point, int set) {
  if (!model || !point || model->num_nodes < 1 || !ValidSet(set)) return 0;
  const Vec p = PointOf(point);
  int best = 0;
  double best_d = 0.0;
  for (int id = 1; id <= model->num_nodes; ++id) {
    const Node *n = ModelNode(model, id);
    // Nodes without elements or edges are passed over, as no search could start from them. Node 1
    // is exempt, so it can be returned even when it has neither. On equal distances the lower
    // number stays.
    if (!n || (id > 1 && (n->num_elems < 1 || n->num_edges < 1))) continue;
    const double d = Dist2(p, FromFloats(n->coord[set]));
    if (best == 0 || d < best_d) {
      best = id;
      best_d = d;
    }
  }
  return best;
}

// The mean length of the edges that meet at the node, used to scale the probe steps: edges of 2
// and 4 give 3. It is 1.0 when nothing can be measured, so callers can divide by it.
double BCFindNodeCharacteristicLength(const Model *model, int node, int set) {
  const Node *n = model ? ModelNode(model, node) : nullptr;
  if (!n || !ValidSet(set) || n->num_edges < 1) return 1.0;
  double sum = 0.0;
  int count = 0;
  for (int k = 0; k < n->num_edges; ++k) {
    const Edge *e = ModelEdge(model, n->edges[k]);
    if (!e) continue;
    const float *o = NodeXYZ(model, e->low == node ? e->high : e->low, set);
    if (!o) continue;
    const float d[3] = {o[0] - n->coord[set][0], o[1] - n->coord[set][1], o[2] - n->coord[set][2]};
    sum += std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                     static_cast<double>(d[2]) * d[2]);
    ++count;
  }
  return count ? sum / count : 1.0;
}

namespace {

// The three tests below differ only in tolerance: this one asks for a point clearly inside,
// NearMargin also takes points just outside, and ProbeInside uses the exact outline. Quads run
// from -1 to 1, triangles from 0 to 1 with r + s limited as well.
bool InsideMargin(bool quad, double r, double s, double t) {
  if (quad) return Within(r, -0.9, 0.9) && Within(s, -0.9, 0.9) && Within(t, -0.1, 0.1);
  return Within(r, 0.1, 0.9) && Within(s, 0.1, 0.9) && Within(t, -0.1, 0.1) && r + s <= 0.9;
}

bool NearMargin(bool quad, double r, double s, double t) {
  if (quad) return Within(r, -1.1, 1.1) && Within(s, -1.1, 1.1) && Within(t, -0.2, 0.2);
  return Within(r, -0.1, 1.1) && Within(s, -0.1, 1.1) && Within(t, -0.2, 0.2) && r + s <= 1.1;
}

bool ProbeInside(bool quad, double r, double s, double t) {
  if (quad) return Within(r, -1, 1) && Within(s, -1, 1) && std::fabs(t) <= 0.1;
  return Within(r, 0, 1) && Within(s, 0, 1) && std::fabs(t) <= 0.1 && r + s <= 1;
}

}  // namespace

// An element that clearly holds a wins at once, the last such one if there are several. When a
// lies near a border, the candidates are compared by probing a little way towards b. Returns 0
// when none fits.
int BCFindContainingElementFromNode(const Model *model, int node, const BCPoint *a, const BCPoint *b, int set) {
  const Node *n = model ? ModelNode(model, node) : nullptr;
  if (!n || !a || !b || !ValidSet(set)) return 0;
  const Vec pa = PointOf(a);
  int result = 0;
  std::vector<int> candidates;
  for (int k = 0; k < n->num_elems; ++k) {
    const int elem = n->elems[k];
    const Element *el = ModelElement(model, elem);
    if (!el) continue;
    double r, s, t;
    NaturalOf(model, elem, pa, set, &r, &s, &t);
    const bool quad = IsQuadElement(el);
    if (InsideMargin(quad, r, s, t)) result = elem;
    else if (NearMargin(quad, r, s, t)) candidates.push_back(elem);
  }
  if (result) return result;
  // With a mean edge length of 5 the step is 0.01, and the probes lie 0, 0.01, 0.02 and 0.03 from
  // a, small enough to stay in the elements around it.
  const double step = BCFindNodeCharacteristicLength(model, node, set) / 500.0;
  const float d[3] = {b->pos[0] - a->pos[0], b->pos[1] - a->pos[1], b->pos[2] - a->pos[2]};
  const double len = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                               static_cast<double>(d[2]) * d[2]);
  // Coinciding points give no direction to probe in.
  if (len <= 1e-10) return 0;
  int best = 0, best_score = 0;
  for (int elem : candidates) {
    const bool quad = IsQuadElement(ModelElement(model, elem));
    int score = 0;
    for (int i = 0; i < 4; ++i) {
      Vec p;
      for (int k = 0; k < 3; ++k) p[k] = pa[k] + i * step * (d[k] / len);
      double r, s, t;
      NaturalOf(model, elem, p, set, &r, &s, &t);
      // A probe earns up to 2 points, an element up to 8. For a on a shared side the element ahead
      // can reach 8, while the one behind gets 2 for the first probe and 1 for each of the others,
      // so 5.
      if (ProbeInside(quad, r, s, t)) ++score;
      if (NearMargin(quad, r, s, t)) ++score;
    }
    if (score >= 1 && score > best_score) {
      best = elem;
      best_score = score;
    }
  }
  return best;
}

// The tolerance is tight across the element but wide in t, so that a point off the surface still
// counts. r, s and t are written even when the answer is 0, unless an argument check fails.
int BCIsPointInElement(const Model *model, int elem, const double *p, int set, double *r, double *s, double *t) {
  const Element *el = model ? ModelElement(model, elem) : nullptr;
  if (!el || !p || !r || !s || !t) return 0;
  NaturalOf(model, elem, FromDoubles(p), set, r, s, t);
  if (IsQuadElement(el)) return std::fabs(*r) <= 1.001 && std::fabs(*s) <= 1.001 && std::fabs(*t) <= 1.31;
  return Within(*r, -0.001, 1.001) && Within(*s, -0.001, 1.001) && std::fabs(*t) <= 1.31 && *r + *s <= 1.001;
}

// Moves the point onto the element and stores it as entry or exit in x. p is overwritten with the
// moved position, which is why callers pass a copy of their own point.
void BCApplyFixedCoordinates(TraceElement *x, double *p, const Model *model, int elem, int entry, int set) {
  Element *el = model ? ModelElement(model, elem) : nullptr;
  if (!x || !p || !el) return;
  double r, s, t;
  NaturalOf(model, elem, FromDoubles(p), set, &r, &s, &t);
  auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
  if (IsQuadElement(el)) {
    r = clamp(r, -1, 1);
    s = clamp(s, -1, 1);
  } else {
    r = clamp(r, 0, 1);
    s = clamp(s, 0, 1);
    // The larger coordinate gives way until the point lies on the slanted side: (0.9, 0.4) becomes
    // (0.6, 0.4), and (0.4, 0.9) becomes (0.4, 0.6). Only (1, 1) reaches the last case and goes to
    // the middle.
    if (r + s > 1) {
      if (s < r) r = 1 - s;
      else if (r < 1) s = 1 - r;
      else r = s = 0.5;
    }
  }
  x->elem = elem;
  x->element = el;
  GetRealCoordinatesRS(r, s, elem, model, set, &p[0], &p[1], &p[2]);
  double *pt = entry ? x->entry : x->exit;
  double *rs = entry ? x->entry_rs : x->exit_rs;
  for (int i = 0; i < 3; ++i) pt[i] = p[i];
  rs[0] = r;
  rs[1] = s;
  rs[2] = 0.0;
}

TraceElement *BCAddElement(const Model *model, int elem, int continuation, EdgeDistance *table, const BCPoint *a,
                           const BCPoint *b, TraceElement *last, int set, int *done) {
  if (done) *done = 0;
  const Element *el = model ? ModelElement(model, elem) : nullptr;
  if (!el || !table || !a || !b || !done || !ValidSet(set)) return last;
  TraceElement *x = QenMake<TraceElement>();
  // The piece is linked in before it is known to be usable; Unlink restores the chain if the entry
  // or the exit fails.
  if (last) {
    x->next = last->next;
    x->prev = last;
    if (last->next) last->next->prev = x;
    last->next = x;
  }
  const Vec pa = PointOf(a), pb = PointOf(b);
  // The order matters: FindExit measures its angles from the entry that this call stores.
  const bool entry = FindEntry(model, el, elem, continuation, pa, pb, last, set, x);
  const bool exit = FindExit(model, el, elem, pa, pb, last, set, x, done);
  if (x->element && entry && exit) return x;
  Unlink(x);
  return last;
}

// Finds the side whose line is nearest to the exit, then the model edge with the same corner
// nodes. Returns the edge number, or 0 when there is none.
int BCIsPointOnEdge(const Model *model, const TraceElement *x, int set) {
  const Element *el = (model && x) ? ModelElement(model, x->elem) : nullptr;
  if (!el || !el->edges) return 0;
  const Vec p = FromDoubles(x->exit);
  const int np = PerimeterCount(el);
  int best = -1;
  double best_d = 0.0;
  for (int i = 0; i < np; ++i) {
    Vec n0, n1;
    if (!SideOf(model, el, i, set, &n0, &n1)) continue;
    const Vec d = Sub(n1, n0), w = Sub(p, n0);
    const double dd = Dot(d, d);
    const double along = dd > 0.0 ? Dot(w, d) / dd : 0.0;
    const Vec off = {{w[0] - along * d[0], w[1] - along * d[1], w[2] - along * d[2]}};
    const double dist = Dot(off, off);
    if (best < 0 || dist < best_d) {
      best = i;
      best_d = dist;
    }
  }
  // The distance is squared, so the limit is about 0.316 in length.
  if (best < 0 || !(best_d < 0.1)) return 0;
  int c0, c1;
  if (el->nodes == 6 || el->nodes == 9) {
    // Corners and midside nodes alternate on these elements, while the edges are looked up by
    // corners. Side 3 thus maps to conn[2] and conn[4], and side 5 of a 6-node element to conn[4]
    // and conn[0].
    const int even = best - best % 2;
    c0 = el->conn[even];
    c1 = el->conn[(even + 2) % np];
  } else {
    c0 = el->conn[best];
    c1 = el->conn[(best + 1) % np];
  }
  const int num_edges = (el->nodes == 3 || el->nodes == 6) ? 3 : 4;
  for (int k = 0; k < num_edges; ++k) {
    const Edge *e = ModelEdge(model, el->edges[k]);
    if (e && ((e->low == c0 && e->high == c1) || (e->low == c1 && e->high == c0))) return el->edges[k];
  }
  return 0;
}

namespace {

int OtherElement(const Edge *e, int elem) { return e->elems[0] == elem ? e->elems[1] : e->elems[0]; }

}  // namespace

int BCFindNextElement(const Model *model, const TraceElement *x, const BCPoint *a, const BCPoint *b, int set) {
  if (!model || !x || !a || !b) return 0;
  const Edge *e = ModelEdge(model, BCIsPointOnEdge(model, x, set));
  // A border edge has no element beyond it, and one with more than two gives no single neighbour;
  // either ends the walk.
  if (!e || e->num_elems != 2) return 0;
  const Vec exit = FromDoubles(x->exit);
  const float *hi = NodeXYZ(model, e->high, set), *lo = NodeXYZ(model, e->low, set);
  if (!hi || !lo) return 0;
  const double dh = Dist2(exit, FromFloats(hi)), dl = Dist2(exit, FromFloats(lo));
  // An exit more than 0.01 from both ends lies within the edge, so the element across it is the
  // answer. Nearer to an end, all elements around that node come into question.
  if (dh > 1e-4 && dl > 1e-4) return OtherElement(e, x->elem);
  const int node = dh <= 1e-5 ? e->high : e->low;
  const Vec pn = FromFloats(dh <= 1e-5 ? hi : lo);
  const Vec pa = PointOf(a), pb = PointOf(b);
  // The target lies practically on the node, so there is nothing left to trace.
  if (Dist2(pb, pn) <= 0.001) return 0;
  const Node *n = ModelNode(model, node);
  int best = 0;
  double best_angle = 0.0;
  for (int k = 0; k < n->num_elems; ++k) {
    const int elem = n->elems[k];
    const Element *el = ModelElement(model, elem);
    if (!el || elem == x->elem) continue;
    double r, s, t;
    // An element that holds the target beats every comparison of angles.
    if (BCIsPointInElement(model, elem, pb.v, set, &r, &s, &t)) return elem;
    for (int i = 0; i < PerimeterCount(el); ++i) {
      Vec n0, n1;
      if (!SideOf(model, el, i, set, &n0, &n1)) continue;
      const SideHit h = HitSide(pa, pb, n0, n1);
      if (!Within(h.u, 0, 1) || !Within(h.v, 0, 1)) continue;
      // Among the sides that the segment crosses, the one that turns least from the last piece's
      // direction decides.
      const double angle = BCAngleBetweenLines(x->entry, x->exit, x->exit, h.side.v);
      if (angle >= 0.0 && (best == 0 || angle < best_angle)) {
        best = elem;
        best_angle = angle;
      }
    }
  }
  return best;
}

// Orders by ascending distance in the form that qsort expects.
int DistSort(const EdgeDistance *a, const EdgeDistance *b) {
  if (a->distance < b->distance) return -1;
  if (a->distance > b->distance) return 1;
  return 0;
}

// The table needs room for num_edges records. Edge id goes to slot id - 1, and slots of edges
// without usable nodes are left untouched. Distances are squared.
int BCCalculateAllDistances(const Model *model, EdgeDistance *table, const double *a, const double *b, int set) {
  if (!model || !table || !a || !b) return 1;
  const Vec pa = FromDoubles(a), pb = FromDoubles(b);
  for (int id = 1; id <= model->num_edges; ++id) {
    Edge *e = ModelEdge(model, id);
    if (!e) continue;
    const float *lo = NodeXYZ(model, e->low, set), *hi = NodeXYZ(model, e->high, set);
    if (!lo || !hi) continue;
    EdgeDistance &rec = table[id - 1];
    rec.edge_num = id;
    rec.edge = e;
    const Vec d1 = Sub(pb, pa), o2 = FromFloats(lo), d2 = Sub(FromFloats(hi), o2);
    const double dx[2] = {d1[0], d2[0]}, dy[2] = {d1[1], d2[1]}, dz[2] = {d1[2], d2[2]};
    const double ox[2] = {pa[0], o2[0]}, oy[2] = {pa[1], o2[1]}, oz[2] = {pa[2], o2[2]};
    const int status = BCMinPoint(dx, ox, dy, oy, dz, oz, &rec.seg_param, &rec.edge_param, rec.seg_point,
                                  rec.edge_point, 1);
    // Parallel or zero-length pairs have no usable crossing; the large distance sends them towards
    // the end of a sorted table.
    if (status != 0) {
      rec.seg_param = rec.edge_param = 0.0;
      for (int k = 0; k < 3; ++k) rec.seg_point[k] = rec.edge_point[k] = 0.0;
      rec.distance = 1e6;
    } else {
      rec.distance = Dist2(FromDoubles(rec.seg_point), FromDoubles(rec.edge_point));
    }
  }
  return 0;
}

// Needs the table sorted by ascending distance. Returns the element at the best edge, with its
// point on the edge in point1 and on the segment in point2.
int BCFindFirstElement(const Model *model, const EdgeDistance *table, const double *a, const double *b,
                       double *point1, double *point2, int set) {
  if (!model || !table || !a || !b || !point1 || !point2 || !ValidSet(set)) return 0;
  const Vec pa = FromDoubles(a);
  const EdgeDistance *best = nullptr;
  double best_score = 0.0;
  for (int i = 0; i < model->num_edges; ++i) {
    const EdgeDistance &rec = table[i];
    // A score is never below its record's distance, so with a best of 0.5 no record from distance
    // 0.6 on can win.
    if (best && best_score > 0.0 && best_score < rec.distance) break;
    // Zero marks edges whose nearest point is at or behind a, and the parallel ones.
    if (!(rec.seg_param > 0.0) || !rec.edge) continue;
    const double score = Dist2(pa, FromDoubles(rec.edge_point)) + rec.distance;
    if (!best || score < best_score) {
      best = &rec;
      best_score = score;
    }
  }
  if (!best) return 0;
  Store(FromDoubles(best->edge_point), point1);
  Store(FromDoubles(best->seg_point), point2);
  const Edge *e = best->edge;
  if (e->num_elems < 1) return 0;
  if (e->num_elems == 1) return e->elems[0];
  int pick = 0;
  double pick_d = 0.0;
  // Where several elements share the edge, the one whose centre is nearest to a is taken.
  for (int k = 0; k < e->num_elems; ++k) {
    const Element *el = ModelElement(model, e->elems[k]);
    if (!el || el->nodes < 1) continue;
    Vec c{};
    for (int j = 0; j < el->nodes; ++j) {
      const float *q = NodeXYZ(model, el->conn[j], set);
      if (q)
        for (int i = 0; i < 3; ++i) c[i] += q[i] / el->nodes;
    }
    const double d = Dist2(c, pa);
    if (!pick || d < pick_d) {
      pick = e->elems[k];
      pick_d = d;
    }
  }
  return pick;
}
