// The profiles that may be written: a unit frame, finite points of a size
// that the writers carry, segments.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "profile_rings.h"
#include "profile_stage.h"

using namespace rings;

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Line, arc, line in the x-z plane of a (1, 0, 0) / (0, 0, 1) / (0, -1, 0) frame.
Profile *Designed(int label) {
  Profile *p = NewProfile(label, {0, 0, 0}, {6, 0, -7});
  Append(p, Line({0, 0, 0}, {1, 0, 0}));
  Append(p, Arc({1, 0, 0}, {6, 0, -5}, {1, 0, -5}, 5.0f));
  Append(p, Line({6, 0, -5}, {6, 0, -7}));
  p->arc_count = 1;
  return p;
}

TEST(SoundProfile, FrameAxesAndPoints) {
  const struct {
    const char *what;
    std::function<void(Profile *)> spoil;
    bool sound;
  } cases[] = {
      {"as designed", [](Profile *) {}, true},
      {"no section direction", [](Profile *p) { p->direction[0] = 0.0f; }, true},
      {"axis off unit by 1e-6", [](Profile *p) { p->axis[0] = 1.000001f; }, true},
      {"zero in-plane axis", [](Profile *p) { p->axis[0] = 0.0f; }, false},
      {"in-plane axis of length 1.0001", [](Profile *p) { p->axis[0] = 1.0001f; }, false},
      {"zero plane normal", [](Profile *p) { p->normal[1] = 0.0f; }, false},
      {"vertical axis of length 2", [](Profile *p) { p->vertical[2] = 2.0f; }, false},
      {"vertical axis not a number", [](Profile *p) { p->vertical[0] = kNaN; }, false},
      {"section direction infinite", [](Profile *p) { p->direction[2] = -kInf; }, false},
      {"start point not a number", [](Profile *p) { p->start->y = kNaN; }, false},
      {"start point 1e17 out", [](Profile *p) { p->start->x = 1e17f; }, true},
      {"start point 1e30 out", [](Profile *p) { p->start->x = 1e30f; }, false},
      {"no end point", [](Profile *p) { std::free(p->end); p->end = nullptr; }, false},
      {"segment end infinite", [](Profile *p) { p->last_seg->end->z = -kInf; }, false},
      {"arc centre not a number", [](Profile *p) { p->first_seg->next->centre->x = kNaN; }, false},
      {"radius infinite", [](Profile *p) { p->first_seg->next->radius = kInf; }, false},
      // Ends may miss the circle of radius 5 by 1e-4 (1 + 5) = 6e-4.
      {"arc end 5e-4 beyond its circle", [](Profile *p) { p->first_seg->next->end->x = 6.0005f; }, true},
      {"arc end 7e-4 beyond its circle", [](Profile *p) { p->first_seg->next->end->x = 6.0007f; }, false},
      {"arc end 0.1 out of its plane, 1e-3 off", [](Profile *p) { p->first_seg->next->end->y = 0.1f; }, false},
      {"arc start 7e-4 above its circle", [](Profile *p) { p->first_seg->next->start->z = 7e-4f; }, false},
      {"size not a number", [](Profile *p) { p->size = kNaN; }, false},
      // The chain runs on from the section's slope at the edge, straights
      // along it, arcs turning off it about a centre square to it.
      {"section falling at 45 degrees", [](Profile *p) { p->direction[0] = p->direction[2] = -0.7071068f; },
       false},
      {"last straight 0.5 off the arc's end direction", [](Profile *p) { p->last_seg->end->x = 6.5f; }, false},
      {"last straight 1e-4 off it", [](Profile *p) { p->last_seg->end->x = 6.0001f; }, true},
      {"arc centre ahead, not under its start",
       [](Profile *p) {
         Line_Arc *arc = p->first_seg->next;
         arc->centre->x = 6.0f;
         arc->centre->z = 0.0f;
       },
       false},
      {"no segments", [](Profile *p) { DeleteListOfLine_Arc(&p->first_seg, &p->last_seg); }, false},
  };
  for (const auto &c : cases) {
    Group group;
    group.Add(Designed(1));
    c.spoil(group.g.first);
    EXPECT_EQ(SoundProfile(group.g.first), c.sound) << c.what;
  }
}

TEST(DropMalformedProfiles, DeletesTheUnsoundOfEveryGroupInOrder) {
  Group a, b;
  for (int label = 1; label <= 4; ++label) a.Add(Designed(label));
  b.Add(Designed(5));
  a.g.next = &b.g;
  a.g.first->axis[0] = 0.0f;                    // the first
  a.g.first->next->next->start->x = kNaN;       // one inside
  b.g.first->normal[1] = 0.0f;                  // all of the second group
  EXPECT_EQ(DropMalformedProfiles(&a.g), 3);
  EXPECT_EQ(a.Labels(), (std::vector<int>{2, 4}));
  EXPECT_EQ(a.g.first->prev, nullptr);
  EXPECT_EQ(a.g.last->start_label, 4);
  EXPECT_EQ(b.g.first, nullptr);
  EXPECT_EQ(b.g.last, nullptr);
  EXPECT_EQ(CountProfiles(&a.g), 2);
  a.g.next = nullptr;
  EXPECT_EQ(DropMalformedProfiles(nullptr), 0);
  EXPECT_EQ(CountProfiles(nullptr), 0);
}

// Before the trimming: an unsound design becomes one never designed (no
// segments, status -3, which the trimming deletes) with its cause; rejected
// profiles and sound ones stay as they are.
TEST(DropMalformedDesigns, UndoesOnlyTheUnsoundValidDesigns) {
  Group group;
  for (int label = 1; label <= 4; ++label) group.Add(Designed(label));
  Profile *p2 = group.g.first->next, *p3 = p2->next, *p4 = p3->next;
  p2->axis[0] = 0.0f;
  p3->axis[0] = 0.0f;
  p3->status = -1;
  p4->status = 3;
  EXPECT_EQ(DropMalformedDesigns(&group.g), 1);
  EXPECT_EQ(p2->status, -3);
  EXPECT_EQ(p2->first_seg, nullptr);
  EXPECT_EQ(p2->last_seg, nullptr);
  EXPECT_EQ(p2->segment_count, 0);
  EXPECT_EQ(p2->arc_count, 0);
  EXPECT_EQ(p2->cause, kCauseUnsound);
  EXPECT_EQ(p3->status, -1);
  EXPECT_EQ(p3->segment_count, 3);
  EXPECT_NE(p3->first_seg, nullptr);
  EXPECT_EQ(group.g.first->status, 2);
  EXPECT_EQ(group.g.first->segment_count, 3);
  EXPECT_EQ(p4->status, 3);
  EXPECT_EQ(group.Labels(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(DropMalformedDesigns(nullptr), 0);
}

// The chain a shape gives when its blocks do not fit the depth: the wall
// forced to its direction puts the start of the radius 0.5 arc 0.2 beyond
// its circle. The same wall ending on the circle is kept.
TEST(DropMalformedProfiles, DropsAnArcThatStartsOffItsCircle) {
  const auto wall = [](int label, float arc_start_z) {
    Profile *p = NewProfile(label, {0, 0, 0}, {2, 0, -1.5f});
    p->direction[0] = 0.0f;
    p->direction[2] = -1.0f;  // down the wall
    Append(p, Line({0, 0, 0}, {0, 0, arc_start_z}));
    Append(p, Arc({0, 0, arc_start_z}, {0.5f, 0, -1}, {0.5f, 0, -0.5f}, 0.5f));
    Append(p, Line({0.5f, 0, -1}, {2, 0, -1}));
    p->arc_count = 1;
    return p;
  };
  Group group;
  group.Add(wall(1, -0.5f));
  group.Add(wall(2, -0.3f));
  EXPECT_EQ(DropMalformedProfiles(&group.g), 1);
  EXPECT_EQ(group.Labels(), (std::vector<int>{1}));
}

// A landing arc over a binder that falls steeper than the wall, placed with
// its centre above the landing: its ends lie on its circle, but from the
// wall's end it runs 0.037 back to the landing.
TEST(DropMalformedProfiles, DropsAnArcThatDoublesBack) {
  const auto landing = [](int label, float centre_z) {
    const double w = 1.3962634, g = 0.25, r = 0.5;  // wall 80 degrees from the vertical
    // The arc ends at (2, -1); its centre lies r square to the binder there.
    const float cu = float(2 + (centre_z > -1 ? 1 : -1) * r * std::sin(g));
    // The wall meets the circle where it is square to the radius.
    const double side = centre_z > -1 ? -1.0 : 1.0;
    const float su = float(cu + side * r * std::cos(w)), sz = float(centre_z + side * r * std::sin(w));
    const float top[3] = {float(su - std::sin(w)), 0, float(sz + std::cos(w))};
    Profile *p = NewProfile(label, {top[0], 0, top[2]}, {3, 0, -1.25f});
    p->direction[0] = float(std::sin(w));
    p->direction[2] = float(-std::cos(w));  // down the wall
    Append(p, Line({top[0], 0, top[2]}, {su, 0, sz}));
    Append(p, Arc({su, 0, sz}, {2, 0, -1}, {cu, 0, centre_z}, float(r)));
    Append(p, Line({2, 0, -1}, {float(2 + std::cos(g)), 0, float(-1 - std::sin(g))}));
    p->arc_count = 1;
    return p;
  };
  const double r = 0.5, g = 0.25;
  Group group;
  group.Add(landing(1, float(-1 - r * std::cos(g))));  // below: turns down onto the binder
  group.Add(landing(2, float(-1 + r * std::cos(g))));  // above: the wall runs into it backward
  EXPECT_EQ(DropMalformedProfiles(&group.g), 1);
  EXPECT_EQ(group.Labels(), (std::vector<int>{1}));
}

}  // namespace
