// Completion of designed profiles: straight ends, no straight runs, no
// touching arcs; the leak checker watches the replaced and deleted points.
#include <gtest/gtest.h>

#include <string>

#include "profile_rings.h"
#include "profile_stage.h"

using namespace rings;

namespace {

// Segment i runs from (i, 0, -i) to (i + 1, 0, -i - 1); 'A' makes it an arc.
Profile *Designed(const std::string &kinds) {
  const float n = static_cast<float>(kinds.size());
  Profile *p = NewProfile(7, {0, 0, 0}, {n + 5, 0, 0});  // end point deliberately stale
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    float a = static_cast<float>(i);
    P3 s{a, 0, -a}, e{a + 1, 0, -a - 1};
    if (kinds[i] == 'A') {
      Append(p, Arc(s, e, {a, 0, -a - 1}, 1.0f));
      ++p->arc_count;
    } else {
      Append(p, Line(s, e));
    }
  }
  p->status = 0;
  return p;
}

std::string Kinds(const Profile *p) {
  std::string k;
  for (const Line_Arc *s = p->first_seg; s; s = s->next) k += s->centre ? 'A' : 'S';
  return k;
}

struct FixCase {
  const char *designed;
  const char *completed;
  int status;
  int arcs;
  // x of every segment's start and end, in order.
  std::vector<float> xs;
};

TEST(FixEndProfile, CompletesEverySegmentPattern) {
  const FixCase cases[] = {
      {"A", "SAS", 2, 1, {0, 0, 0, 1, 1, 1}},
      {"AA", "SASAS", 2, 2, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}},
      {"SSS", "SS", 2, 0, {0, 2, 2, 3}},
      {"SSSS", "SS", 2, 0, {0, 2, 2, 4}},
      {"SAAS", "SASAS", 2, 2, {0, 1, 1, 2, 2, 2, 2, 3, 3, 4}},
      {"", "", -3, 0, {}},
  };
  for (const FixCase &c : cases) {
    SCOPED_TRACE(c.designed);
    Group group;
    group.Add(Designed(c.designed));
    FixEndProfile(&group.g);
    Profile *p = group.g.first;
    EXPECT_EQ(p->status, c.status);
    EXPECT_EQ(Kinds(p), c.completed);
    EXPECT_EQ(p->arc_count, c.arcs);
    std::vector<float> xs;
    int count = 0;
    for (const Line_Arc *s = p->first_seg; s; s = s->next, ++count) {
      xs.push_back(s->start->x);
      xs.push_back(s->end->x);
      EXPECT_FLOAT_EQ(s->start->z, -s->start->x);
      EXPECT_FLOAT_EQ(s->end->z, -s->end->x);
      if (s->next) {
        EXPECT_EQ(s->end->x, s->next->start->x);
      }
      if (!s->centre) {
        EXPECT_EQ(s->radius, 0.0f);
      }
    }
    EXPECT_EQ(xs, c.xs);
    if (c.status == 2) {
      EXPECT_EQ(p->segment_count, count);
      EXPECT_EQ(p->end->x, p->last_seg->end->x);
      EXPECT_EQ(p->end->z, p->last_seg->end->z);
    }
  }
}

TEST(FixEndProfile, LeavesAFinishedProfileAndSkipsEmptyOnes) {
  Group group;
  Profile *done = Designed("SAS");
  done->arc_count = 5;  // not recounted when nothing changes
  group.Add(done);
  Profile *empty = Designed("S");
  DeleteListOfLine_Arc(&empty->first_seg, &empty->last_seg);
  group.Add(empty);  // segment count still 1, but no segment: -3
  FixEndProfile(&group.g);
  EXPECT_EQ(Kinds(done), "SAS");
  EXPECT_EQ(done->arc_count, 5);
  EXPECT_EQ(done->status, 2);
  EXPECT_EQ(done->end->x, 3.0f);  // the stale end point follows the last segment
  EXPECT_EQ(empty->status, -3);
}

}  // namespace
