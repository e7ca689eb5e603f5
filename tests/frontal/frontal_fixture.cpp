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

int NodesOf(int type) { return ntype_to_nodes_number(type); }

void Provider(solver_run *run, int element, int *status, void *user) {
  ElementData *d = static_cast<ElementData *>(user);
  ++d->calls;
  const std::vector<double> &k = d->k[element - 1], &f = d->f[element - 1];
  const int nv = static_cast<int>(f.size());
  solver_array_fill(run->geometry_data.estif, 0.0);
  for (int i = 1; i <= nv; ++i) {
    run->boundary_conditions.rload(i, element) = f[i - 1];
    for (int j = 1; j <= nv; ++j) run->geometry_data.estif(i, j) = k[(i - 1) * nv + j - 1];
  }
  *status = 0;
}

int LargestFront(const FrontalMesh &m, const std::vector<int> &order) {
  std::vector<int> first(m.npoin + 1, 0), last(m.npoin + 1, 0);
  for (size_t k = 0; k < order.size(); ++k)
    for (int v : m.conn[order[k] - 1]) {
      if (!first[v]) first[v] = static_cast<int>(k) + 1;
      last[v] = static_cast<int>(k) + 1;
    }
  int front = 0, largest = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    for (int v : m.conn[order[k] - 1])
      if (first[v] == static_cast<int>(k) + 1) ++front;
    largest = std::max(largest, front);
    for (int v : m.conn[order[k] - 1])
      if (last[v] == static_cast<int>(k) + 1) --front;
  }
  return largest;
}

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

FrontalMesh GridQuads(int nx, int ny, int first) {
  FrontalMesh m;
  m.npoin = (nx + 1) * (ny + 1);
  auto id = [&](int i, int j) { return first + j * (nx + 1) + i; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      m.types.push_back(1);
      m.conn.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
    }
  return m;
}

FrontalMesh GridQuads9(int nx, int ny) {
  FrontalMesh m;
  const int w = 2 * nx + 1;
  m.npoin = w * (2 * ny + 1);
  auto id = [&](int i, int j) { return 1 + j * w + i; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int x = 2 * i, y = 2 * j;
      m.types.push_back(4);
      m.conn.push_back({id(x, y), id(x + 1, y), id(x + 2, y), id(x + 2, y + 1), id(x + 2, y + 2), id(x + 1, y + 2),
                        id(x, y + 2), id(x, y + 1), id(x + 1, y + 1)});
    }
  return m;
}

FrontalMesh GridTriangles(int nx, int ny) {
  FrontalMesh m;
  m.npoin = (nx + 1) * (ny + 1);
  auto id = [&](int i, int j) { return 1 + j * (nx + 1) + i; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      m.types.push_back(2);
      m.conn.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
      m.types.push_back(2);
      m.conn.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
    }
  return m;
}

FrontalMesh GridTriangles6(int nx, int ny) {
  FrontalMesh m;
  const int w = 2 * nx + 1;
  m.npoin = w * (2 * ny + 1);
  auto id = [&](int i, int j) { return 1 + j * w + i; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int x = 2 * i, y = 2 * j;
      m.types.push_back(5);
      m.conn.push_back({id(x, y), id(x + 1, y), id(x + 2, y), id(x + 2, y + 1), id(x + 2, y + 2), id(x + 1, y + 1)});
      m.types.push_back(5);
      m.conn.push_back({id(x, y), id(x + 1, y + 1), id(x + 2, y + 2), id(x + 1, y + 2), id(x, y + 2), id(x, y + 1)});
    }
  return m;
}

FrontalMesh Join(const FrontalMesh &a, const FrontalMesh &b) {
  FrontalMesh m = a;
  for (size_t e = 0; e < b.conn.size(); ++e) {
    m.types.push_back(b.types[e]);
    std::vector<int> c = b.conn[e];
    for (int &v : c) v += a.npoin;
    m.conn.push_back(c);
  }
  m.npoin = a.npoin + b.npoin;
  return m;
}

ElementData SyntheticElements(const FrontalMesh &m, unsigned seed) {
  ElementData d;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (size_t e = 0; e < m.conn.size(); ++e) {
    const int nv = 2 * NodesOf(m.types[e]);
    Eigen::MatrixXd g(nv, nv);
    for (int i = 0; i < nv; ++i)
      for (int j = 0; j < nv; ++j) g(i, j) = u(gen);
    Eigen::MatrixXd k = g.transpose() * g + 0.1 * Eigen::MatrixXd::Identity(nv, nv);
    std::vector<double> kv(nv * nv), fv(nv);
    for (int i = 0; i < nv; ++i) {
      fv[i] = u(gen);
      for (int j = 0; j < nv; ++j) kv[i * nv + j] = k(i, j);
    }
    d.k.push_back(kv);
    d.f.push_back(fv);
  }
  return d;
}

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
  solver_run *run = fr->run = create_solver_run();
  solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  const int nelem = static_cast<int>(m.conn.size());
  c.npoin = m.npoin;
  c.nelem = nelem;
  c.ntotv = 2 * m.npoin;
  c.nevab = 18;
  c.nstep = 1;
  c.nvfix = static_cast<int>(fixes.size());
  solver_create(run, 0, g.lnods, {9, nelem});
  solver_create(run, 0, g.lnods2, {nelem, 9});
  solver_create(run, 0, g.ntype, {nelem});
  solver_create(run, 0, g.number_of_nodes, {nelem});
  solver_create(run, 0, g.ipoint, {nelem});
  solver_create(run, 0, g.iffix, {c.ntotv});
  solver_create(run, 0, g.estif, {18, 18});
  solver_create(run, 0, g.eload2, {18, nelem});
  solver_create(run, 0, run->boundary_conditions.rload, {18, nelem});
  solver_create(run, 0, run->finite_elements.displacements_correction, {2, m.npoin});
  if (c.nvfix) {
    solver_create(run, 0, g.nofix, {c.nvfix});
    solver_create(run, 0, g.pres_disp, {5, c.nvfix});
    solver_create(run, 0, g.treac, {2, c.nvfix});
  }
  for (int e = 1; e <= nelem; ++e) {
    g.ntype(e) = m.types[e - 1];
    g.number_of_nodes(e) = static_cast<int>(m.conn[e - 1].size());
    for (size_t j = 0; j < m.conn[e - 1].size(); ++j) g.lnods(static_cast<int>(j) + 1, e) = m.conn[e - 1][j];
    g.ipoint(e) = e;
  }
  for (size_t i = 0; i < fixes.size(); ++i) {
    const FrontalFix &x = fixes[i];
    int k = static_cast<int>(i) + 1;
    g.nofix(k) = x.node;
    g.pres_disp(1, k) = x.ux;
    g.pres_disp(2, k) = x.uy;
    if (x.fx) g.iffix(2 * x.node - 1) = 1;
    if (x.fy) g.iffix(2 * x.node) = 1;
  }
  int status = 0;
  preproc_disp_bc_for_frt_solver(run, &status);
  if (order == ORDER_OPTIM1) {
    int in = 0, out = 0, rc = 0;
    optim1(run, &rc, &in, &out);
    if (rc || in < out)
      for (int e = 1; e <= nelem; ++e) g.ipoint(e) = e;
  } else if (order == ORDER_RANDOM) {
    std::vector<int> p(nelem);
    for (int e = 0; e < nelem; ++e) p[e] = e + 1;
    std::mt19937 gen(seed);
    std::shuffle(p.begin(), p.end(), gen);
    for (int e = 1; e <= nelem; ++e) g.ipoint(e) = p[e - 1];
  }
  std::vector<int> ord(nelem);
  for (int e = 1; e <= nelem; ++e) ord[e - 1] = g.ipoint(e);
  c.kfron = 2 * LargestFront(m, ord);
  run->hooks.element = Provider;
  run->hooks.element_user = &fr->elements;
  chan_open(run, SOLVER_SUMMARY, fr->dir.Path("summary.txt"), CHAN_UNKNOWN);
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
  for (int e = 1; e <= nelem; ++e)
    for (int j = 1; j <= 9; ++j) run->geometry_data.lnods2(e, j) = run->geometry_data.lnods(j, e);
}

DirectPasses::~DirectPasses() {
  for (int ch : {CH_STIFFNESS, CH_LOAD, CH_CONSTRAINTS, CH_PREFRONT}) chan_close(fr.run, ch, CHAN_DELETE);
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
