// The frontal solve against sparse LDL^T factorisations (CHOLMOD simplicial,
// Eigen SimplicialLDLT) of the same assembled systems: square grids and
// strips of 4- and 9-node quadrilaterals in the frontal element order, and
// the systems of the first frontal solve of a real solver run on the example
// pan (1.6e4 and 6.4e4 elements), captured element by element. The frontal
// solve runs one pivot at a time with every record on disk (mode 0) and as
// it runs by default (mode 1). Times are CPU seconds of the thread: the
// machine may be shared.
#include <benchmark/benchmark.h>
#include <suitesparse/cholmod.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontal.h"
#include "frontal_systems.h"
#include "pan_kmi.h"
#include "solver_ops.h"
#include "vell.h"

namespace {

enum Shape { SQUARE_QUADS, STRIP_QUADS, SQUARE_QUADS9, STRIP_QUADS9, PAN };

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

FrontalMesh MeshFor(int shape, int equations) {
  const double nodes = equations / 2.0;
  switch (shape) {
    case SQUARE_QUADS: {
      int side = static_cast<int>(std::lround(std::sqrt(nodes)));
      return GridQuads(side - 1, side - 1);
    }
    case STRIP_QUADS:
      return GridQuads(static_cast<int>(std::lround(nodes / 11.0)) - 1, 10);
    case SQUARE_QUADS9: {
      int cells = static_cast<int>(std::lround((std::sqrt(nodes) - 1.0) / 2.0));
      return GridQuads9(cells, cells);
    }
    default:
      return GridQuads9(static_cast<int>(std::lround((nodes / 11.0 - 1.0) / 2.0)), 5);
  }
}

struct System {
  FrontalMesh mesh;
  std::vector<FrontalFix> fixes;
  ElementData elements;
  FrontalOrder order = ORDER_OPTIM1;
  std::vector<double> reference;  // CHOLMOD's solution, once computed
  double capture_dist = -1.0;     // replay against the captured solve
};

// --- capture of a real solve ---

struct Capture {
  System *s;
  std::string base;
  std::vector<double> correction;  // of the real solve, by node of the run
  std::vector<int> node_of;        // system node (1-based) of each run node
  int status = 0;
};

void TapElement(solver_run *run, int k, void *user) {
  ElementData &d = static_cast<Capture *>(user)->s->elements;
  const int nv = 2 * ntype_to_nodes_number(run->geometry_data.ntype(k));
  std::vector<double> &kv = d.k[k - 1], &fv = d.f[k - 1];
  kv.assign(static_cast<size_t>(nv) * nv, 0.0);
  fv.assign(nv, 0.0);
  for (int i = 1; i <= nv; ++i) {
    fv[i - 1] = run->boundary_conditions.rload(i, k);
    for (int j = 1; j <= nv; ++j) kv[(i - 1) * nv + j - 1] = run->geometry_data.estif(i, j);
  }
}

// The mesh in elimination order with the nodes numbered by first use, and
// the restraints of the run on those nodes.
void TakeSystem(solver_run *run, Capture *c) {
  const solver_geometry_data &g = run->geometry_data;
  const int nelem = run->commons.nelem;
  System &s = *c->s;
  ElementData all = s.elements;
  s.elements = ElementData{};
  c->node_of.assign(run->commons.npoin + 1, 0);
  for (int k = 1; k <= nelem; ++k) {
    const int e = g.ipoint(k);
    if (g.ntype(e) == 0) continue;
    std::vector<int> conn;
    for (int j = 1; j <= ntype_to_nodes_number(g.ntype(e)); ++j) {
      int &n = c->node_of[g.lnods(j, e)];
      if (!n) n = ++s.mesh.npoin;
      conn.push_back(n);
    }
    s.mesh.types.push_back(g.ntype(e));
    s.mesh.conn.push_back(conn);
    s.elements.k.push_back(all.k[e - 1]);
    s.elements.f.push_back(all.f[e - 1]);
  }
  for (int k = 1; k <= run->commons.nvfix; ++k) {
    const int n = g.nofix(k), to = c->node_of[n];
    if (!to) continue;
    s.fixes.push_back({to, g.iffix(2 * n - 1) != 0, g.iffix(2 * n) != 0, g.pres_disp(1, k), g.pres_disp(2, k)});
  }
  s.order = ORDER_INPUT;
}

// The frontal step of the run: solved once with the element tap on, the
// system taken, the run stopped.
void CaptureFrontal(solver_run *run, int *status, void *user) {
  Capture *c = static_cast<Capture *>(user);
  c->s->elements.k.assign(run->commons.nelem, {});
  c->s->elements.f.assign(run->commons.nelem, {});
  run->provider.tap = TapElement;
  run->provider.tap_user = c;
  c->status = frontal_solve(run, 1, c->base, 16384, 0, 0);
  run->provider.tap = nullptr;
  chan_close(run, CH_PREFRONT, CHAN_DELETE);
  if (c->status == 0) {
    TakeSystem(run, c);
    c->correction.assign(2 * static_cast<size_t>(run->commons.npoin), 0.0);
    for (int n = 1; n <= run->commons.npoin; ++n)
      for (int d = 1; d <= 2; ++d) c->correction[2 * (n - 1) + d - 1] = run->finite_elements.displacements_correction(d, n);
  }
  *status = 1;
}

std::vector<double> FrontalSolution(const System &s, int group, long long budget, FrontalState *out,
                                    double *cpu, long long *records_peak, int *status);

std::unique_ptr<System> CapturePan(int elements) {
  auto s = std::make_unique<System>();
  const meshgen::Mesh mesh = ScaledPan(std::sqrt(elements / 4096.0));
  char dir_template[] = "/tmp/qen_bench_captureXXXXXX";
  const std::string dir = std::string(mkdtemp(dir_template)) + "/";
  const std::string kmi = dir + "pan.kmi", kmo = dir + "pan.kmo";
  WriteKmi(kmi, PanKmi(mesh, 3));
  Capture c{s.get(), dir + "zz_capture_", {}, {}, 0};
  solver_hooks hooks{};
  hooks.frontal = CaptureFrontal;
  hooks.user = &c;
  const vell_call call = {kmi.c_str(), kmo.c_str(), dir.c_str(), 16384, "bench", "pan", 0, "",
                          nullptr,     nullptr,     nullptr,     0};
  vell3d_bridge(&call, &hooks);
  for (const char *name : {"pan.kmi", "pan.kmo", "pan.sum"}) std::remove((dir + name).c_str());
  rmdir(dir.c_str());
  if (c.status != 0 || s->mesh.conn.empty()) return nullptr;
  // The replay must solve the captured system, not a neighbour of it.
  FrontalState fs{};
  double cpu = 0.0;
  long long peak = 0;
  int status = 0;
  const std::vector<double> u = FrontalSolution(*s, FRONTAL_GROUP, SOLVER_SCRATCH_BUDGET, &fs, &cpu, &peak, &status);
  if (status != 0) return nullptr;
  double scale = 0.0, diff = 0.0;
  for (size_t n = 1; n < c.node_of.size(); ++n) {
    if (!c.node_of[n]) continue;
    for (int d = 0; d < 2; ++d) {
      const double r = c.correction[2 * (n - 1) + d];
      scale = std::max(scale, std::fabs(r));
      diff = std::max(diff, std::fabs(u[2 * (c.node_of[n] - 1) + d] - r));
    }
  }
  s->capture_dist = scale > 0.0 ? diff / scale : diff;
  return s;
}

// Systems are built once per process: the pans take a solver run each.
System *SystemFor(int shape, int size) {
  static std::map<std::pair<int, int>, std::unique_ptr<System>> cache;
  std::unique_ptr<System> &s = cache[{shape, size}];
  if (!s) {
    if (shape == PAN) {
      s = CapturePan(size);
    } else {
      s = std::make_unique<System>();
      s->mesh = MeshFor(shape, size);
      s->fixes = {{1, 1, 1, 0.0, 0.0}, {2, 0, 1, 0.0, 0.5}};
      s->elements = SyntheticElements(s->mesh, 17);
    }
  }
  return s.get();
}

// --- the assembled system K_ff u_f = f_f - K_fp u_p (node-interleaved) ---

struct Assembled {
  int n = 0, nf = 0;
  std::vector<char> fixed;
  std::vector<double> up, b;
  std::vector<int> index, ti, tj;  // upper triangle, free numbering
  std::vector<double> tx;
};

Assembled Assemble(const System &s) {
  Assembled a;
  const FrontalMesh &m = s.mesh;
  a.n = 2 * m.npoin;
  a.fixed.assign(a.n, 0);
  a.up.assign(a.n, 0.0);
  for (const FrontalFix &x : s.fixes) {
    if (x.fx) a.fixed[2 * (x.node - 1)] = 1, a.up[2 * (x.node - 1)] = x.ux;
    if (x.fy) a.fixed[2 * x.node - 1] = 1, a.up[2 * x.node - 1] = x.uy;
  }
  a.index.assign(a.n, -1);
  for (int i = 0; i < a.n; ++i)
    if (!a.fixed[i]) a.index[i] = a.nf++;
  a.b.assign(a.nf, 0.0);
  for (size_t e = 0; e < m.conn.size(); ++e) {
    const std::vector<int> &cn = m.conn[e];
    const int nv = 2 * static_cast<int>(cn.size());
    for (int i = 0; i < nv; ++i) {
      const int gi = 2 * (cn[i / 2] - 1) + i % 2;
      if (a.fixed[gi]) continue;
      a.b[a.index[gi]] += s.elements.f[e][i];
      for (int j = 0; j < nv; ++j) {
        const int gj = 2 * (cn[j / 2] - 1) + j % 2;
        const double k = s.elements.k[e][i * nv + j];
        if (a.fixed[gj]) {
          a.b[a.index[gi]] -= k * a.up[gj];
        } else if (a.index[gi] <= a.index[gj]) {
          a.ti.push_back(a.index[gi]);
          a.tj.push_back(a.index[gj]);
          a.tx.push_back(k);
        }
      }
    }
  }
  return a;
}

std::vector<double> Expand(const Assembled &a, const double *x) {
  std::vector<double> u = a.up;
  for (int i = 0; i < a.n; ++i)
    if (!a.fixed[i]) u[i] = x[a.index[i]];
  return u;
}

std::vector<double> CholmodSolve(const Assembled &a, double *cpu, long long *peak_bytes) {
  cholmod_common c;
  cholmod_start(&c);
  c.supernodal = CHOLMOD_SIMPLICIAL;
  const size_t nnz = a.tx.size();
  cholmod_triplet *t = cholmod_allocate_triplet(a.nf, a.nf, nnz, 1, CHOLMOD_REAL, &c);
  std::copy(a.ti.begin(), a.ti.end(), static_cast<int *>(t->i));
  std::copy(a.tj.begin(), a.tj.end(), static_cast<int *>(t->j));
  std::copy(a.tx.begin(), a.tx.end(), static_cast<double *>(t->x));
  t->nnz = nnz;
  const double t0 = CpuSeconds();
  cholmod_sparse *A = cholmod_triplet_to_sparse(t, t->nnz, &c);
  cholmod_free_triplet(&t, &c);
  cholmod_dense *B = cholmod_allocate_dense(a.nf, 1, a.nf, CHOLMOD_REAL, &c);
  std::copy(a.b.begin(), a.b.end(), static_cast<double *>(B->x));
  cholmod_factor *L = cholmod_analyze(A, &c);
  cholmod_factorize(A, L, &c);
  cholmod_dense *X = cholmod_solve(CHOLMOD_A, L, B, &c);
  *cpu = CpuSeconds() - t0;
  std::vector<double> u = Expand(a, static_cast<double *>(X->x));
  *peak_bytes = static_cast<long long>(c.memory_usage);
  cholmod_free_dense(&X, &c);
  cholmod_free_dense(&B, &c);
  cholmod_free_factor(&L, &c);
  cholmod_free_sparse(&A, &c);
  cholmod_finish(&c);
  return u;
}

std::vector<double> EigenSolve(const Assembled &a, double *cpu, long long *factor_bytes) {
  std::vector<Eigen::Triplet<double>> t;
  t.reserve(a.tx.size());
  for (size_t i = 0; i < a.tx.size(); ++i) t.emplace_back(a.ti[i], a.tj[i], a.tx[i]);
  const double t0 = CpuSeconds();
  Eigen::SparseMatrix<double> A(a.nf, a.nf);
  A.setFromTriplets(t.begin(), t.end());
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Upper> ldlt(A);
  Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(a.b.data(), a.nf);
  Eigen::VectorXd x = ldlt.solve(b);
  *cpu = CpuSeconds() - t0;
  const long long lnz = ldlt.matrixL().nestedExpression().nonZeros();
  *factor_bytes = lnz * 12 + static_cast<long long>(A.nonZeros()) * 12;
  return Expand(a, x.data());
}

// --- the frontal solve ---

// Scratch bytes of a solve: the equation stream and the element files.
double ScratchEstimate(const solver_run *run) {
  const double neq = 2.0 * run->commons.npoin;
  return 8.0 * neq * (run->commons.kfron + 2) + 1536.0 * run->commons.nelem;
}

bool DiskHasRoom(const std::string &dir, double bytes) {
  struct statvfs sv;
  if (statvfs(dir.c_str(), &sv) != 0) return true;
  return static_cast<double>(sv.f_bavail) * sv.f_frsize > 1.2 * bytes;
}

std::vector<double> FrontalSolution(const System &s, int group, long long budget, FrontalState *out,
                                    double *cpu, long long *records_peak, int *status) {
  ElementData elements = s.elements;
  solver_run *run = BuildFrontalSystem(s.mesh, s.fixes, s.order, &elements);
  run->frontal.group = group;
  run->scratch_budget = budget;
  const std::string dir = "/tmp";
  const std::string base = dir + "/qen_bench_frontal_" + std::to_string(getpid()) + "_";
  std::vector<double> u;
  *status = -1;
  if (budget < ScratchEstimate(run) && !DiskHasRoom(dir, ScratchEstimate(run))) {
    destroy_solver_run(run);
    return u;
  }
  const double t0 = CpuSeconds();
  *status = frontal_solve(run, 1, base, 16384, 0, 0);
  *cpu = CpuSeconds() - t0;
  *out = run->frontal;
  *records_peak = run->scratch_peak;
  for (int n = 1; n <= run->commons.npoin; ++n)
    for (int d = 1; d <= 2; ++d) u.push_back(run->finite_elements.displacements_correction(d, n));
  destroy_solver_run(run);
  return u;
}

double RelativeDistance(const std::vector<double> &u, const std::vector<double> &ref) {
  double scale = 0.0, diff = 0.0;
  for (size_t i = 0; i < ref.size() && i < u.size(); ++i) {
    scale = std::max(scale, std::fabs(ref[i]));
    diff = std::max(diff, std::fabs(u[i] - ref[i]));
  }
  return scale > 0.0 ? diff / scale : diff;
}

const std::vector<double> &Reference(System *s) {
  if (s->reference.empty()) {
    double cpu = 0.0;
    long long peak = 0;
    s->reference = CholmodSolve(Assemble(*s), &cpu, &peak);
  }
  return s->reference;
}

void SetSize(benchmark::State &state, const System &s) {
  state.counters["equations"] = 2.0 * s.mesh.npoin;
  state.counters["elements"] = static_cast<double>(s.mesh.conn.size());
}

void BM_Frontal(benchmark::State &state) {
  System *s = SystemFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!s) {
    state.SkipWithError("the pan solve could not be captured");
    return;
  }
  const bool before = state.range(2) == 0;
  FrontalState fs{};
  double cpu = 0.0;
  long long records = 0;
  int status = 0;
  std::vector<double> u;
  for (auto _ : state)
    u = FrontalSolution(*s, before ? 1 : FRONTAL_GROUP, before ? 0 : SOLVER_SCRATCH_BUDGET, &fs, &cpu, &records,
                        &status);
  if (status != 0) {
    state.SkipWithError(status < 0 ? "skipped: not enough free disk for the scratch files"
                                   : ("frontal status " + std::to_string(status)).c_str());
    return;
  }
  SetSize(state, *s);
  state.counters["cpu_s"] = cpu;
  state.counters["front"] = fs.maxpa;
  state.counters["update_GFLOPs"] = fs.update_seconds > 0.0 ? fs.update_flops / fs.update_seconds * 1e-9 : 0.0;
  state.counters["update_cpu_s"] = fs.update_seconds;
  state.counters["peak_MB"] = (fs.peak_bytes + records) / 1048576.0;
  state.counters["file10_MB"] = fs.bytes_file10 / 1048576.0;
  state.counters["file11_MB"] = fs.bytes_file11 / 1048576.0;
  state.counters["rel_dist"] = RelativeDistance(u, Reference(s));
  if (s->capture_dist >= 0.0) state.counters["capture_dist"] = s->capture_dist;
}

void BM_Cholmod(benchmark::State &state) {
  System *s = SystemFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!s) {
    state.SkipWithError("the pan solve could not be captured");
    return;
  }
  const Assembled a = Assemble(*s);
  long long peak = 0;
  double cpu = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(CholmodSolve(a, &cpu, &peak));
  SetSize(state, *s);
  state.counters["cpu_s"] = cpu;
  state.counters["peak_MB"] = peak / 1048576.0;
}

void BM_EigenLDLT(benchmark::State &state) {
  System *s = SystemFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!s) {
    state.SkipWithError("the pan solve could not be captured");
    return;
  }
  const Assembled a = Assemble(*s);
  long long bytes = 0;
  double cpu = 0.0;
  std::vector<double> u;
  for (auto _ : state) u = EigenSolve(a, &cpu, &bytes);
  SetSize(state, *s);
  state.counters["cpu_s"] = cpu;
  state.counters["factor_MB"] = bytes / 1048576.0;
  state.counters["rel_dist"] = RelativeDistance(u, Reference(s));
}

// Synthetic systems by equations, pans by elements.
template <bool Modes>
void Sizes(benchmark::internal::Benchmark *b) {
  for (int mode = 0; mode <= (Modes ? 1 : 0); ++mode) {
    for (int shape : {STRIP_QUADS, SQUARE_QUADS, STRIP_QUADS9, SQUARE_QUADS9})
      for (int equations : {10000, 50000, 200000}) b->Args({shape, equations, mode});
    for (int elements : {16384, 65536}) b->Args({PAN, elements, mode});
  }
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Frontal)->Apply(Sizes<true>);
BENCHMARK(BM_Cholmod)->Apply(Sizes<false>);
BENCHMARK(BM_EigenLDLT)->Apply(Sizes<false>);
