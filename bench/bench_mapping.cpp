// Every blank node located on the unfolded binder, as each step of a
// curved-binder run does: the bucket index against the search in order.
#include <benchmark/benchmark.h>

#include <cmath>

#include "solver_mapping.h"
#include "solver_run.h"

namespace {

struct BinderGrid {
  SolverArray<double> xy{};
  SolverArray<int> types{}, conn{}, labels{};
  solver_mesh_view view{};
  explicit BinderGrid(int n) {
    const int np = (n + 1) * (n + 1), ne = n * n;
    solver_array_create(xy, {3, np});
    solver_array_create(types, {ne});
    solver_array_create(conn, {9, ne});
    solver_array_create(labels, {ne});
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const int k = j * (n + 1) + i + 1;
        xy(1, k) = i + 0.2 * std::sin(0.7 * j);
        xy(2, k) = j + 0.2 * std::cos(0.9 * i);
        xy(3, k) = 0.01 * i * j;
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int e = j * n + i + 1, a = j * (n + 1) + i + 1;
        types(e) = 1;
        labels(e) = e;
        const int c[4] = {a, a + 1, a + n + 2, a + n + 1};
        for (int k = 0; k < 4; ++k) conn(k + 1, e) = c[k];
      }
    view = {np, ne, &xy, &xy, &types, &conn, &labels};
  }
  ~BinderGrid() {
    solver_array_release(xy);
    solver_array_release(types);
    solver_array_release(conn);
    solver_array_release(labels);
  }
};

template <bool indexed>
void MapPoints(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  BinderGrid grid(n);
  solver_run *run = create_solver_run();
  for (auto _ : state) {
    solver_mesh_index index;
    if (indexed) solver_mesh_index_build(&index, grid.view);
    int hits = 0;
    for (int k = 0; k < n * n; ++k) {
      const double P[3] = {n * std::fmod(k * 0.618034, 1.0), n * std::fmod(k * 0.414214, 1.0), 0};
      double r[3];
      int found = 0, status = 0;
      if (indexed)
        point_mapping_indexed(run, P, index, r, &found, &status);
      else
        point_mapping(run, P, grid.view, r, &found, &status);
      hits += found;
    }
    benchmark::DoNotOptimize(hits);
  }
  destroy_solver_run(run);
  state.SetComplexityN(n * n);
}

// The nearest blank node of every node mapped outside the blank, as the
// remeshed blank's outer ring is placed on the part: one query per boundary
// node of an n x n grid, from just outside the grid.
void NearestBlankNodes(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  BinderGrid grid(n);
  for (auto _ : state) {
    solver_node_grid nodes;
    solver_node_grid_build(&nodes, grid.xy, (n + 1) * (n + 1));
    long sum = 0;
    for (int k = 0; k < 4 * n; ++k) {
      const double t = (k % n) + 0.5, P[3] = {k < 2 * n ? t : (k < 3 * n ? -1.0 : n + 1.0),
                                               k < n ? -1.0 : (k < 2 * n ? n + 1.0 : t), 0};
      sum += solver_nearest_node(nodes, P);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN((n + 1) * (n + 1));
}
BENCHMARK(NearestBlankNodes)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_TEMPLATE(MapPoints, true)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(MapPoints, false)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
