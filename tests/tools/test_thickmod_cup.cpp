// The thickmod example generator's cup: a fold test of its quadrilaterals,
// and meshes without folds at any ring count when the top rings keep their
// proportion.
#include <gtest/gtest.h>

#include "thickmod_cup.h"

namespace {

using thickcup::CupMesh;

// One quadrilateral of the four points, in the order given.
CupMesh OneQuad(const double (&xy)[4][2]) {
  CupMesh m;
  for (const auto &p : xy) m.nodes.push_back({p[0], p[1], 0.0, 0});
  m.quads.push_back({0, 1, 2, 3});
  m.part.push_back(0);
  return m;
}

TEST(ThickmodCup, FoldedQuadrilateralsAreCounted) {
  const struct {
    const char *name;
    double xy[4][2];
    int folded;
  } cases[] = {
      {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0},
      {"a square listed clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0},
      {"a bow tie", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1},
      {"a dart, one corner pushed past the diagonal", {{0, 0}, {1, 0}, {0.2, 0.2}, {0, 1}}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.folded, thickcup::FoldedQuads(OneQuad(c.xy)));
  }
}

// 64 rings with 6 of them on the top fold quadrilaterals at the top's
// corners; in the proportion of the example's 5 top rings in 16 no ring
// count does.
TEST(ThickmodCup, TopRingsInProportionFoldNone) {
  EXPECT_EQ(5, thickcup::ProportionalTopRings(16));
  thickcup::CupShape s;
  s.rings = 64;
  s.top_rings = 6;
  EXPECT_GT(thickcup::FoldedQuads(thickcup::BuildCup(s)), 0);
  for (int rings : {3, 4, 6, 16, 24, 64, 100}) {
    SCOPED_TRACE(rings);
    s.rings = rings;
    s.top_rings = thickcup::ProportionalTopRings(rings);
    EXPECT_EQ(0, thickcup::FoldedQuads(thickcup::BuildCup(s)));
  }
}

}  // namespace
