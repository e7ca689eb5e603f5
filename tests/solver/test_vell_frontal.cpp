// The step loop with the frontal solver and a synthetic element provider.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// A symmetric positive definite element: 4 on the diagonal, 0.5 elsewhere;
// the loads grow with the element number.
void Provider(solver_run *run, int element, int *status, void *) {
  // Two unknowns per node give the used part of the matrix, 8 by 8 for a four-node element.
  const int nv = 2 * run->geometry_data.number_of_nodes(element);
  // The matrix has no element index, so the whole 18 by 18 range is written each time; otherwise
  // entries of a larger element could survive into a smaller one.
  for (int i = 1; i <= 18; ++i)
    for (int j = 1; j <= 18; ++j) run->geometry_data.estif(i, j) = i > nv || j > nv ? 0.0 : (i == j ? 4.0 : 0.5);
  for (int i = 1; i <= nv; ++i) run->boundary_conditions.rload(i, element) = 0.001 * element * i;
  *status = 0;
}

// Filled by Check through hooks.user and read after the run is destroyed, so it holds copies only.
struct Record {
  // One vector per step; direction d of node n is at 2 * (n - 1) + d - 1.
  std::vector<std::vector<double>> corrections;
  double residual = 0.0;
};

// Largest residual of K u = f over all degrees of freedom after each step.
void Check(solver_run *run, int *, void *user) {
  Record *r = static_cast<Record *>(user);
  solver_geometry_data &g = run->geometry_data;
  const int npoin = run->commons.npoin;
  std::vector<double> res(2 * npoin, 0.0), u(2 * npoin, 0.0);
  for (int n = 1; n <= npoin; ++n)
    for (int d = 1; d <= 2; ++d) u[2 * (n - 1) + d - 1] = run->finite_elements.displacements_correction(d, n);
  for (int e = 1; e <= run->commons.nelem; ++e) {
    const int n = g.number_of_nodes(e);
    for (int i = 0; i < 2 * n; ++i) {
      // Local unknown i counts from 0 here and from 1 in Provider: i = 3 is the second direction
      // of the element's second node, and in element 2 its load is 0.001 * 2 * 4 = 0.008.
      int gi = 2 * (g.lnods(i / 2 + 1, e) - 1) + i % 2;
      res[gi] -= 0.001 * e * (i + 1);
      for (int j = 0; j < 2 * n; ++j) res[gi] += (i == j ? 4.0 : 0.5) * u[2 * (g.lnods(j / 2 + 1, e) - 1) + j % 2];
    }
  }
  // Keeps the maximum over all steps, so one bad step stays visible to the end.
  for (double v : res) r->residual = std::max(r->residual, std::fabs(v));
  r->corrections.push_back(u);
}

}  // namespace

TEST(VellFrontal, ThreeStepsSolveAndLeaveNoScratchFile) {
  TestKmi kmi = KmiGrid(3, 2);
  kmi.control[25] = 0;  // three steps
  SolverCase c(kmi);
  Record record;
  solver_run *run = create_solver_run();
  run->hooks.output = Check;
  run->hooks.user = &record;
  run->provider.element = Provider;
  char input[SOLVER_TEXT + 1], job[SOLVER_TEXT + 1], output[SOLVER_TEXT + 1], dir[SOLVER_TEXT + 1],
      version[SOLVER_VERSION_TEXT + 1], outline[SOLVER_TEXT + 1];
  solver_set_field(input, SOLVER_TEXT, c.kmi.c_str());
  solver_set_field(job, SOLVER_TEXT, "part");
  solver_set_field(output, SOLVER_TEXT, c.kmo.c_str());
  solver_set_field(dir, SOLVER_TEXT, (c.dir.dir.string() + "/").c_str());
  solver_set_field(version, SOLVER_VERSION_TEXT, "test");
  solver_set_field(outline, SOLVER_TEXT, "");
  vell_call call = {c.kmi.c_str(), c.kmo.c_str(), "", 16384, "test", "part", 0, "", nullptr, nullptr, nullptr, 0};
  // Starts at 1 so that the check for 0 proves the call has set it.
  int status = 1;
  vell3d(run, &status, 16384, input, job, output, dir, version, outline, 0, &call);
  destroy_solver_run(run);
  EXPECT_EQ(0, status) << c.Summary();
  ASSERT_EQ(3u, record.corrections.size());
  EXPECT_LT(record.residual, 1e-12);
  EXPECT_GT(std::fabs(record.corrections[0][0]), 0.0);
  // Provider does not depend on the step, so steps one and three solve the same system and must
  // agree exactly.
  EXPECT_EQ(record.corrections[0], record.corrections[2]);
  // rfind with start 0 yields 0 only for a name that begins with zz_.
  for (const auto &entry : std::filesystem::directory_iterator(c.dir.dir))
    EXPECT_NE(0u, entry.path().filename().string().rfind("zz_", 0)) << entry.path();
}
