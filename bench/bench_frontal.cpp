// The frontal solve against sparse factorisations (CHOLMOD simplicial LDL^T
// and supernodal LL^T, Eigen SimplicialLDLT) of the same assembled systems:
// square grids and strips of 4- and 9-node quadrilaterals in the frontal
// element order, and the systems of the first frontal solve of a real solver
// run on the example pan (1.6e4 and 6.4e4 elements), captured element by
// element. BM_Frontal takes the pivot group and the scratch budget (MB) as
// arguments; BM_Ratios runs the frontal solve as it runs by default and both
// CHOLMOD factorisations back to back on one system, in alternating rounds,
// and gives the ratios of their best times. Times are CPU seconds of the
// thread (the machine may be shared) and wall seconds; CHOLMOD runs on one
// thread (bench_main.cpp).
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

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU and wall seconds of one solve.
struct Timing {
  double cpu = 0.0, wall = 0.0;
};

struct Stopwatch {
  double cpu0 = Seconds(CLOCK_THREAD_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
  Timing Read() const {
    return {Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0, Seconds(CLOCK_MONOTONIC) - wall0};
  }
};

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

std::vector<double> FrontalSolution(const System &s, int group, long long budget, bool timed, FrontalState *out,
                                    Timing *time, long long *records_peak, int *status);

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
  Timing time;
  long long peak = 0;
  int status = 0;
  const std::vector<double> u = FrontalSolution(*s, FRONTAL_GROUP, SOLVER_SCRATCH_BUDGET, false, &fs, &time, &peak, &status);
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

// CHOLMOD's simplicial LDL^T or supernodal LL^T; the ordering is its own
// default for both.
std::vector<double> CholmodSolve(const Assembled &a, bool supernodal, Timing *time, long long *peak_bytes) {
  cholmod_common c;
  cholmod_start(&c);
  c.supernodal = supernodal ? CHOLMOD_SUPERNODAL : CHOLMOD_SIMPLICIAL;
  const size_t nnz = a.tx.size();
  cholmod_triplet *t = cholmod_allocate_triplet(a.nf, a.nf, nnz, 1, CHOLMOD_REAL, &c);
  std::copy(a.ti.begin(), a.ti.end(), static_cast<int *>(t->i));
  std::copy(a.tj.begin(), a.tj.end(), static_cast<int *>(t->j));
  std::copy(a.tx.begin(), a.tx.end(), static_cast<double *>(t->x));
  t->nnz = nnz;
  const Stopwatch watch;
  cholmod_sparse *A = cholmod_triplet_to_sparse(t, t->nnz, &c);
  cholmod_free_triplet(&t, &c);
  cholmod_dense *B = cholmod_allocate_dense(a.nf, 1, a.nf, CHOLMOD_REAL, &c);
  std::copy(a.b.begin(), a.b.end(), static_cast<double *>(B->x));
  cholmod_factor *L = cholmod_analyze(A, &c);
  cholmod_factorize(A, L, &c);
  cholmod_dense *X = cholmod_solve(CHOLMOD_A, L, B, &c);
  *time = watch.Read();
  std::vector<double> u = X ? Expand(a, static_cast<double *>(X->x)) : std::vector<double>();
  *peak_bytes = static_cast<long long>(c.memory_usage);
  cholmod_free_dense(&X, &c);
  cholmod_free_dense(&B, &c);
  cholmod_free_factor(&L, &c);
  cholmod_free_sparse(&A, &c);
  cholmod_finish(&c);
  return u;
}

std::vector<double> EigenSolve(const Assembled &a, Timing *time, long long *factor_bytes) {
  std::vector<Eigen::Triplet<double>> t;
  t.reserve(a.tx.size());
  for (size_t i = 0; i < a.tx.size(); ++i) t.emplace_back(a.ti[i], a.tj[i], a.tx[i]);
  const Stopwatch watch;
  Eigen::SparseMatrix<double> A(a.nf, a.nf);
  A.setFromTriplets(t.begin(), t.end());
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Upper> ldlt(A);
  Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(a.b.data(), a.nf);
  Eigen::VectorXd x = ldlt.solve(b);
  *time = watch.Read();
  const long long lnz = ldlt.matrixL().nestedExpression().nonZeros();
  *factor_bytes = lnz * 12 + static_cast<long long>(A.nonZeros()) * 12;
  return Expand(a, x.data());
}

// --- the frontal solve ---

// Scratch bytes of a solve: the equation stream, which stays in its file,
// and the element files.
double ScratchEstimate(const solver_run *run) {
  const double neq = 2.0 * run->commons.npoin;
  return 8.0 * neq * (run->commons.kfron + 2) + 1736.0 * run->commons.nelem;
}

bool DiskHasRoom(const std::string &dir, double bytes) {
  struct statvfs sv;
  if (statvfs(dir.c_str(), &sv) != 0) return true;
  return static_cast<double>(sv.f_bavail) * sv.f_frsize > 1.2 * bytes;
}

// Timed: the thread clock read around every group's update, for the update
// rate; a normal run does not read it.
std::vector<double> FrontalSolution(const System &s, int group, long long budget, bool timed, FrontalState *out,
                                    Timing *time, long long *records_peak, int *status) {
  ElementData elements = s.elements;
  solver_run *run = BuildFrontalSystem(s.mesh, s.fixes, s.order, &elements);
  run->frontal.group = group;
  run->frontal.time_updates = timed ? 1 : 0;
  run->scratch_budget = budget;
  const std::string dir = "/tmp";
  const std::string base = dir + "/qen_bench_frontal_" + std::to_string(getpid()) + "_";
  std::vector<double> u;
  *status = -1;
  if (!DiskHasRoom(dir, ScratchEstimate(run))) {
    destroy_solver_run(run);
    return u;
  }
  const Stopwatch watch;
  *status = frontal_solve(run, 1, base, 16384, 0, 0);
  *time = watch.Read();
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
    Timing time;
    long long peak = 0;
    s->reference = CholmodSolve(Assemble(*s), false, &time, &peak);
  }
  return s->reference;
}

void SetSize(benchmark::State &state, const System &s) {
  state.counters["equations"] = 2.0 * s.mesh.npoin;
  state.counters["elements"] = static_cast<double>(s.mesh.conn.size());
}

System *SystemOf(benchmark::State &state) {
  System *s = SystemFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!s) state.SkipWithError("the pan solve could not be captured");
  return s;
}

// False (the run skipped) when the frontal solve failed; else the size of
// the system goes to the counters.
bool Solved(benchmark::State &state, const System &s, int status) {
  if (status != 0) {
    state.SkipWithError(status < 0 ? "skipped: not enough free disk for the scratch files"
                                   : "the frontal solve failed");
    return false;
  }
  SetSize(state, s);
  return true;
}

// Arguments: shape, size, pivot group, scratch budget in MB.
void BM_Frontal(benchmark::State &state) {
  System *s = SystemOf(state);
  if (!s) return;
  const int group = static_cast<int>(state.range(2));
  const long long budget = state.range(3) << 20;
  FrontalState fs{};
  Timing time;
  long long records = 0;
  int status = 0;
  std::vector<double> u;
  for (auto _ : state) u = FrontalSolution(*s, group, budget, true, &fs, &time, &records, &status);
  if (!Solved(state, *s, status)) return;
  state.counters["cpu_s"] = time.cpu;
  state.counters["wall_s"] = time.wall;
  state.counters["front"] = fs.maxpa;
  state.counters["update_GFLOPs"] = fs.update_seconds > 0.0 ? fs.update_flops / fs.update_seconds * 1e-9 : 0.0;
  state.counters["update_cpu_s"] = fs.update_seconds;
  state.counters["peak_MB"] = (fs.peak_bytes + records) / 1048576.0;
  state.counters["file10_MB"] = fs.bytes_file10 / 1048576.0;
  state.counters["file11_MB"] = fs.bytes_file11 / 1048576.0;
  state.counters["rel_dist"] = RelativeDistance(u, Reference(s));
  if (s->capture_dist >= 0.0) state.counters["capture_dist"] = s->capture_dist;
}

// Arguments: shape, size, supernodal (0 or 1).
void BM_Cholmod(benchmark::State &state) {
  System *s = SystemOf(state);
  if (!s) return;
  const Assembled a = Assemble(*s);
  long long peak = 0;
  Timing time;
  std::vector<double> u;
  for (auto _ : state) u = CholmodSolve(a, state.range(2) != 0, &time, &peak);
  SetSize(state, *s);
  state.counters["cpu_s"] = time.cpu;
  state.counters["wall_s"] = time.wall;
  state.counters["peak_MB"] = peak / 1048576.0;
  state.counters["rel_dist"] = RelativeDistance(u, Reference(s));
}

void BM_EigenLDLT(benchmark::State &state) {
  System *s = SystemOf(state);
  if (!s) return;
  const Assembled a = Assemble(*s);
  long long bytes = 0;
  Timing time;
  std::vector<double> u;
  for (auto _ : state) u = EigenSolve(a, &time, &bytes);
  SetSize(state, *s);
  state.counters["cpu_s"] = time.cpu;
  state.counters["wall_s"] = time.wall;
  state.counters["factor_MB"] = bytes / 1048576.0;
  state.counters["rel_dist"] = RelativeDistance(u, Reference(s));
}

void Best(Timing *best, const Timing &t) {
  best->cpu = best->cpu > 0.0 ? std::min(best->cpu, t.cpu) : t.cpu;
  best->wall = best->wall > 0.0 ? std::min(best->wall, t.wall) : t.wall;
}

// The three solvers back to back on one system, in rounds: the frontal solve
// with the run's default group and budget, CHOLMOD simplicial, CHOLMOD
// supernodal. Load from other programs falls on all three alike; the best of
// the rounds is compared. Arguments: shape, size, rounds.
void BM_Ratios(benchmark::State &state) {
  System *s = SystemOf(state);
  if (!s) return;
  const Assembled a = Assemble(*s);
  Timing frontal, simplicial, supernodal;
  double frontal_dist = 0.0;
  int status = 0;
  for (auto _ : state)
    for (int round = 0; round < state.range(2) && status == 0; ++round) {
      FrontalState fs{};
      Timing t;
      long long records = 0;
      const std::vector<double> u = FrontalSolution(*s, FRONTAL_GROUP, SOLVER_SCRATCH_BUDGET, false, &fs, &t,
                                                    &records, &status);
      Best(&frontal, t);
      long long peak = 0;
      const std::vector<double> ref = CholmodSolve(a, false, &t, &peak);
      Best(&simplicial, t);
      frontal_dist = std::max(frontal_dist, RelativeDistance(u, ref));
      benchmark::DoNotOptimize(CholmodSolve(a, true, &t, &peak));
      Best(&supernodal, t);
    }
  if (!Solved(state, *s, status)) return;
  state.counters["frontal_cpu_s"] = frontal.cpu;
  state.counters["simplicial_cpu_s"] = simplicial.cpu;
  state.counters["supernodal_cpu_s"] = supernodal.cpu;
  state.counters["frontal/simplicial_cpu"] = frontal.cpu / simplicial.cpu;
  state.counters["frontal/supernodal_cpu"] = frontal.cpu / supernodal.cpu;
  state.counters["frontal/simplicial_wall"] = frontal.wall / simplicial.wall;
  state.counters["frontal/supernodal_wall"] = frontal.wall / supernodal.wall;
  state.counters["rel_dist"] = frontal_dist;
}

// The group update kernel alone: a front of 800 columns, every column
// taking the group. Arguments: group size, path (FRONT_PATH_NARROW or
// FRONT_PATH_WIDE). The rate is of the kernel's own flop count per CPU
// second of the thread.
void BM_Update(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0)), n = 800;
  const long long ld = n + 1;
  std::vector<double> front(1 + static_cast<size_t>(n) * (n + 1) / 2, 1.0), rows(k * ld), factors(k * ld);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i] = 1.0 + 1e-3 * static_cast<double>(i % 97);
    factors[i] = 1e-6 * static_cast<double>(1 + i % 89);
  }
  const FrontGroupUpdate u{front.data(), 1, n, k, rows.data(), factors.data(), ld};
  FrontUpdateWork work;
  double flops = 0.0;
  for (auto _ : state) {
    if (front_update_group(u, static_cast<int>(state.range(1)), &work) != 0) {
      state.SkipWithError("no wide registers on this processor");
      return;
    }
    flops += work.flops;
  }
  benchmark::DoNotOptimize(front.data());
  state.counters["GFLOPs"] = benchmark::Counter(1e-9 * flops, benchmark::Counter::kIsRate);
}

// Synthetic systems by equations, pans by elements; `extra` lists the
// trailing arguments of each run.
void Systems(benchmark::internal::Benchmark *b, const std::vector<std::vector<int64_t>> &extra) {
  for (const std::vector<int64_t> &x : extra) {
    auto add = [&](int shape, int size) {
      std::vector<int64_t> args = {shape, size};
      args.insert(args.end(), x.begin(), x.end());
      b->Args(args);
    };
    for (int shape : {STRIP_QUADS, SQUARE_QUADS, STRIP_QUADS9, SQUARE_QUADS9})
      for (int equations : {10000, 50000, 200000}) add(shape, equations);
    for (int elements : {16384, 65536}) add(PAN, elements);
  }
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

// Group 1 or the default, every record on disk or 256 MB of them in memory.
BENCHMARK(BM_Frontal)->Apply([](benchmark::internal::Benchmark *b) {
  Systems(b, {{1, 0}, {FRONTAL_GROUP, 0}, {1, 256}, {FRONTAL_GROUP, 256}});
});
BENCHMARK(BM_Cholmod)->Apply([](benchmark::internal::Benchmark *b) { Systems(b, {{0}, {1}}); });
BENCHMARK(BM_EigenLDLT)->Apply([](benchmark::internal::Benchmark *b) { Systems(b, {{}}); });
BENCHMARK(BM_Ratios)->Apply([](benchmark::internal::Benchmark *b) { Systems(b, {{3}}); });
BENCHMARK(BM_Update)->Apply([](benchmark::internal::Benchmark *b) {
  for (int path : {FRONT_PATH_NARROW, FRONT_PATH_WIDE})
    for (int k : {1, 2, 4, 8, 12, 16, 24, 32}) b->Args({k, path});
  b->Unit(benchmark::kMillisecond);
});
