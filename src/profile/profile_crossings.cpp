// Chord crossings of the profiles in top view, the exact test limited to
// chords whose bounding rectangles overlap.
#include "profile_crossings.h"

#include <algorithm>
#include <cmath>

#include "geometry3d.h"
#include "profile.h"
#include "profile_stage.h"

namespace {

// The top view of a profile reduced to one straight line, from the start of its first segment to
// the end of its last; the segments between play no part.
struct Chord {
  float a[2];
  float b[2];
};

bool ChordOf(const Profile *p, Chord *c) {
  if (p->status < 2 || !p->first_seg || !p->last_seg || !p->first_seg->start || !p->last_seg->end) return false;
  c->a[0] = p->first_seg->start->x;
  c->a[1] = p->first_seg->start->y;
  c->b[0] = p->last_seg->end->x;
  c->b[1] = p->last_seg->end->y;
  return true;
}

// Fills profiles and chords in step, so that one index names the same profile in both. The old
// results are cleared first, which lets a caller reuse the object.
void CollectChords(const GroupOfProfiles *group, ChordCrossings *out, std::vector<Chord> *chords) {
  out->profiles.clear();
  out->pairs.clear();
  out->involved.clear();
  chords->clear();
  if (!group) return;
  for (Profile *p = group->first; p; p = p->next) {
    Chord c;
    if (!ChordOf(p, &c)) continue;
    out->profiles.push_back(p);
    chords->push_back(c);
  }
}

// Interior crossing of both chords, i before j in list order.
bool Cross(const Chord &i, const Chord &j) {
  float at[2];
  return LineIntersection2D_UV(i.a, i.b, j.a, j.b, at, 1) == 0;
}

// A tree over runs of consecutive chords, each node bounded by a rectangle
// turned to the mean direction of its chords. Neighbouring profiles run
// side by side, so the rectangles of disjoint runs rarely overlap and the
// exact test meets few pairs beyond the crossing ones.
struct Node {
  int lo, hi;         // chords [lo, hi)
  int left, right;    // children, -1 for a leaf
  double corner[4][2];
  double axis[2][2];  // the rectangle's two unit axes
};

// Longer runs are halved: 10 chords become 5 and 5, then 2, 3, 2 and 3.
constexpr int kLeafChords = 4;

// The chords and pairs are borrowed and must outlive the tree. Node 0 is the root, and children
// are held as indices into nodes.
struct ChordTree {
  const std::vector<Chord> *chords;
  std::vector<Node> nodes;
  double eps;
  std::vector<std::pair<int, int>> *pairs;
};

void BoundRun(const ChordTree &t, Node *n) {
  const std::vector<Chord> &c = *t.chords;
  double ux = 0.0, uy = 0.0;
  // Summing the chord vectors gives the mean direction, in which long chords weigh more.
  for (int i = n->lo; i < n->hi; ++i) {
    ux += static_cast<double>(c[i].b[0]) - c[i].a[0];
    uy += static_cast<double>(c[i].b[1]) - c[i].a[1];
  }
  double len = std::hypot(ux, uy);
  if (len > 1e-12) {
    ux /= len;
    uy /= len;
  } else {
    // Opposed chords can cancel to a sum without direction; the x axis then serves, since any
    // direction bounds the run, only less tightly.
    ux = 1.0;
    uy = 0.0;
  }
  const double vx = -uy, vy = ux;
  double lo_u = 0.0, hi_u = 0.0, lo_v = 0.0, hi_v = 0.0;
  // Without this flag the zeros above would count as a point and stretch each rectangle to the
  // origin.
  bool first = true;
  for (int i = n->lo; i < n->hi; ++i)
    for (const float *p : {c[i].a, c[i].b}) {
      const double pu = p[0] * ux + p[1] * uy, pv = p[0] * vx + p[1] * vy;
      lo_u = first ? pu : std::min(lo_u, pu);
      hi_u = first ? pu : std::max(hi_u, pu);
      lo_v = first ? pv : std::min(lo_v, pv);
      hi_v = first ? pv : std::max(hi_v, pv);
      first = false;
    }
  // The margin keeps rounding from separating runs that touch, which would lose a crossing.
  lo_u -= t.eps;
  hi_u += t.eps;
  lo_v -= t.eps;
  hi_v += t.eps;
  const double us[4] = {lo_u, hi_u, hi_u, lo_u}, vs[4] = {lo_v, lo_v, hi_v, hi_v};
  for (int k = 0; k < 4; ++k) {
    n->corner[k][0] = us[k] * ux + vs[k] * vx;
    n->corner[k][1] = us[k] * uy + vs[k] * vy;
  }
  n->axis[0][0] = ux;
  n->axis[0][1] = uy;
  n->axis[1][0] = vx;
  n->axis[1][1] = vy;
}

// Appends the node before its children and returns its index. The recursion may reallocate nodes,
// so the children are stored through the index afterwards and no pointer is kept across the calls.
int Build(ChordTree *t, int lo, int hi) {
  const int id = static_cast<int>(t->nodes.size());
  t->nodes.push_back(Node{lo, hi, -1, -1, {}, {}});
  BoundRun(*t, &t->nodes[id]);
  if (hi - lo > kLeafChords) {
    const int mid = lo + (hi - lo) / 2;
    const int left = Build(t, lo, mid);
    const int right = Build(t, mid, hi);
    t->nodes[id].left = left;
    t->nodes[id].right = right;
  }
  return id;
}

void Project(const Node &n, const double *w, double *lo, double *hi) {
  *lo = *hi = n.corner[0][0] * w[0] + n.corner[0][1] * w[1];
  for (int k = 1; k < 4; ++k) {
    const double d = n.corner[k][0] * w[0] + n.corner[k][1] * w[1];
    *lo = std::min(*lo, d);
    *hi = std::max(*hi, d);
  }
}

// Separating axes of two rectangles: the two axes of each.
bool Overlap(const Node &a, const Node &b) {
  for (const Node *n : {&a, &b})
    for (const double *w : n->axis) {
      double alo, ahi, blo, bhi;
      Project(a, w, &alo, &ahi);
      Project(b, w, &blo, &bhi);
      // A gap on one axis proves the rectangles apart. The strict comparison lets touching ones
      // count as overlapping, so they still reach the exact test.
      if (ahi < blo || bhi < alo) return false;
    }
  return true;
}

void TestRuns(const ChordTree &t, const Node &a, const Node &b) {
  const std::vector<Chord> &c = *t.chords;
  // Starting at i + 1 keeps a run tested against itself from pairing a chord with itself or
  // meeting a pair twice; a leaf of 4 chords gives 6 tests. For a later run b, b.lo is already the
  // larger.
  for (int i = a.lo; i < a.hi; ++i)
    for (int j = std::max(b.lo, i + 1); j < b.hi; ++j)
      if (Cross(c[i], c[j])) t.pairs->emplace_back(i, j);
}

// Pairs (i, j), i < j, between the runs of a and b; a precedes b or is b.
void Traverse(const ChordTree &t, int ia, int ib) {
  const Node &a = t.nodes[ia], &b = t.nodes[ib];
  if (ia == ib) {
    if (a.left < 0) {
      TestRuns(t, a, a);
      return;
    }
    // Pairs within the left half, within the right half and between the two make up all pairs of
    // the run, each met once. Left goes before right to keep i < j.
    Traverse(t, a.left, a.left);
    Traverse(t, a.right, a.right);
    Traverse(t, a.left, a.right);
    return;
  }
  if (!Overlap(a, b)) return;
  if (a.left < 0 && b.left < 0) {
    TestRuns(t, a, b);
  } else if (b.left < 0 || (a.left >= 0 && a.hi - a.lo >= b.hi - b.lo)) {
    // The longer run is split, unless it is a leaf. Here a must have children, as the case of two
    // leaves is handled above.
    Traverse(t, a.left, ib);
    Traverse(t, a.right, ib);
  } else {
    Traverse(t, ia, b.left);
    Traverse(t, ia, b.right);
  }
}

// Pairs (0, 3) and (1, 3) give 0, 3, 1, 3 and, sorted without repeats, 0, 1, 3.
void ListInvolved(ChordCrossings *out) {
  out->involved.clear();
  for (const auto &pair : out->pairs) {
    out->involved.push_back(pair.first);
    out->involved.push_back(pair.second);
  }
  std::sort(out->involved.begin(), out->involved.end());
  out->involved.erase(std::unique(out->involved.begin(), out->involved.end()), out->involved.end());
}

// Adds to the counters in the profiles, so they must be zeroed first, as RecountCrossings does. A
// pair stops counting once either profile is rejected: with pairs (0, 1), (0, 2) and (1, 2) and
// profile 2 rejected, only the first counts and the result is 1.
int CountPairs(const ChordCrossings &cross) {
  int max = 0;
  for (const auto &pair : cross.pairs) {
    Profile *p = cross.profiles[pair.first];
    Profile *q = cross.profiles[pair.second];
    if (p->status < 2 || q->status < 2) continue;
    ++p->crossings;
    ++q->crossings;
    max = std::max({max, p->crossings, q->crossings});
  }
  return max;
}

}  // namespace

// Makes n(n - 1) / 2 exact tests, 4950 for 100 chords, and lists the pairs in ascending order,
// which the tree search does not promise.
void FindChordCrossingsPlain(const GroupOfProfiles *group, ChordCrossings *out) {
  std::vector<Chord> chords;
  CollectChords(group, out, &chords);
  int n = static_cast<int>(chords.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (Cross(chords[i], chords[j])) out->pairs.emplace_back(i, j);
  ListInvolved(out);
}

void FindChordCrossings(const GroupOfProfiles *group, ChordCrossings *out) {
  std::vector<Chord> chords;
  CollectChords(group, out, &chords);
  if (chords.size() < 2) return;
  // The margin grows with the largest coordinate, as rounding does: 2000 gives 0.0002. The tiny
  // start value keeps it above zero when all coordinates are zero.
  double span = 1e-30;
  for (const Chord &c : chords)
    for (const float *p : {c.a, c.b}) span = std::max({span, std::fabs(static_cast<double>(p[0])), std::fabs(static_cast<double>(p[1]))});
  // Rounding of the projections stays far below this reach.
  ChordTree t{&chords, {}, 1e-7 * span, &out->pairs};
  // An estimate, not a limit: 20 chords reserve 12 nodes but need 15, and Build copes with the
  // growth.
  t.nodes.reserve(2 * chords.size() / kLeafChords + 2);
  Build(&t, 0, static_cast<int>(chords.size()));
  Traverse(t, 0, 0);
  ListInvolved(out);
}

// Lets a caller reject profiles and count again without a new search. Profiles no longer valid
// keep their old count.
int RecountCrossings(GroupOfProfiles *group, const ChordCrossings &cross) {
  if (!group) return 0;
  for (Profile *p = group->first; p; p = p->next)
    if (p->status >= 2) p->crossings = 0;
  return CountPairs(cross);
}

int CheckProfilesInt(GroupOfProfiles *group, int *max_out) {
  ChordCrossings cross;
  FindChordCrossings(group, &cross);
  int max = RecountCrossings(group, cross);
  if (max_out) *max_out = max;
  return max;
}
