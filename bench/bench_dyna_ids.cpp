// The thickmod mesh reader on meshes whose ids spread over 1 .. 2^31 - 1:
// time grows with the records, not with the id range.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dyna.h"

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A square grid of about `elements` quadrilaterals. With spread, node and
// element ids are spaced evenly over 1 .. 2^31 - 1 and the nodes are written
// in a scrambled order; otherwise the ids run 1, 2, ...
File GridMesh(int elements, bool spread) {
  int n = 1;
  while ((n + 1) * (n + 1) <= elements) ++n;
  const int nodes = (n + 1) * (n + 1);
  const std::int64_t range = 2147483646;
  auto nodeId = [&](int k) { return spread ? static_cast<int>(1 + k * (range / nodes)) : k + 1; };
  auto elementId = [&](int k) { return spread ? static_cast<int>(1 + k * (range / (n * n))) : k + 1; };
  File f(std::tmpfile());
  if (!f) return f;
  std::fprintf(f.get(), "*KEYWORD\n*NODE\n");
  for (int j = 0; j < nodes; ++j) {
    // A fixed odd stride visits every node once, out of order.
    const int k = spread ? static_cast<int>((static_cast<std::int64_t>(j) * 7919) % nodes) : j;
    std::fprintf(f.get(), "%8d%16.6f%16.6f%16.6f\n", nodeId(k), 1.0 * (k % (n + 1)), 1.0 * (k / (n + 1)), 0.0);
  }
  std::fprintf(f.get(), "*ELEMENT_SHELL\n");
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i;
      std::fprintf(f.get(), "%d %d %d %d %d %d\n", elementId(j * n + i), 1, nodeId(a), nodeId(a + 1),
                   nodeId(a + n + 2), nodeId(a + n + 1));
    }
  std::fprintf(f.get(), "*END\n");
  return f;
}

void BM_DynaReadMesh(benchmark::State &state) {
  const bool spread = state.range(1) != 0;
  File mesh = GridMesh(static_cast<int>(state.range(0)), spread);
  if (!mesh) {
    state.SkipWithError("no scratch file");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    std::rewind(mesh.get());
    Dyna *dyna = CreateDyna();
    const int rc = ReadModFile(dyna, mesh.get());
    if (rc != 0) {
      DestroyDyna(dyna);
      state.SkipWithError("mesh not read");
      return;
    }
    const MeshTable *nt = dyna->node_table, *et = dyna->element_table;
    records = static_cast<std::size_t>(nt->count + et->count);
    benchmark::DoNotOptimize(dyna);
    DestroyDyna(dyna);
  }
  state.SetComplexityN(state.range(0));
  state.counters["records"] = static_cast<double>(records);
}

}  // namespace

// Elements 10^4 .. 10^5 (as many nodes), ids spread over 2^31 or dense.
BENCHMARK(BM_DynaReadMesh)
    ->ArgsProduct({{12500, 25000, 50000, 100000}, {1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynaReadMesh)->Args({100000, 0})->Unit(benchmark::kMillisecond);
