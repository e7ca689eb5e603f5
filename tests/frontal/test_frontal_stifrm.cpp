// The frontal solve of the real element stiffness against the assembled
// system solved independently.
#include <gtest/gtest.h>

#include "frontal.h"
#include "frontal_fixture.h"
#include "solver_fixture.h"
#include "solver_stiffness.h"

namespace {

// One grid for SolverGridMesh and the step its run is built at. A zero bend names the case "flat",
// a nonzero one "curved".
struct StifrmCase {
  int type, nx, ny;
  double bend;
  int step;
};

const char *TypeName(int type) {
  switch (type) {
    case 1: return "quads";
    case 2: return "triangles";
    case 4: return "quads9";
    default: return "triangles6";
  }
}

// Four element types, two bends and two steps make 16 cases. The nine-node quads and six-node
// triangles get a 3 by 2 grid, the other two types 4 by 3.
std::vector<StifrmCase> Cases() {
  std::vector<StifrmCase> cases;
  for (int type : {1, 2, 4, 5})
    for (double bend : {0.0, 0.1})
      for (int step : {1, 2}) {
        const int n = type == 4 || type == 5 ? 2 : 3;
        cases.push_back({type, n + 1, n, bend, step});
      }
  return cases;
}

// Element order and node numbers are carried over unchanged, so element e of this mesh belongs to
// the matrix RecordStifrm stores at index e - 1.
FrontalMesh MeshOf(const SolverFixture &f) {
  FrontalMesh m;
  m.npoin = static_cast<int>(f.part.size());
  for (const SolverFixtureElement &e : f.elements) {
    m.types.push_back(e.type);
    m.conn.push_back(e.conn);
  }
  return m;
}

// What stifrm gives for every element, in the layout the provider hands on.
bool RecordStifrm(solver_run *run, ElementData *d) {
  for (int e = 1; e <= run->commons.nelem; ++e) {
    int status = 0;
    // The matrix comes back in the run's one estif table, which the next element overwrites, so it
    // has to be copied within this pass. A failing element ends the recording and leaves the
    // earlier ones in d.
    stifrm(run, e, &status);
    if (status) return false;
    const int nv = 2 * run->geometry_data.number_of_nodes(e);
    std::vector<double> k(nv * nv), f(nv);
    for (int i = 1; i <= nv; ++i) {
      f[i - 1] = run->boundary_conditions.rload(i, e);
      // Stored row by row with the two degrees of a node side by side: for a four-node element nv
      // is 8 and estif(2, 3) lands in k[10].
      for (int j = 1; j <= nv; ++j) k[(i - 1) * nv + j - 1] = run->geometry_data.estif(i, j);
    }
    d->k.push_back(k);
    d->f.push_back(f);
  }
  return true;
}

class FrontalStifrm : public ::testing::TestWithParam<StifrmCase> {};

TEST_P(FrontalStifrm, MatchesAssembledSystem) {
  const StifrmCase &c = GetParam();
  SolverFixture f = SolverGridMesh(c.type, c.nx, c.ny, 1.0, c.bend);
  StretchBlank(&f, 0.97, 0.02, -0.01, 0.95);
  f.step = c.step;
  SolverRunPtr source = BuildSolverRun(f);
  ASSERT_TRUE(source);
  ElementData elements;
  ASSERT_TRUE(RecordStifrm(source.get(), &elements));

  // The boundary held at small prescribed values, some of them zero.
  const std::vector<bool> boundary = GridBoundary(f);
  std::vector<FrontalFix> fixes;
  for (size_t n = 0; n < boundary.size(); ++n)
    if (boundary[n]) {
      const double x = f.part[n][0], y = f.part[n][1];
      // The index n counts from 0 and node numbers from 1. Each third index gets uy = 0, and ux is
      // 0 wherever x is, so zero and nonzero values are mixed on the boundary.
      fixes.push_back({static_cast<int>(n) + 1, 1, 1, 0.01 * x, n % 3 == 0 ? 0.0 : -0.02 * y});
    }
  const FrontalMesh m = MeshOf(f);
  FrontalRun fr;
  BuildFrontalRun(&fr, m, fixes, ORDER_OPTIM1, elements);
  ASSERT_EQ(fr.Solve(), 0) << fr.Summary();
  const std::vector<double> u = fr.Correction();
  const std::vector<double> ref = ReferenceSolve(m, fixes, elements);
  EXPECT_LT(RelativeError(u, ref), 1e-10);
  for (const FrontalFix &x : fixes) {
    // Prescribed values must come back to the last bit; only the free displacements are allowed
    // the round-off tolerance above.
    EXPECT_EQ(u[2 * (x.node - 1)], x.ux) << x.node;
    EXPECT_EQ(u[2 * (x.node - 1) + 1], x.uy) << x.node;
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, FrontalStifrm, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StifrmCase> &i) {
                           // Gtest needs distinct names made of letters, digits and underscores,
                           // which type, shape and step give, as in "quads9_curved_2".
                           return std::string(TypeName(i.param.type)) + (i.param.bend ? "_curved_" : "_flat_") +
                                  std::to_string(i.param.step);
                         });

// The single-element form gives, for each node count, what the element pass
// writes to the stiffness file: stifrm's matrix with its variables degree by
// degree (position p + n(d - 1) from 2(p - 1) + d), packed by columns.
TEST(GetElementStiffness, MatchesTheElementPassForEveryNodeCount) {
  // In this order the elements have 3, 4, 6 and 9 nodes.
  for (int type : {2, 1, 5, 4}) {
    SCOPED_TRACE(TypeName(type));
    SolverFixture f = SolverGridMesh(type, 2, 1, 1.0, 0.1);
    StretchBlank(&f, 0.97, 0.02, -0.01, 0.95);
    f.step = 2;
    SolverRunPtr source = BuildSolverRun(f);
    ASSERT_TRUE(source);
    ElementData elements;
    ASSERT_TRUE(RecordStifrm(source.get(), &elements));
    FrontalRun fr;
    BuildFrontalRun(&fr, MeshOf(f), {}, ORDER_INPUT, elements);
    DirectPasses passes(fr);
    ASSERT_EQ(0, passes.Transf());
    const int n = ntype_to_nodes_number(type);
    for (int e = 1; e <= source->commons.nelem; ++e) {
      double packed[FRONTAL_PACKED];
      ASSERT_EQ(0, getelementstiffness(source.get(), e, packed));
      const std::vector<double> &k = elements.k[e - 1];
      // The comparison covers the whole FRONTAL_PACKED array, so the zeros here require the
      // entries past a smaller element's own triangle to be zero as well.
      std::vector<double> expected(FRONTAL_PACKED, 0.0);
      for (int p = 0; p < n; ++p)
        for (int d = 0; d < 2; ++d)
          for (int q = 0; q < n; ++q)
            for (int c = 0; c < 2; ++c) {
              // With n = 4, p = 1, d = 0, q = 2 and c = 1, i is 2 and j is 7, and the value is k[5
              // * 8 + 2] = k[42]. Keeping only i <= j stores each symmetric pair once.
              const int i = p + n * d + 1, j = q + n * c + 1;
              if (i <= j) expected[ladst(i, j) - 1] = k[(2 * q + c) * 2 * n + 2 * p + d];
            }
      EXPECT_EQ(expected, std::vector<double>(packed, packed + FRONTAL_PACKED)) << e;
      EXPECT_EQ(passes.Stiffness(e), expected) << e;
    }
  }
}

TEST(GetElementStiffness, OtherNodeCountIs916) {
  SolverFixture f = SolverGridMesh(1, 1, 1);
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  double packed[FRONTAL_PACKED];
  // Neither count belongs to one of the four element types, so the call has to refuse before it
  // forms a matrix.
  for (int nodes : {0, 8}) {
    run->geometry_data.number_of_nodes(1) = nodes;
    EXPECT_EQ(FRONTAL_BAD_TYPE, getelementstiffness(run.get(), 1, packed)) << nodes;
  }
}

}  // namespace
