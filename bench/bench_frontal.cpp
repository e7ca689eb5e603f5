// The frontal solve against a sparse Cholesky factorisation of the same
// assembled systems: square grids and strips of 4- and 9-node quadrilaterals
// in the frontal element order, 10^4 to 2 x 10^5 equations.
#include <benchmark/benchmark.h>
#include <suitesparse/cholmod.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frontal.h"
#include "frontal_systems.h"
#include "solver_ops.h"

namespace {

enum Shape { SQUARE_QUADS, STRIP_QUADS, SQUARE_QUADS9, STRIP_QUADS9 };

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
  System(int shape, int equations) : mesh(MeshFor(shape, equations)) {
    fixes = {{1, 1, 1, 0.0, 0.0}, {2, 0, 1, 0.0, 0.5}};
    elements = SyntheticElements(mesh, 17);
  }
};

// CHOLMOD's solution of K_ff u_f = f_f - K_fp u_p (node-interleaved) and its
// peak memory.
std::vector<double> CholmodSolve(const System &s, long long *peak_bytes) {
  const FrontalMesh &m = s.mesh;
  const int n = 2 * m.npoin;
  std::vector<char> fixed(n, 0);
  std::vector<double> up(n, 0.0), f(n, 0.0);
  for (const FrontalFix &x : s.fixes) {
    if (x.fx) fixed[2 * (x.node - 1)] = 1, up[2 * (x.node - 1)] = x.ux;
    if (x.fy) fixed[2 * x.node - 1] = 1, up[2 * x.node - 1] = x.uy;
  }
  std::vector<int> index(n, -1);
  int nf = 0;
  for (int i = 0; i < n; ++i)
    if (!fixed[i]) index[i] = nf++;
  std::vector<double> b(nf, 0.0);
  cholmod_common c;
  cholmod_start(&c);
  size_t nnz = 0;
  for (const auto &e : m.conn) nnz += 4 * e.size() * e.size();
  cholmod_triplet *t = cholmod_allocate_triplet(nf, nf, nnz, 1, CHOLMOD_REAL, &c);
  int *ti = static_cast<int *>(t->i), *tj = static_cast<int *>(t->j);
  double *tx = static_cast<double *>(t->x);
  for (size_t e = 0; e < m.conn.size(); ++e) {
    const std::vector<int> &cn = m.conn[e];
    const int nv = 2 * static_cast<int>(cn.size());
    for (int i = 0; i < nv; ++i) {
      const int gi = 2 * (cn[i / 2] - 1) + i % 2;
      if (!fixed[gi]) b[index[gi]] += s.elements.f[e][i];
      for (int j = 0; j < nv; ++j) {
        const int gj = 2 * (cn[j / 2] - 1) + j % 2;
        const double k = s.elements.k[e][i * nv + j];
        if (fixed[gi]) continue;
        if (fixed[gj]) {
          b[index[gi]] -= k * up[gj];
        } else if (index[gi] <= index[gj]) {
          ti[t->nnz] = index[gi];
          tj[t->nnz] = index[gj];
          tx[t->nnz] = k;
          ++t->nnz;
        }
      }
    }
  }
  cholmod_sparse *A = cholmod_triplet_to_sparse(t, t->nnz, &c);
  cholmod_free_triplet(&t, &c);
  cholmod_dense *B = cholmod_allocate_dense(nf, 1, nf, CHOLMOD_REAL, &c);
  std::copy(b.begin(), b.end(), static_cast<double *>(B->x));
  cholmod_factor *L = cholmod_analyze(A, &c);
  cholmod_factorize(A, L, &c);
  cholmod_dense *X = cholmod_solve(CHOLMOD_A, L, B, &c);
  std::vector<double> u = up;
  for (int i = 0; i < n; ++i)
    if (!fixed[i]) u[i] = static_cast<double *>(X->x)[index[i]];
  *peak_bytes = static_cast<long long>(c.memory_usage);
  cholmod_free_dense(&X, &c);
  cholmod_free_dense(&B, &c);
  cholmod_free_factor(&L, &c);
  cholmod_free_sparse(&A, &c);
  cholmod_finish(&c);
  return u;
}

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

void BM_Frontal(benchmark::State &state) {
  System s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  solver_run *run = BuildFrontalSystem(s.mesh, s.fixes, ORDER_OPTIM1, &s.elements);
  const std::string dir = "/tmp";
  const std::string base = dir + "/qen_bench_frontal_" + std::to_string(getpid()) + "_";
  if (!DiskHasRoom(dir, ScratchEstimate(run))) {
    state.SkipWithError("skipped: not enough free disk for the scratch files");
    destroy_solver_run(run);
    return;
  }
  int status = 0;
  for (auto _ : state) status = frontal_solve(run, 1, base, 16384, 0, 0);
  if (status != 0) {
    state.SkipWithError(("frontal status " + std::to_string(status)).c_str());
    destroy_solver_run(run);
    return;
  }
  const FrontalState &fs = run->frontal;
  long long cholmod_peak = 0;
  std::vector<double> ref = CholmodSolve(s, &cholmod_peak);
  double scale = 0.0, diff = 0.0;
  for (int n = 1; n <= run->commons.npoin; ++n)
    for (int d = 1; d <= 2; ++d) {
      double r = ref[2 * (n - 1) + d - 1];
      scale = std::max(scale, std::fabs(r));
      diff = std::max(diff, std::fabs(run->finite_elements.displacements_correction(d, n) - r));
    }
  state.counters["equations"] = 2.0 * run->commons.npoin - 3;
  state.counters["front"] = fs.maxpa;
  state.counters["peak_MB"] = fs.peak_bytes / 1048576.0;
  state.counters["file10_MB"] = fs.bytes_file10 / 1048576.0;
  state.counters["file11_MB"] = fs.bytes_file11 / 1048576.0;
  state.counters["sum_eql2"] = fs.eql_squares;
  state.counters["rel_dist"] = scale > 0.0 ? diff / scale : diff;
  destroy_solver_run(run);
}

void BM_Cholmod(benchmark::State &state) {
  System s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  long long peak = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CholmodSolve(s, &peak));
  state.counters["equations"] = 2.0 * s.mesh.npoin - 3;
  state.counters["peak_MB"] = peak / 1048576.0;
}

void Sizes(benchmark::internal::Benchmark *b) {
  for (int shape : {STRIP_QUADS, SQUARE_QUADS, STRIP_QUADS9, SQUARE_QUADS9})
    for (int equations : {10000, 50000, 200000}) b->Args({shape, equations});
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Frontal)->Apply(Sizes);
BENCHMARK(BM_Cholmod)->Apply(Sizes);
