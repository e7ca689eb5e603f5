// The constraint step of sliding nodes: element records checked against
// their transformation, the constrained solve against a Lagrange system.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frontal.h"
#include "frontal_fixture.h"
#include "mpc.h"
#include "solver_ops.h"

namespace {

// A node whose displacement along the direction at angle phi, in radians, is held at p: u1
// cos(phi) + u2 sin(phi) = p.
struct Slide {
  int node;
  double phi, p;
};

// Adds the sliding conditions as the model input does: the equations come
// from create_constr_equ on a run of the same node count.
void AddSliding(solver_run *run, const std::vector<Slide> &slides) {
  // The equations are formed on a scratch run, so the tables create_constr_equ reads never enter
  // the run under test; only the finished rows and their count are copied over. The run must
  // already be built, since its npoin sizes the node table.
  solver_run *tmp = create_solver_run();
  solver_geometry_data &t = tmp->geometry_data;
  const int npoin = run->commons.npoin, n = static_cast<int>(slides.size());
  solver_array_create(t.multiply_constrained_node, {npoin});
  solver_array_create(t.pres_disp, {5, n});
  solver_array_create(t.constrained_equation, {n, 8});
  t.number_of_mpc_points = n;
  for (int i = 1; i <= n; ++i) {
    // The node table holds the slide's row number, so a node listed twice would keep only its last
    // slide.
    t.multiply_constrained_node(slides[i - 1].node) = i;
    t.pres_disp(3, i) = slides[i - 1].p;
    t.pres_disp(4, i) = slides[i - 1].phi;
  }
  int status = 0;
  create_constr_equ(tmp, &status, SOLVER_SUMMARY, npoin);
  EXPECT_EQ(0, status);
  solver_geometry_data &g = run->geometry_data;
  solver_array_create(g.constrained_equation, {n, 8});
  g.number_of_mpc_points = n;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= 8; ++c) g.constrained_equation(r, c) = t.constrained_equation(r, c);
  destroy_solver_run(tmp);
}

// The solution of K u = f with the restraints and the equations rows of
// the run as constraints (Lagrange multipliers), node-interleaved.
std::vector<double> LagrangeSolve(const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                                  const ElementData &d, const solver_geometry_data &g) {
  const int n = 2 * m.npoin;
  Eigen::MatrixXd K = Eigen::MatrixXd::Zero(n, n);
  Eigen::VectorXd f = Eigen::VectorXd::Zero(n);
  for (size_t e = 0; e < m.conn.size(); ++e) {
    const std::vector<int> &c = m.conn[e];
    const int nv = 2 * static_cast<int>(c.size());
    for (int i = 0; i < nv; ++i) {
      // Element variables alternate between the degrees: i = 3 is the second node's second degree,
      // and i / 2 = 1 and i % 2 = 1 pick it.
      const int gi = 2 * (c[i / 2] - 1) + i % 2;
      f(gi) += d.f[e][i];
      for (int j = 0; j < nv; ++j) K(gi, 2 * (c[j / 2] - 1) + j % 2) += d.k[e][i * nv + j];
    }
  }
  std::vector<Eigen::VectorXd> rows;
  std::vector<double> rhs;
  for (const FrontalFix &x : fixes)
    for (int dd = 0; dd < 2; ++dd)
      if (dd == 0 ? x.fx : x.fy) {
        Eigen::VectorXd r = Eigen::VectorXd::Zero(n);
        r(2 * (x.node - 1) + dd) = 1.0;
        rows.push_back(r);
        rhs.push_back(dd == 0 ? x.ux : x.uy);
      }
  for (int q = 1; q <= g.number_of_mpc_points; ++q) {
    Eigen::VectorXd r = Eigen::VectorXd::Zero(n);
    const int s = static_cast<int>(g.constrained_equation(q, 1)), sd = static_cast<int>(g.constrained_equation(q, 2));
    const int ma = static_cast<int>(g.constrained_equation(q, 4)), md = static_cast<int>(g.constrained_equation(q, 5));
    r(2 * (s - 1) + sd - 1) = 1.0;
    // The row reads u_slave - c * u_master = constant, with c in column 6 and the constant in
    // column 8. Subtracting instead of assigning keeps the slave's 1 even if both were the same
    // variable.
    r(2 * (ma - 1) + md - 1) -= g.constrained_equation(q, 6);
    rows.push_back(r);
    rhs.push_back(g.constrained_equation(q, 8));
  }
  const int c = static_cast<int>(rows.size());
  // The bordered system has K in the upper left corner, the constraint rows below it, their
  // transpose to its right and zeros in the last corner. The first n unknowns are displacements,
  // the other c the multipliers, which are dropped on return.
  Eigen::MatrixXd A = Eigen::MatrixXd::Zero(n + c, n + c);
  Eigen::VectorXd b = Eigen::VectorXd::Zero(n + c);
  A.topLeftCorner(n, n) = K;
  b.head(n) = f;
  for (int i = 0; i < c; ++i) {
    A.block(n + i, 0, 1, n) = rows[i].transpose();
    A.block(0, n + i, n, 1) = rows[i];
    b(n + i) = rhs[i];
  }
  // The zero corner makes the matrix indefinite, so a Cholesky factor would not do; full pivoting
  // copes with the zero diagonal.
  Eigen::VectorXd x = A.fullPivLu().solve(b);
  return std::vector<double>(x.data(), x.data() + n);
}

}  // namespace

TEST(ConstrainedSolve, MatchesLagrangeSystem) {
  struct Case {
    const char *name;
    FrontalMesh mesh;
    std::vector<FrontalFix> fixes;
    std::vector<Slide> slides;
    FrontalOrder order;
  };
  const std::vector<FrontalFix> beside = {{1, 1, 1, 0.01, -0.02}, {2, 1, 1, 0.1, -0.2}};
  // In each case the sliding nodes and the prescribed nodes are different ones, so no node carries
  // both kinds of condition. Angles 0 and 1.5707963 leave almost only one component in the
  // condition, while 2.5 and 3.9 give negative cosines.
  const std::vector<Case> cases = {
      {"2x2 input", GridQuads(2, 2), beside, {{3, 0.3, 0.05}, {5, 1.2, -0.03}}, ORDER_INPUT},
      {"2x2 random", GridQuads(2, 2), beside, {{3, 0.0, 0.02}, {6, 1.5707963, 0.04}}, ORDER_RANDOM},
      {"2x2 optim1", GridQuads(2, 2), beside, {{5, 1.2, -0.03}, {9, 0.2, 0.0}}, ORDER_OPTIM1},
      {"4x4 optim1", GridQuads(4, 4), {{1, 1, 1, 0.03, 0.01}, {7, 1, 0, 0.2, 0.0}, {13, 1, 1, 0.1, 0.1}},
       {{8, 2.5, 0.1}, {12, 0.7, -0.05}, {25, 0.0, 0.0}, {19, 3.9, 0.01}, {14, 1.9, 0.02}}, ORDER_OPTIM1},
      {"4x4 random", GridQuads(4, 4), {{1, 1, 1, 0.03, 0.01}, {2, 1, 1, -0.1, 0.05}},
       {{3, 1.0, 0.1}, {7, 2.0, -0.05}, {13, 4.0, 0.02}}, ORDER_RANDOM},
      // Prescribed zeros beside the constraint elements must still free their front positions.
      {"4x4 zero fixes", GridQuads(4, 4), {{1, 1, 1, 0.0, 0.0}, {2, 1, 1, 0.0, 0.0}, {11, 0, 1, 0.0, 0.0}},
       {{3, 1.0, 0.1}, {7, 2.0, 0.0}, {13, 4.0, 0.02}}, ORDER_OPTIM1},
      {"2x2 zero fix input", GridQuads(2, 2), {{2, 1, 1, 0.0, 0.0}, {9, 1, 0, 0.25, 0.0}},
       {{3, 0.3, 0.05}, {5, 1.2, -0.03}}, ORDER_INPUT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FrontalRun fr;
    BuildFrontalRun(&fr, c.mesh, c.fixes, c.order, SyntheticElements(c.mesh, 11));
    AddSliding(fr.run, c.slides);
    ASSERT_EQ(0, fr.Solve()) << fr.Summary();
    const std::vector<double> u = fr.Correction();
    const std::vector<double> ref = LagrangeSolve(c.mesh, c.fixes, fr.elements, fr.run->geometry_data);
    EXPECT_LT(RelativeError(u, ref), 1e-10);
    // The equations hold the condition at an angle shifted by the error of the single-precision
    // quarter turn. The float nearest 1.5707963 is about 1.57079625, so tilt is about -7.5e-8;
    // without it the check at 1e-12 would see that shift as an error.
    const double tilt = static_cast<double>(1.5707963f) - M_PI / 2;
    for (const Slide &s : c.slides) {
      const double u1 = u[2 * (s.node - 1)], u2 = u[2 * s.node - 1];
      EXPECT_NEAR(s.p, u1 * std::cos(s.phi + tilt) + u2 * std::sin(s.phi + tilt), 1e-12) << s.node;
    }
    for (const FrontalFix &x : c.fixes) {
      if (x.fx) {
        // Compared within a tolerance rather than bit for bit, unlike the solves without
        // constraints.
        EXPECT_NEAR(x.ux, u[2 * (x.node - 1)], 1e-14);
      }
      if (x.fy) {
        EXPECT_NEAR(x.uy, u[2 * x.node - 1], 1e-14);
      }
    }
  }
}

namespace {

// Files 5 to 8 open beside the passes' files, as the solve opens them.
struct ConstraintPasses : DirectPasses {
  // An element record has room for 29 nodes: 62 integers in file 5, 58 * 59 / 2 = 1711 reals in
  // file 6 and 58 reals each in files 7 and 8. The record length is fixed at opening, so the sizes
  // expected below depend on it.
  static constexpr int kNodes = 29, kVars = 2 * kNodes;
  explicit ConstraintPasses(FrontalRun &f) : DirectPasses(f) {
    const std::string &b = f.base;
    chan_open_direct(f.run, CH_MPC1, frontal_file_name(b, 5), 4 * (2 * kNodes + 4), 0);
    chan_open_direct(f.run, CH_MPC2, frontal_file_name(b, 6), 8 * kVars * (kVars + 1) / 2, 0);
    chan_open_direct(f.run, CH_MPC3, frontal_file_name(b, 7), 8 * kVars, 0);
    chan_open_direct(f.run, CH_MPC4, frontal_file_name(b, 8), 8 * kVars, 0);
  }
  // Closes the channels through the run, so the object has to be declared after its FrontalRun and
  // thus be destroyed before it.
  ~ConstraintPasses() {
    for (int ch : {CH_MPC1, CH_MPC2, CH_MPC3, CH_MPC4}) chan_close(fr.run, ch, CHAN_KEEP);
  }
  int Mpc() {
    int status = 0;
    mpc(fr.run, &w, &status);
    return status;
  }
  std::vector<int> Nodes(int e) {
    std::vector<int> r(2 * kNodes + 4, 0);
    lsda(fr.run, CH_MPC1, e, r.data(), static_cast<int>(r.size()));
    // Four header integers, the second of them the node count, are followed by the node numbers
    // and then one code per node. Four nodes leave 12 integers and the unused tail is cut off.
    r.resize(2 * static_cast<size_t>(r[1]) + 4);
    return r;
  }
  std::vector<double> Read(int channel, int e, int n) {
    std::vector<double> v(static_cast<size_t>(n), 0.0);
    xlsda(fr.run, channel, e, v.data(), n);
    return v;
  }
  // Replaces the constraint list of the element pass.
  void List(const std::vector<std::string> &rows) {
    chan_rewind(fr.run, CH_CONSTRAINTS);
    for (const std::string &r : rows) chan_write_line(fr.run, CH_CONSTRAINTS, r);
    // The step takes its number of rows from nmpc, so it must change with the list. Call this
    // after Transf and before Mpc.
    w.nmpc = static_cast<int>(rows.size());
  }
  // Takes the file number, not the channel, and needs the records on disk, so tests that use it
  // set the scratch budget to 0.
  long long Size(int file) { return static_cast<long long>(std::filesystem::file_size(frontal_file_name(fr.base, file))); }
};

// u_old = T u_new + t0 for element e rewritten over new_nodes: the equation
// rows (slave, degree, master, degree, coefficient, constant).
struct Row {
  // One equation: u(slave, sd) = c * u(master, md) + k.
  int slave, sd, master, md;
  double c, k;
};

// Builds T and t0 from the rows and compares T'KT and T'(f - K t0) with the records in files 6 and
// 7. Each old node, the slave included, must be in new_nodes, as must each master; a node that is
// not found gives index -1 into T. Nodes that only new_nodes has are allowed.
void ExpectTransformed(ConstraintPasses &cp, int e, const std::vector<int> &old_nodes,
                       const std::vector<int> &new_nodes, const std::vector<Row> &rows) {
  const int n = static_cast<int>(old_nodes.size()), m = static_cast<int>(new_nodes.size());
  const int nv = 2 * n, mv = 2 * m;
  auto old_var = [&](int node, int d) {
    // Variables run degree by degree: among four nodes, the third has variable 3 for degree 1 and
    // 7 for degree 2.
    for (int p = 0; p < n; ++p)
      if (old_nodes[p] == node) return p + 1 + n * (d - 1);
    return 0;
  };
  auto new_var = [&](int node, int d) {
    for (int j = 0; j < m; ++j)
      if (new_nodes[j] == node) return j + 1 + m * (d - 1);
    return 0;
  };
  Eigen::MatrixXd T = Eigen::MatrixXd::Zero(nv, mv);
  Eigen::VectorXd t0 = Eigen::VectorXd::Zero(nv);
  for (int p = 0; p < n; ++p)
    for (int d = 1; d <= 2; ++d) T(old_var(old_nodes[p], d) - 1, new_var(old_nodes[p], d) - 1) = 1.0;
  for (const Row &r : rows) {
    const int s = old_var(r.slave, r.sd) - 1;
    // The slave's own 1 is cleared before the master's coefficient goes in. For node 4 in element
    // 1, old variable 3 then depends on new variable 8, its second degree at the fourth position.
    T.row(s).setZero();
    T(s, new_var(r.master, r.md) - 1) = r.c;
    t0(s) = r.k;
  }
  const std::vector<double> packed = cp.Stiffness(e), load = cp.Load(e);
  Eigen::MatrixXd K(nv, nv);
  Eigen::VectorXd f(nv);
  for (int i = 1; i <= nv; ++i) {
    f(i - 1) = load[i - 1];
    // The packed file holds one triangle; ladst is used with i and j in either order, which fills
    // both halves of K.
    for (int j = 1; j <= nv; ++j) K(i - 1, j - 1) = packed[ladst(i, j) - 1];
  }
  const Eigen::MatrixXd Kn = T.transpose() * K * T;
  const Eigen::VectorXd fn = T.transpose() * (f - K * t0);
  const std::vector<double> k6 = cp.Read(CH_MPC2, e, mv * (mv + 1) / 2), f7 = cp.Read(CH_MPC3, e, mv);
  for (int j = 1; j <= mv; ++j) {
    EXPECT_NEAR(fn(j - 1), f7[j - 1], 1e-13) << j;
    for (int i = 1; i <= j; ++i) EXPECT_NEAR(Kn(i - 1, j - 1), k6[ladst(i, j) - 1], 1e-12) << i << "," << j;
  }
  // Nothing refers to the slave's new variable once its row of T is replaced, so its column of T
  // is empty. Its load and its whole row and column of stiffness must be exact zeros, not just
  // small.
  for (const Row &r : rows) {
    const int s = new_var(r.slave, r.sd);
    EXPECT_EQ(0.0, f7[s - 1]);
    for (int i = 1; i <= mv; ++i) EXPECT_EQ(0.0, k6[ladst(i, s) - 1]);
  }
}

const std::vector<FrontalFix> kColumnFixes = {{3, 1, 1, 0.25, -0.5}};

}  // namespace

// Three quads in a column (nodes 1-2 / 3-4 / 5-6 / 7-8); node 4 slides.
TEST(ConstraintStep, ElementsHoldingASlaveAreRewritten) {
  FrontalRun fr;
  const FrontalMesh mesh = GridQuads(1, 3);
  BuildFrontalRun(&fr, mesh, kColumnFixes, ORDER_INPUT, SyntheticElements(mesh, 5));
  fr.run->scratch_budget = 0;  // the test reads the record files
  AddSliding(fr.run, {{4, 0.3, 0.07}});
  ConstraintPasses cp(fr);
  ASSERT_EQ(0, cp.Transf()) << fr.Summary();
  ASSERT_EQ(1, cp.w.nmpc);
  ASSERT_EQ(0, cp.Mpc()) << fr.Summary();
  const solver_geometry_data &g = fr.run->geometry_data;
  // Elements 1 and 2 hold node 4 and are flagged -1; element 3 (5, 6, 8, 7) does not and stays 0.
  EXPECT_EQ((std::vector<int>{-1, -1, 0}), (std::vector<int>{cp.w.mpcflag(1), cp.w.mpcflag(2), cp.w.mpcflag(3)}));
  // Element 1 (1, 2, 4, 3): the plain nodes first, the slave digit 0.
  EXPECT_EQ((std::vector<int>{1, 4, 1, 1, 1, 2, 3, 4, 11, 11, 22, 1}), cp.Nodes(1));
  // Node 4 is its own master, degree 1 following degree 2. At phi = 0.3 the condition gives a
  // coefficient near -tan(0.3) = -0.309 and a constant near 0.07 / cos(0.3) = 0.073.
  const Row row = {4, 1, 4, 2, g.constrained_equation(1, 6), g.constrained_equation(1, 8)};
  ExpectTransformed(cp, 1, mesh.conn[0], {1, 2, 3, 4}, {row});
  // Element 2 (3, 4, 6, 5) carries node 3's prescribed values: file 8 has
  // them at node 3's new positions; element 1 wrote no record there.
  EXPECT_EQ(-1, cp.w.fixflag(2));
  EXPECT_EQ(0, cp.w.fixflag(1));
  // The slave moves behind the plain nodes, so 3, 4, 6, 5 becomes 3, 6, 5, 4. Code 22 marks node 3
  // with both degrees prescribed, 11 the free nodes.
  EXPECT_EQ((std::vector<int>{1, 4, 1, 1, 3, 6, 5, 4, 22, 11, 11, 1}), cp.Nodes(2));
  const std::vector<double> p8 = cp.Read(CH_MPC4, 2, 8);
  // Node 3 is first of four, so its values belong to variables 1 and 5.
  EXPECT_EQ((std::vector<double>{0.25, 0, 0, 0, -0.5, 0, 0, 0}), p8);
  // Writing only record 2 still makes the file two records long, 928 bytes, and nothing follows
  // for element 3.
  EXPECT_EQ(2 * 8 * ConstraintPasses::kVars, cp.Size(8));
}

TEST(ConstraintStep, ExternalMasterComesFirst) {
  FrontalRun fr;
  const FrontalMesh mesh = GridQuads(1, 3);
  BuildFrontalRun(&fr, mesh, kColumnFixes, ORDER_INPUT, SyntheticElements(mesh, 9));
  ConstraintPasses cp(fr);
  ASSERT_EQ(0, cp.Transf());
  fr.run->frontal.nnode = 4;  // as if the mesh had no larger element
  // The fields are slave node and degree, master count, master node and degree, the master's code,
  // coefficient and constant.
  cp.List({" 4 1 1 8 2 12 5.0000000000000000E-01 1.0000000000000001E-01"});
  ASSERT_EQ(0, cp.Mpc()) << fr.Summary();
  // Node 8 is not in element 1, so the record grows to five nodes and 14 integers, with the list's
  // code 12 first among the codes.
  EXPECT_EQ((std::vector<int>{1, 5, 1, 1, 8, 1, 2, 3, 4, 12, 11, 11, 22, 11}), cp.Nodes(1));
  ExpectTransformed(cp, 1, mesh.conn[0], {8, 1, 2, 3, 4}, {{4, 1, 8, 2, 0.5, 0.1}});
  // The largest node count has to follow the grown element, from 4 to 5.
  EXPECT_EQ(5, fr.run->frontal.nnode);
  EXPECT_EQ((std::vector<int>{-1, -1, 0}), (std::vector<int>{cp.w.mpcflag(1), cp.w.mpcflag(2), cp.w.mpcflag(3)}));
}

TEST(ConstraintStep, LimitAndListErrorsGive838) {
  struct Case {
    std::vector<std::string> rows;
    std::string line;
  };
  // A valid row for node 1, used to fill the list past its limit and to stand before a bad row, so
  // that the message has to name row 2.
  const std::string row = " 1 1 1 1 2 11 1.0E+00 0.0E+00";
  // The mesh has 8 nodes of two degrees, so nodes 0, 9 and 99 and degrees 0 and 3 are out of
  // range, and a master count of 2 is refused. In the second case each degree of node 4 is slave
  // in one row and master in the other.
  const std::vector<Case> cases = {
      {std::vector<std::string>(21, row), " ERROR IN PROMPC: THE DEFINITION OF C IS NOT LARGEENOUGH, STOP!\n"},
      {{" 4 1 1 4 2 11 1.0 0.0", " 4 2 1 4 1 11 1.0 0.0"},
       " ERROR IN PROMPC: THE MASTER VARIABLE CAN NOT BE FUND IN GROUP {U2},OR SLAVE VARIABLE USED AS MATERE, "
       "STOP!\n"},
      {{" 0 1 1 4 2 11 1.0 0.0"}, " ERROR IN PROMPC: CONSTRAINT LIST ROW 1 HAS NO VALID SLAVE NODE\n"},
      {{row, " 9 1 1 4 2 11 1.0 0.0"}, " ERROR IN PROMPC: CONSTRAINT LIST ROW 2 HAS NO VALID SLAVE NODE\n"},
      {{" 4 3 1 4 2 11 1.0 0.0"}, " ERROR IN PROMPC: CONSTRAINT LIST ROW 1 HAS NO VALID SLAVE DEGREE\n"},
      {{" 4 1 2 4 2 11 1.0 0.0"}, " ERROR IN PROMPC: CONSTRAINT LIST ROW 1 HAS NO VALID MASTER COUNT\n"},
      {{" 4 1 1 99 2 11 1.0 0.0"}, " ERROR IN PROMPC: CONSTRAINT LIST ROW 1 HAS NO VALID MASTER NODE\n"},
      {{" 4 1 1 4 0 11 1.0 0.0"}, " ERROR IN PROMPC: CONSTRAINT LIST ROW 1 HAS NO VALID MASTER DEGREE\n"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    FrontalRun fr;
    const FrontalMesh mesh = GridQuads(1, 3);
    BuildFrontalRun(&fr, mesh, kColumnFixes, ORDER_INPUT, SyntheticElements(mesh, 9));
    ConstraintPasses cp(fr);
    ASSERT_EQ(0, cp.Transf());
    cp.List(cases[i].rows);
    EXPECT_EQ(MPC_LIMIT, cp.Mpc());
    // The whole summary is compared, so one error must not be followed by further messages.
    EXPECT_EQ(cases[i].line, fr.Summary());
  }
}

TEST(ConstraintStep, TablesThatCannotBeMade) {
  for (int code : {9013, 800, 801}) {
    FrontalRun fr;
    const FrontalMesh mesh = GridQuads(1, 1);
    BuildFrontalRun(&fr, mesh, kColumnFixes, ORDER_INPUT, SyntheticElements(mesh, 9));
    fr.run->scratch_budget = 0;  // the test reads the record files
    ConstraintPasses cp(fr);
    ASSERT_EQ(0, cp.Transf());
    cp.List({" 4 1 1 4 2 11 1.0 0.0"});
    // Set only after Transf, so that the failure falls in the constraint step.
    fr.run->hooks.fail_allocation = code;
    EXPECT_EQ(code, cp.Mpc());
    EXPECT_EQ("\n ERROR IN ALLOCATION OF MEMORY IN SOLVER - MPC\n MERROR = " + std::to_string(code) + "\n\n",
              fr.Summary());
    // File 5 is still empty, so the step stopped before it wrote a node record.
    EXPECT_EQ(0, cp.Size(5));
  }
}

TEST(ConstraintStep, FlagsFollowTheFrontalOrder) {
  FrontalRun fr;
  const FrontalMesh mesh = GridQuads(1, 3);
  BuildFrontalRun(&fr, mesh, {}, ORDER_INPUT, SyntheticElements(mesh, 9));
  ConstraintPasses cp(fr);
  solver_geometry_data &g = fr.run->geometry_data;
  const int order[3] = {3, 1, 2};
  for (int e = 1; e <= 3; ++e) {
    // Place k takes the flag of element ipoint(k): fixflag 11, 12, 13 becomes 13, 11, 12. The
    // different tens would show a mix-up between the three tables.
    g.ipoint(e) = order[e - 1];
    cp.w.fixflag(e) = 10 + e;
    cp.w.loadflag(e) = 20 + e;
    cp.w.mpcflag(e) = 30 + e;
  }
  int status = 0;
  rew_flags(fr.run, &cp.w, &status);
  EXPECT_EQ(0, status);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(10 + order[k - 1], cp.w.fixflag(k));
    EXPECT_EQ(20 + order[k - 1], cp.w.loadflag(k));
    EXPECT_EQ(30 + order[k - 1], cp.w.mpcflag(k));
  }
  fr.run->hooks.fail_allocation = 9012;
  rew_flags(fr.run, &cp.w, &status);
  EXPECT_EQ(9012, status);
  // A second reordering would have put 12 here; 13 shows that a failed call leaves this flag as it
  // was.
  EXPECT_EQ(13, cp.w.fixflag(1));
  EXPECT_EQ("\n ERROR IN ALLOCATION OF MEMORY IN REW_FLAGS\n MERROR = 9012\n\n", fr.Summary());
}
