// The frontal solve against the assembled system solved independently.
#include <gtest/gtest.h>

#include "frontal.h"
#include "frontal_fixture.h"

namespace {

struct SolveCase {
  const char *name;
  FrontalMesh mesh;
  std::vector<FrontalFix> fixes;
  FrontalOrder order;
};

std::vector<SolveCase> Cases() {
  std::vector<FrontalFix> corner = {{1, 1, 1, 0.0, 0.0}};
  std::vector<FrontalFix> edge = {{1, 1, 1, 0.5, -0.25}, {2, 1, 0, 0.125, 0.0}, {3, 0, 1, 0.0, 0.75}};
  return {
      {"one quad free", GridQuads(1, 1), {}, ORDER_INPUT},
      {"quads optim1", GridQuads(4, 3), corner, ORDER_OPTIM1},
      {"quads random", GridQuads(4, 3), edge, ORDER_RANDOM},
      {"quads9 optim1", GridQuads9(3, 2), edge, ORDER_OPTIM1},
      {"triangles input", GridTriangles(3, 3), edge, ORDER_INPUT},
      {"triangles6 optim1", GridTriangles6(2, 2), edge, ORDER_OPTIM1},
      {"mixed two pieces", Join(GridQuads(3, 2), GridTriangles(2, 2)), edge, ORDER_OPTIM1},
      {"strip prescribed", GridQuads(12, 1), {{1, 1, 1, 1.0, 2.0}, {14, 1, 1, -1.0, 0.5}}, ORDER_OPTIM1},
  };
}

TEST(FrontalSolve, MatchesAssembledSystem) {
  for (const SolveCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    FrontalRun fr;
    BuildFrontalRun(&fr, c.mesh, c.fixes, c.order, SyntheticElements(c.mesh, 7));
    ASSERT_EQ(0, fr.Solve()) << fr.Summary();
    std::vector<double> ref = ReferenceSolve(c.mesh, c.fixes, fr.elements);
    std::vector<double> u = fr.Correction();
    EXPECT_LT(RelativeError(u, ref), 1e-10);
    for (const FrontalFix &x : c.fixes) {
      if (x.fx) {
        EXPECT_EQ(ref[2 * (x.node - 1)], u[2 * (x.node - 1)]);
      }
      if (x.fy) {
        EXPECT_EQ(ref[2 * x.node - 1], u[2 * x.node - 1]);
      }
    }
  }
}

}  // namespace
