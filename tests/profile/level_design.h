#ifndef QEN_TEST_LEVEL_DESIGN_H
#define QEN_TEST_LEVEL_DESIGN_H
// Design records over level traces, whose landings are solved by hand, and
// a hand-made part with one such profile per node for the design entry.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "PmxRecord.h"
#include "design_traces.h"
#include "fixtures.h"
#include "model.h"
#include "profile.h"
#include "profile_design.h"
#include "profile_quill.h"

namespace level {

constexpr double kHalfPi = 1.5707963267948966;

// A one-block shape with horizontal edge and landing slopes, solved by hand:
// for wall angle a the wall is L = (H - S(1 - sin a)) / cos a (S = R1 + R2)
// and the landing lies X = l + S cos a + L sin a from the edge. The landing
// on a level trace starting below the edge balances where
// l + L + S (pi/2 - a) = 1.5 (X + available + draw bead).
struct LevelLanding {
  double h, r1, r2, l, available, drawbead;
  double Wall(double a) const { return (h - (r1 + r2) * (1.0 - std::sin(a))) / std::cos(a); }
  double X(double a) const { return l + (r1 + r2) * std::cos(a) + Wall(a) * std::sin(a); }
  double Balance(double a) const {
    return l + Wall(a) + (r1 + r2) * (kHalfPi - a) - 1.5 * (X(a) + available + drawbead);
  }
  // The balancing wall angle, or -1 when there is none.
  double Alpha() const {
    double lo = 0.0, hi = kHalfPi - 1e-6;
    if (Balance(lo) * Balance(hi) > 0.0) return -1.0;
    for (int i = 0; i < 100; ++i) {
      const double m = 0.5 * (lo + hi);
      (Balance(lo) * Balance(m) <= 0.0 ? hi : lo) = m;
    }
    return lo;
  }
};

// Positions along a level trace: 0.5 apart from 0, the last at the reach.
inline std::vector<float> TraceXs(double reach) {
  std::vector<float> xs;
  for (int k = 0; 0.5 * k < reach - 1e-9; ++k) xs.push_back(0.5f * float(k));
  xs.push_back(float(reach));
  return xs;
}

// A level section from below the part point out to `reach`, depth h.
inline HandSection LevelSection(const LevelLanding &g, double reach, float wall_limit = 1.5f) {
  HandSection sec;
  for (float x : TraceXs(reach)) sec.trace.push_back({x, float(-g.h)});
  sec.blank_u = float(-g.available);
  sec.r1 = float(g.r1);
  sec.r2 = float(g.r2);
  sec.wall_limit = wall_limit;
  return sec;
}

// Appends the level section's profile and its design record.
inline ProfileShape *AddLevel(HandDesign *design, const LevelLanding &g, double reach, float wall_limit = 1.5f) {
  ProfileDesign *r = AddHandSection(design, LevelSection(g, reach, wall_limit));
  if (!r) return nullptr;
  r->shape.drawbead = float(g.drawbead);
  r->shape.first_straight = float(g.l);
  return &r->shape;
}

struct Counters {
  int solved = 0, failed = 0, within = 0;
};

inline Counters Land(ProfileDesign *first) {
  Counters c;
  Calculate_2_radii(first, nullptr, &c.solved, &c.failed, &c.within);
  return c;
}

// One profile of the group: its node's height above a level trace, the
// trace's reach and the material in front of the part.
struct ProfileSpec {
  double h;
  double reach;
  double available = 0.0;
};

// A part with one node per profile, the nodes 3 apart in y at z = 0; each
// profile leaves its node horizontally along +x over a level trace.
struct Group {
  std::unique_ptr<Model, int (*)(Model *)> part{nullptr, DestroyModel};
  std::unique_ptr<Model, int (*)(Model *)> binder{nullptr, DestroyModel};
  Profile *first = nullptr;
  Profile *last = nullptr;
  float offset = 0.0f;
  static constexpr float kZ = 0.0f;

  Group(const std::vector<ProfileSpec> &specs, const DesignParameters &dp) {
    std::vector<std::array<float, 3>> xyz;
    for (std::size_t i = 0; i < specs.size(); ++i) xyz.push_back({0.0f, 3.0f * float(i), kZ});
    part.reset(BuildModel(xyz, {}));
    binder.reset(BuildGrid(1, 1));
    part->pmx = CreatePmxRecord();
    part->pmx->dp = dp;
    for (std::size_t i = 0; i < specs.size(); ++i) Add(int(i) + 1, specs[i]);
  }
  ~Group() { DeleteListOfProfiles(&first, &last); }

  void Add(int node, const ProfileSpec &s) {
    Node *nd = part->nodes[node - 1];
    HandSection sec;
    sec.start[1] = nd->coord[0][1];
    sec.start[2] = kZ;
    sec.node_id = node;
    for (float x : TraceXs(s.reach)) sec.trace.push_back({x, float(kZ - s.h)});
    // The blank point lies `available` behind the first trace point.
    for (int set : {1, 3}) {
      nd->coord[set][0] = float(-s.available);
      nd->coord[set][1] = sec.start[1];
      nd->coord[set][2] = 0.0f;
    }
    Profile *p = MakeHandProfile(sec);
    ASSERT_NE(p, nullptr);
    p->start_label = node;
    InsertProfileInList(last, p, &first, &last);
  }

  int Design() { return Interface_Quill(part.get(), binder.get(), first, last, &offset); }
  float Rise() const { return part->nodes[0]->coord[0][2] - kZ; }
};

inline DesignParameters Values(float max_raise, float r1 = 0.5f, float r2 = 0.5f) {
  DesignParameters dp{};
  dp.max_raise = max_raise;
  dp.punch_line_offset = 0.5f;  // first straight
  dp.radius1 = r1;
  dp.radius2 = r2;
  dp.wall_angle_limit = 80.0f;
  dp.max_shelf_length = 100.0f;
  return dp;
}

inline int Segments(const Profile *p) {
  int n = 0;
  for (const Line_Arc *s = p->first_seg; s; s = s->next) ++n;
  return n;
}

}  // namespace level

#endif
