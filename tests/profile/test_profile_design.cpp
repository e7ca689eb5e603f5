// Design records made from profiles and the part, and the raise of the part.

#include <gtest/gtest.h>

#include <cmath>

#include "PmxRecord.h"
#include "design_traces.h"
#include "fixtures.h"
#include "geometry3d.h"
#include "model.h"

namespace {

const float kPi = 3.14159265358979f;

struct ModelGuard {
  Model *m;
  ~ModelGuard() { DestroyModel(m); }
};

// A part of three nodes; node 1 at the edge, its blank position off the
// section line so that it must be moved into the section plane.
Model *EdgePart() {
  Model *m = BuildModel({{{1.0f, 2.0f, 3.0f}}, {{0.0f, 2.0f, 3.0f}}, {{0.0f, 3.0f, 3.0f}}},
                        {{2, {1, 2, 3}}}, {11, 12, 13});
  Node *n = m->nodes[0];
  n->coord[1][0] = 0.2f;
  n->coord[1][1] = 2.5f;
  n->coord[1][2] = -4.0f;  // blank laid on the binder
  n->coord[3][0] = 0.2f;
  n->coord[3][1] = 2.5f;
  n->coord[3][2] = 0.0f;  // flat blank in its own frame
  return m;
}

// Profile of node 1 running along +x, its direction 30 degrees below the
// horizontal, with a trace from u = 2 falling to u = 5.
Profile *EdgeProfile() {
  HandSection s;
  s.start[0] = 1.0f;
  s.start[1] = 2.0f;
  s.start[2] = 3.0f;
  s.node_id = 1;
  s.trace = {{2.0f, -4.0f}, {4.0f, -4.0f}, {5.0f, -5.0f}};
  Profile *p = MakeHandProfile(s);
  p->start_label = 11;
  p->direction[0] = std::cos(kPi / 6);
  p->direction[2] = -std::sin(kPi / 6);
  return p;
}

DesignParameters Values() {
  DesignParameters dp = {};
  dp.punch_line_offset = 0.75f;
  dp.third_line_offset = 2.5f;
  dp.radius1 = 0.0f;  // raised to the floor
  dp.radius2 = 3.0f;
  dp.wall_angle_limit = 30.0f;
  dp.bead_value = 0.4f;
  return dp;
}

TEST(ProfileDesignRecords, CreatedFromProfileAndPart) {
  ModelGuard part{EdgePart()};
  Profile *first = EdgeProfile();
  Profile *last = first;
  const DesignParameters dp = Values();
  ProfileDesign *head = nullptr, *tail = nullptr;
  ASSERT_EQ(CreateDesignRecords(part.m, first, &dp, &head, &tail), 1);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head, tail);
  const ProfileDesign &r = *head;
  EXPECT_FLOAT_EQ(r.part_point[0], 1.0f);
  EXPECT_FLOAT_EQ(r.part_point[2], 3.0f);
  // Moved across the section onto the line y = 2; z stays.
  EXPECT_FLOAT_EQ(r.blank_point[0], 0.2f);
  EXPECT_FLOAT_EQ(r.blank_point[1], 2.0f);
  EXPECT_FLOAT_EQ(r.blank_point[2], -4.0f);
  // First trace point at x = 3, blank at x = 0.2.
  EXPECT_NEAR(r.available, 2.8f, 1e-6f);
  EXPECT_EQ(r.shape.available, r.available);
  // The flat blank of set 3 lies at the same x and y: same available length.
  const float *flat = part.m->nodes[0]->coord[3];
  EXPECT_NEAR(r.available, 3.0f - flat[0], 1e-6f);
  ASSERT_NE(r.trace, nullptr);
  EXPECT_EQ(r.cursor, r.trace);
  const SectionPoint *t2 = r.trace->next->next;
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->next, nullptr);
  EXPECT_NEAR(t2->length, 2.0f + std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(r.trace->next->slope, kPi / 4, 1e-5f);
  EXPECT_NEAR(r.edge_slope, kPi / 6, 1e-5f);
  EXPECT_EQ(r.shape.beta, r.edge_slope);
  EXPECT_FLOAT_EQ(r.shape.r1, 9.999999747378752e-05f);
  EXPECT_FLOAT_EQ(r.shape.r2, 3.0f);
  EXPECT_NEAR(r.shape.wall_limit, kPi / 6, 1e-6f);
  EXPECT_EQ(r.shape.start_label, 11);
  EXPECT_FLOAT_EQ(r.shape.first_straight, 0.75f);
  EXPECT_FLOAT_EQ(r.shape.final_straight, 2.5f);
  EXPECT_FLOAT_EQ(r.shape.bead_factor, 2.0f);
  EXPECT_EQ(r.shape.type, 0);
  EXPECT_EQ(r.shape.state, 0);
  DeleteDesignRecords(&head, &tail);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(tail, nullptr);
  DeleteListOfProfiles(&first, &last);
}

TEST(ProfileDesignRecords, BadStartNodeAndMissingTrace) {
  ModelGuard part{EdgePart()};
  Profile *first = EdgeProfile();
  Profile *last = first;
  const DesignParameters dp = Values();
  ProfileDesign *head = nullptr, *tail = nullptr;
  for (int id : {0, 4, -1}) {
    first->start->id = id;
    EXPECT_EQ(CreateDesignRecords(part.m, first, &dp, &head, &tail), -1) << id;
    EXPECT_EQ(head, nullptr);
  }
  // Without a trace the record has an empty trace and nothing available.
  first->start->id = 1;
  Curve *trace = first->trace;
  first->trace = nullptr;
  ASSERT_EQ(CreateDesignRecords(part.m, first, &dp, &head, &tail), 1);
  EXPECT_EQ(head->trace, nullptr);
  EXPECT_EQ(head->cursor, nullptr);
  EXPECT_EQ(head->available, 0.0f);
  first->trace = trace;
  DeleteDesignRecords(&head, &tail);
  DeleteListOfProfiles(&first, &last);
}

TEST(ProfileDesignRecords, EdgeSlopeOfSectionDirection) {
  struct Case {
    float d[3];
    float slope;
  } cases[] = {
      {{0.0f, 0.0f, -1.0f}, kPi / 2},
      {{1.0f, 0.0f, 0.0f}, 0.0f},
      {{0.0f, 0.0f, 1.0f}, -kPi / 2},
      {{0.70710678f, 0.0f, -0.70710678f}, kPi / 4},
      {{0.0f, 0.0f, -1.0000001f}, kPi / 2},  // rounding past 1 is limited
  };
  for (const Case &c : cases) EXPECT_NEAR(ComputeNormalAtPart(c.d), c.slope, 1e-6f) << c.d[2];
}

TEST(ProfileDesignRecords, BlankPointMovesAlongPlaneNormal) {
  HandSection s;
  s.heading = kPi / 4;
  s.start[0] = 1.0f;
  s.start[1] = 1.0f;
  Profile *p = MakeHandProfile(s);
  Profile *last = p;
  const float part[3] = {1.0f, 1.0f, 0.0f};
  float blank[3] = {3.0f, 1.0f, 7.0f};
  RecomputeBlankPoint(part, blank, p);
  // Foot of the perpendicular from (3, 1) on the diagonal through (1, 1).
  EXPECT_NEAR(blank[0], 2.0f, 1e-6f);
  EXPECT_NEAR(blank[1], 2.0f, 1e-6f);
  EXPECT_EQ(blank[2], 7.0f);
  // A normal parallel to the axis gives no intersection: the point stays.
  for (int i = 0; i < 3; ++i) p->normal[i] = p->axis[i];
  float kept[3] = {3.0f, 1.0f, 7.0f};
  RecomputeBlankPoint(part, kept, p);
  EXPECT_EQ(kept[0], 3.0f);
  EXPECT_EQ(kept[1], 1.0f);
  DeleteListOfProfiles(&p, &last);
}

TEST(ProfileDesignRecords, PartOffsetRaisesSharedNodeOnce) {
  ModelGuard part{EdgePart()};
  HandDesign d;
  // Profiles 1 and 2 start at node 1, profile 3 at node 2.
  for (int id : {1, 1, 2}) {
    HandSection s;
    s.node_id = id;
    s.start[2] = 3.0f;
    s.trace = {{1.0f, 0.0f}, {2.0f, -1.0f}};
    ASSERT_NE(AddHandSection(&d, s), nullptr);
  }
  const float blank_z = d.head->blank_point[2];
  float offset = 10.0f;
  PartOffset(part.m, d.first, d.last, d.head, 0.5f, &offset);
  EXPECT_FLOAT_EQ(part.m->nodes[0]->coord[0][2], 3.5f);
  EXPECT_FLOAT_EQ(part.m->nodes[1]->coord[0][2], 3.5f);
  EXPECT_FLOAT_EQ(part.m->nodes[2]->coord[0][2], 3.0f);
  EXPECT_FLOAT_EQ(part.m->nodes[0]->coord[1][2], -4.0f);
  EXPECT_FLOAT_EQ(offset, 9.5f);
  Profile *p = d.first;
  for (ProfileDesign *r = d.head; r != nullptr; r = r->next, p = p->next) {
    EXPECT_FLOAT_EQ(r->part_point[2], 3.5f);
    EXPECT_FLOAT_EQ(p->start->z, 3.5f);
    EXPECT_EQ(r->blank_point[2], blank_z);
    EXPECT_EQ(r->trace->z, 0.0f);
    EXPECT_EQ(p->trace->first->z, 0.0f);
  }
  PartOffset(part.m, d.first, d.last, d.head, -1.5f, &offset);
  EXPECT_FLOAT_EQ(part.m->nodes[0]->coord[0][2], 2.0f);
  EXPECT_FLOAT_EQ(d.tail->part_point[2], 2.0f);
  EXPECT_FLOAT_EQ(offset, 11.0f);
}

TEST(ProfileDesignRecords, DepthAndTypeOverTheList) {
  HandDesign d;
  for (float z : {3.0f, 1.0f, -2.0f}) {
    HandSection s;
    s.start[2] = z;
    ASSERT_NE(AddHandSection(&d, s), nullptr);
  }
  d.head->next->shape.state = 1;
  d.head->next->shape.type = 4;
  CalcDepth(d.head, -5.0f);
  SetProfileType(d.head, 2);
  const float depth[] = {8.0f, 6.0f, 3.0f};
  const int type[] = {2, 4, 2};
  int i = 0;
  for (ProfileDesign *r = d.head; r != nullptr; r = r->next, ++i) {
    EXPECT_FLOAT_EQ(r->shape.depth, depth[i]);
    EXPECT_EQ(r->shape.type, type[i]);
  }
}

}  // namespace
