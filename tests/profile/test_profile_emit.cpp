// Emission of solved shapes into the profile's segment chain.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design_traces.h"
#include "geometry3d.h"

namespace {

struct V3 {
  double x, y, z;
};
V3 Of(const GeometryPoint *g) { return {g->x, g->y, g->z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

double SegmentLength(const Line_Arc *s) {
  const V3 chord = Sub(Of(s->end), Of(s->start));
  if (s->centre == nullptr) return Len(chord);
  const V3 a = Sub(Of(s->start), Of(s->centre)), b = Sub(Of(s->end), Of(s->centre));
  return s->radius * std::atan2(Len(Cross(a, b)), Dot(a, b));
}

V3 Unit(V3 a) {
  const double l = Len(a);
  return {a.x / l, a.y / l, a.z / l};
}

// The way a segment runs at its start or its end, null length when it has
// none: a straight along its chord, an arc (less than half a turn) along the
// chord's part square to the radius there.
V3 Heading(const Line_Arc *s, bool at_end) {
  const V3 chord = Sub(Of(s->end), Of(s->start));
  if (Len(chord) < 1e-3) return {0, 0, 0};
  if (s->centre == nullptr) return Unit(chord);
  const V3 r = Unit(Sub(Of(at_end ? s->end : s->start), Of(s->centre)));
  const double along = Dot(chord, r);
  return Unit({chord.x - along * r.x, chord.y - along * r.y, chord.z - along * r.z});
}

// Every segment starts where the last ended, arcs keep their radius, and
// neighbouring segments meet tangentially, running on the same way. Returns
// the developed length of the chain without its last segment.
double CheckChain(const Profile *p) {
  double length = 0.0;
  int segments = 0, arcs = 0;
  for (const Line_Arc *s = p->first_seg; s != nullptr; s = s->next) {
    ++segments;
    if (s->centre != nullptr) {
      ++arcs;
      EXPECT_NEAR(Len(Sub(Of(s->start), Of(s->centre))), s->radius, 2e-4) << segments;
      EXPECT_NEAR(Len(Sub(Of(s->end), Of(s->centre))), s->radius, 2e-4) << segments;
    }
    if (s->next != nullptr) length += SegmentLength(s);
    const Line_Arc *n = s->next;
    if (n == nullptr) break;
    EXPECT_EQ(n->start->x, s->end->x);
    EXPECT_EQ(n->start->y, s->end->y);
    EXPECT_EQ(n->start->z, s->end->z);
    const V3 out = Heading(s, true), in = Heading(n, false);
    if (Len(out) > 0.0 && Len(in) > 0.0) {
      EXPECT_NEAR(Dot(out, in), 1.0, 1e-6) << segments;
    }
    const V3 j = Of(s->end);
    const Line_Arc *line = s->centre ? n : s;
    const Line_Arc *arc = s->centre ? s : n;
    if (arc->centre == nullptr) continue;
    const V3 rv = Sub(j, Of(arc->centre));
    if (line->centre == nullptr) {
      const V3 d = Sub(Of(line->end), Of(line->start));
      if (Len(d) > 1e-3) {
        EXPECT_NEAR(Dot(d, rv) / (Len(d) * Len(rv)), 0.0, 2e-4) << segments;
      }
    } else {
      const V3 rw = Sub(j, Of(line->centre));
      EXPECT_NEAR(Len(Cross(rv, rw)) / (Len(rv) * Len(rw)), 0.0, 2e-4) << segments;
    }
  }
  EXPECT_EQ(segments, p->segment_count);
  EXPECT_EQ(arcs, p->arc_count);
  return length;
}

HandSection Section() {
  HandSection s;
  s.start[0] = 1.0f;
  s.start[1] = 2.0f;
  s.start[2] = 3.0f;
  s.heading = 0.3f;
  return s;
}

ProfileShape BaseShape(int type) {
  ProfileShape s = {};
  s.type = type;
  s.state = 1;
  s.r1 = 1.0f;
  s.r2 = 1.5f;
  s.first_straight = 0.5f;
  s.final_straight = 2.0f;
  s.available = 1.0f;
  s.drawbead = 0.5f;
  s.beta = 0.1f;
  s.gamma = 0.05f;
  s.alpha = 0.3f;
  s.wall_limit = 0.3f;
  s.depth = 12.0f;
  return s;
}

TEST(ProfileEmission, RecordLineArcStraightOrArc) {
  HandSection hs = Section();
  Profile *p = MakeHandProfile(hs);
  Profile *last = p;
  const float e1[3] = {0.0f, 1.0f, 0.0f}, e2[3] = {1.0f, 0.0f, 0.0f}, e3[3] = {0.0f, 0.0f, 2.0f};
  const float origin[3] = {10.0f, 20.0f, 30.0f};
  const float a[3] = {1.0f, 2.0f, 3.0f}, b[3] = {4.0f, 0.0f, -1.0f}, c[3] = {0.5f, 0.0f, 0.5f};
  ASSERT_EQ(RecordLineArc(p, a, b, c, 1e-5f, e1, e2, e3, origin, 0), 0);
  const Line_Arc *s = p->last_seg;
  EXPECT_EQ(s->centre, nullptr);
  EXPECT_EQ(p->arc_count, 0);
  // Not converted: as given.
  EXPECT_EQ(s->start->x, 1.0f);
  EXPECT_EQ(s->start->z, 3.0f);
  // origin + 4 e1 + 0 e2 - 1 e3.
  EXPECT_FLOAT_EQ(s->end->x, 10.0f);
  EXPECT_FLOAT_EQ(s->end->y, 24.0f);
  EXPECT_FLOAT_EQ(s->end->z, 28.0f);
  ASSERT_EQ(RecordLineArc(p, a, b, c, 2e-5f, e1, e2, e3, origin, 1), 0);
  s = p->last_seg;
  ASSERT_NE(s->centre, nullptr);
  EXPECT_EQ(s->radius, 2e-5f);
  EXPECT_FLOAT_EQ(s->start->x, 12.0f);
  EXPECT_FLOAT_EQ(s->start->y, 21.0f);
  EXPECT_FLOAT_EQ(s->start->z, 36.0f);
  EXPECT_FLOAT_EQ(s->centre->y, 20.5f);
  EXPECT_FLOAT_EQ(s->centre->z, 31.0f);
  EXPECT_EQ(p->arc_count, 1);
  EXPECT_EQ(p->segment_count, 2);
  EXPECT_EQ(p->first_seg->next, s);
  EXPECT_EQ(s->prev, p->first_seg);
  DeleteListOfProfiles(&p, &last);
}

struct ChainCase {
  const char *name;
  ProfileShape shape;
  int segments;
  int arcs;
  bool size_is_chain;  // false where the developed length counts otherwise
};

std::vector<ChainCase> ChainCases() {
  std::vector<ChainCase> cases;
  ProfileShape s = BaseShape(2);
  cases.push_back({"two radii", s, 5, 2, true});
  s.beta = 1.2f;
  s.alpha = 0.6f;  // first arc turns backwards
  // A backward arc counts by the length it runs, R|theta|.
  cases.push_back({"backward first arc", s, 5, 2, true});
  s = BaseShape(2);
  s.depth = 1.0f;  // no room for a wall
  cases.push_back({"no wall", s, 5, 2, true});
  // A binder falling steeper than the wall: the landing arc turns down,
  // through a negative angle that the developed length counts as positive.
  s = BaseShape(2);
  s.alpha = s.wall_limit = 1.35f;
  s.gamma = 0.35f;
  cases.push_back({"landing steeper than the wall", s, 5, 2, true});
  s.beta = 1.3f;
  s.depth = 3.0f;
  cases.push_back({"backward first arc, landing steeper than the wall", s, 5, 2, true});
  // The same over a shelf falling steeper than the wall: its corners turn
  // the other way round. (The size, as for every falling shelf, is taken
  // with the shelf slope cleared.)
  s = BaseShape(4);
  s.beta = 1.3f;
  s.alpha = s.wall_limit = 1.35f;
  s.gamma = 0.35f;
  s.shelf_slope = 0.3f;
  s.shelf_length = 1.0f;
  s.upper_depth = 1.0f;
  s.lower_depth = 1.5f;
  s.depth = float(0.5 * std::sin(1.3) + 1.0 + 1.0 * std::sin(0.3) + 1.5);
  cases.push_back({"shelf steeper than the wall", s, 9, 4, false});
  s = BaseShape(4);
  s.shelf_slope = 0.1f;
  s.shelf_length = 3.0f;
  s.upper_depth = 5.0f;
  s.lower_depth = 4.0f;
  s.depth = float(0.5 * std::sin(0.1) + 5.0 + 3.0 * std::sin(0.1) + 4.0);
  // The developed length is taken with the shelf slope cleared.
  cases.push_back({"shelf", s, 9, 4, false});
  s.shelf_length = 0.0f;
  s.shelf_slope = 0.0f;
  s.bump_angle = 0.2f;
  s.depth = float(0.5 * std::sin(0.1) + 9.0);
  cases.push_back({"blocks meeting at a bump angle", s, 9, 4, true});
  s = BaseShape(6);
  s.shelf2_length = 1.5f;
  s.shelf_length = 0.75f;
  s.upper_depth = 5.0f;
  s.bump_depth = 3.0f;
  s.lower_depth = 4.0f;
  s.depth = float(0.5 * std::sin(0.1) + 9.0);
  cases.push_back({"bump on a level shelf", s, 13, 6, true});
  s.shelf_slope = 0.1f;
  float u = 0.0f, v = 0.0f;
  CalculateLocationXY(&s, &u, &v);
  s.lower_depth = float((s.depth + v) - s.bump_depth / std::cos(0.1));
  cases.push_back({"bump on a falling shelf", s, 13, 6, true});
  // An upper block too shallow for its wall, under a nose-up edge, with a
  // bump that has one: the bump's wall runs on from its rise.
  s = BaseShape(6);
  s.r1 = s.r2 = 0.5f;
  s.beta = 1.397f;
  s.alpha = s.wall_limit = 1.3962634f;
  s.upper_depth = 0.25f;
  s.bump_depth = 0.5f;
  s.shelf_length = 0.5f;
  s.lower_depth = 1.0f;
  u = v = 0.0f;
  CalculateLocationXY(&s, &u, &v);
  s.depth = float(s.lower_depth - v + s.bump_depth);
  cases.push_back({"bump after an upper block without a wall", s, 13, 6, true});
  return cases;
}

TEST(ProfileEmission, ChainsAreContinuousAndLandOnTheirLandingPoint) {
  for (const ChainCase &c : ChainCases()) {
    SCOPED_TRACE(c.name);
    HandDesign d;
    ProfileDesign *rec = AddHandSection(&d, Section());
    ASSERT_NE(rec, nullptr);
    rec->shape = c.shape;
    ASSERT_EQ(RegisterProfile(d.head, d.first), 0);
    const Profile *p = d.first;
    EXPECT_EQ(p->segment_count, c.segments);
    const double developed = CheckChain(p);
    // The developed length of the chain itself, without the final straight.
    if (c.size_is_chain) {
      EXPECT_NEAR(p->size, developed + c.shape.drawbead, 2e-4 * developed);
    }
    const ProfileShape &s = c.shape;
    const float x = L2_1(&s) - s.available - s.drawbead;
    float landing[3];
    SectionToModel(p, x, -s.depth, landing);
    const Line_Arc *arc = p->last_seg->prev;
    EXPECT_EQ(arc->end->x, p->last_seg->start->x);
    EXPECT_NEAR(arc->end->x, landing[0], 1e-5);
    EXPECT_NEAR(arc->end->y, landing[1], 1e-5);
    EXPECT_NEAR(arc->end->z, landing[2], 1e-5);
    const V3 fin = Sub(Of(p->last_seg->end), Of(p->last_seg->start));
    EXPECT_NEAR(Len(fin), s.final_straight, 1e-5);
    EXPECT_NEAR(fin.z, -s.final_straight * std::sin(s.gamma), 1e-5);
    // The shape has its own first straight at the edge slope.
    const Line_Arc *first = p->first_seg;
    EXPECT_EQ(first->start->x, p->start->x);
    EXPECT_EQ(first->centre, nullptr);
    EXPECT_NEAR(first->end->z - first->start->z, -0.5 * std::sin(s.beta), 1e-6);
  }
}

TEST(ProfileEmission, ZeroFirstStraightIsEmitted) {
  HandDesign d;
  ProfileDesign *rec = AddHandSection(&d, Section());
  rec->shape = BaseShape(2);
  rec->shape.first_straight = 0.0f;
  ASSERT_EQ(RegisterProfile(d.head, d.first), 0);
  const Line_Arc *first = d.first->first_seg;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->start->x, first->end->x);
  EXPECT_EQ(first->start->z, first->end->z);
  EXPECT_EQ(d.first->segment_count, 5);
}

TEST(ProfileEmission, OnlyDesignedRecordsAreEmitted) {
  HandDesign d;
  for (int state : {1, 0, 2, 3, 1}) {
    ProfileDesign *rec = AddHandSection(&d, Section());
    rec->shape = BaseShape(2);
    rec->shape.state = state;
  }
  ASSERT_EQ(RegisterProfile(d.head, d.first), 0);
  const int counts[] = {5, 0, 0, 0, 5};
  int i = 0;
  for (const Profile *p = d.first; p != nullptr; p = p->next, ++i) {
    EXPECT_EQ(p->segment_count, counts[i]) << i;
    EXPECT_EQ(p->first_seg == nullptr, counts[i] == 0) << i;
  }
  // The record keeps its own shape; the emission works on a copy.
  EXPECT_EQ(d.head->shape.horizontal, 0.0f);
}

}  // namespace
