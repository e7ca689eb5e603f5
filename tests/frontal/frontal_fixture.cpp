#include "frontal_fixture.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <random>

#include "frontal.h"
#include "solver_ops.h"

namespace {

// Assembled K and f, node-interleaved dofs.
void Assemble(const FrontalMesh &m, const ElementData &d, Eigen::SparseMatrix<double> *K, Eigen::VectorXd *f) {
  const int n = 2 * m.npoin;
  std::vector<Eigen::Triplet<double>> t;
  *f = Eigen::VectorXd::Zero(n);
  for (size_t e = 0; e < m.conn.size(); ++e) {
    const std::vector<int> &c = m.conn[e];
    const int nv = 2 * static_cast<int>(c.size());
    for (int i = 0; i < nv; ++i) {
      int gi = 2 * (c[i / 2] - 1) + i % 2;
      (*f)(gi) += d.f[e][i];
      for (int j = 0; j < nv; ++j) t.emplace_back(gi, 2 * (c[j / 2] - 1) + j % 2, d.k[e][i * nv + j]);
    }
  }
  K->resize(n, n);
  K->setFromTriplets(t.begin(), t.end());
}

std::vector<double> PrescribedValues(const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                                     std::vector<char> *fixed) {
  std::vector<double> u(2 * m.npoin, 0.0);
  fixed->assign(2 * m.npoin, 0);
  for (const FrontalFix &x : fixes) {
    int b = 2 * (x.node - 1);
    if (x.fx) {
      (*fixed)[b] = 1;
      u[b] += x.ux;
    }
    if (x.fy) {
      (*fixed)[b + 1] = 1;
      u[b + 1] += x.uy;
    }
  }
  return u;
}

}  // namespace

FrontalRun::~FrontalRun() { destroy_solver_run(run); }

int FrontalRun::Solve(int istep, int lbuf, int record_length_flag) {
  run->commons.istep = istep;
  return frontal_solve(run, istep, base, 16384, record_length_flag, lbuf);
}

std::string FrontalRun::Summary() const {
  std::FILE *fp = run->file_io_numbers.channels[SOLVER_SUMMARY].fp;
  if (fp) std::fflush(fp);
  return dir.Read("summary.txt");
}

std::vector<double> FrontalRun::Correction() const {
  std::vector<double> u;
  for (int n = 1; n <= run->commons.npoin; ++n)
    for (int d = 1; d <= 2; ++d) u.push_back(run->finite_elements.displacements_correction(d, n));
  return u;
}

void BuildFrontalRun(FrontalRun *fr, const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                     FrontalOrder order, const ElementData &elements, unsigned seed) {
  fr->elements = elements;
  fr->base = fr->dir.Path("zz_test_");
  fr->run = BuildFrontalSystem(m, fixes, order, &fr->elements, seed);
  chan_open(fr->run, SOLVER_SUMMARY, fr->dir.Path("summary.txt"), CHAN_UNKNOWN);
}

std::vector<double> ReferenceSolve(const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                                   const ElementData &elements) {
  Eigen::SparseMatrix<double> K;
  Eigen::VectorXd f;
  Assemble(m, elements, &K, &f);
  std::vector<char> fixed;
  std::vector<double> u = PrescribedValues(m, fixes, &fixed);
  const int n = 2 * m.npoin;
  std::vector<int> index(n, -1), free_dofs;
  for (int i = 0; i < n; ++i)
    if (!fixed[i]) {
      index[i] = static_cast<int>(free_dofs.size());
      free_dofs.push_back(i);
    }
  const int nf = static_cast<int>(free_dofs.size());
  Eigen::VectorXd up = Eigen::Map<Eigen::VectorXd>(u.data(), n);
  Eigen::VectorXd rhs = f - K * up;
  std::vector<Eigen::Triplet<double>> t;
  for (int col = 0; col < K.outerSize(); ++col)
    for (Eigen::SparseMatrix<double>::InnerIterator it(K, col); it; ++it)
      if (index[it.row()] >= 0 && index[it.col()] >= 0) t.emplace_back(index[it.row()], index[it.col()], it.value());
  Eigen::SparseMatrix<double> Kff(nf, nf);
  Kff.setFromTriplets(t.begin(), t.end());
  Eigen::VectorXd bf(nf);
  for (int i = 0; i < nf; ++i) bf(i) = rhs(free_dofs[i]);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(Kff);
  Eigen::VectorXd x = ldlt.solve(bf);
  for (int i = 0; i < nf; ++i) u[free_dofs[i]] = x(i);
  // Nodes in no element take no part: their value is 0.
  std::vector<char> used(m.npoin + 1, 0);
  for (const auto &c : m.conn)
    for (int v : c) used[v] = 1;
  for (int v = 1; v <= m.npoin; ++v)
    if (!used[v]) u[2 * (v - 1)] = u[2 * (v - 1) + 1] = 0.0;
  return u;
}

double RelativeError(const std::vector<double> &a, const std::vector<double> &ref) {
  double scale = 0.0, diff = 0.0;
  for (size_t i = 0; i < ref.size(); ++i) {
    scale = std::max(scale, std::fabs(ref[i]));
    diff = std::max(diff, std::fabs(a[i] - ref[i]));
  }
  return scale > 0.0 ? diff / scale : diff;
}

std::vector<double> DensePivots(const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                                const ElementData &elements, const std::vector<int> &order) {
  Eigen::SparseMatrix<double> K;
  Eigen::VectorXd f;
  Assemble(m, elements, &K, &f);
  std::vector<char> fixed;
  PrescribedValues(m, fixes, &fixed);
  std::vector<int> dofs;
  for (int i : order)
    if (!fixed[i]) dofs.push_back(i);
  const int n = static_cast<int>(dofs.size());
  Eigen::MatrixXd A(n, n);
  Eigen::MatrixXd Kd = Eigen::MatrixXd(K);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) A(i, j) = Kd(dofs[i], dofs[j]);
  std::vector<double> pivots;
  for (int k = 0; k < n; ++k) {
    pivots.push_back(A(k, k));
    for (int i = k + 1; i < n; ++i) {
      double l = A(i, k) / A(k, k);
      for (int j = k + 1; j < n; ++j) A(i, j) -= l * A(k, j);
    }
  }
  return pivots;
}

DirectPasses::DirectPasses(FrontalRun &f) : fr(f) {
  solver_run *run = fr.run;
  const int nelem = run->commons.nelem;
  frontal_set_state(run);
  frontal_create(run, 0, w.ncode, {nelem, 9});
  frontal_create(run, 0, w.fixflag, {nelem});
  frontal_create(run, 0, w.loadflag, {nelem});
  frontal_create(run, 0, w.mpcflag, {nelem});
  w.nmpc = run->geometry_data.number_of_mpc_points;
  chan_open_direct(run, CH_STIFFNESS, frontal_file_name(fr.base, 2), 8 * 171, 0);
  chan_open_direct(run, CH_LOAD, frontal_file_name(fr.base, 3), 8 * 18, 0);
  chan_open(run, CH_CONSTRAINTS, frontal_file_name(fr.base, 4), CHAN_UNKNOWN);
  chan_open_direct(run, CH_PREFRONT, frontal_file_name(fr.base, 9), 4 * 18 + 8, 0);
  chan_open_direct(run, CH_EQUATIONS, frontal_file_name(fr.base, 10), 4096, 0);
  chan_open_direct(run, CH_PARTITIONS, frontal_file_name(fr.base, 11), 4096, 0);
  chan_open_direct(run, CH_RESULTS, frontal_file_name(fr.base, 12), 8 * 18, 0);
  for (int e = 1; e <= nelem; ++e)
    for (int j = 1; j <= 9; ++j) run->geometry_data.lnods2(e, j) = run->geometry_data.lnods(j, e);
}

DirectPasses::~DirectPasses() {
  for (int ch : {CH_STIFFNESS, CH_LOAD, CH_CONSTRAINTS, CH_PREFRONT, CH_EQUATIONS, CH_PARTITIONS, CH_RESULTS})
    chan_close(fr.run, ch, CHAN_DELETE);
  frontal_release(fr.run, w.ncode);
  frontal_release(fr.run, w.fixflag);
  frontal_release(fr.run, w.loadflag);
  frontal_release(fr.run, w.mpcflag);
}

int DirectPasses::Transf() { return transf(fr.run, &w); }

int DirectPasses::Prefr(int kfron, long long list_length) {
  solver_run *run = fr.run;
  return prefr(run, &w, kfron ? kfron : run->commons.kfron,
               list_length ? list_length : 10LL * run->commons.nelem);
}

int DirectPasses::UpToResol(int lbuf) {
  if (int rc = Transf()) return rc;
  if (int rc = Prefr()) return rc;
  return sfront(fr.run, &w, fr.run->commons.kfron, lbuf);
}

int DirectPasses::Resol(int lbuf) { return resol(fr.run, &w, fr.run->commons.kfron, lbuf); }

std::vector<int> DirectPasses::Prefront(int element) {
  std::vector<int> rec(20, 0);
  lsda(fr.run, CH_PREFRONT, element, rec.data(), 20);
  rec.resize(static_cast<size_t>(rec[1]) + 2);
  return rec;
}

std::vector<double> DirectPasses::Stiffness(int element) {
  std::vector<double> v(171, 0.0);
  xlsda(fr.run, CH_STIFFNESS, element, v.data(), 171);
  return v;
}

std::vector<double> DirectPasses::Load(int element) {
  std::vector<double> v(18, 0.0);
  xlsda(fr.run, CH_LOAD, element, v.data(), 18);
  return v;
}
