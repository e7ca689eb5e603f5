// Reading, preparing and checking meshes of tens of thousands of elements.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "connectivity.h"
#include "fullcheck.h"
#include "meshstatus.h"
#include "mmodel.h"
#include "model.h"
#include "nastran.h"

namespace {

// A wavy n x n quadrilateral sheet in small-field cards.
std::string WriteSheet(int n) {
  std::string path = "/tmp/qen_bench_sheet_" + std::to_string(n) + ".nas";
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return path;
  std::fprintf(f, "BEGIN BULK\n");
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      // The remainder runs from 0 to 10, so heights stay between 0 and about 0.227. One step in x
      // changes it by 7 or -4 and one step in y by 3 or -8, so adjacent nodes never share a
      // height.
      double z = 0.25 * ((i * 7 + j * 3) % 11) / 11.0;
      // Each field is eight columns wide, and the blank one leaves the coordinate system at its
      // default. The largest sheet, n = 253, reaches 126.5000, which just fills a field.
      std::fprintf(f, "GRID    %8d        %8.4f%8.4f%8.4f\n", j * (n + 1) + i + 1, i * 0.5, j * 0.5, z);
    }
  int label = 1;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = j * (n + 1) + i + 1;
      // Corners run round the element: with n = 100 the first one is 1, 2, 103, 102.
      std::fprintf(f, "CQUAD4  %8d       1%8d%8d%8d%8d\n", label++, a, a + 1, a + n + 2, a + n + 1);
    }
  std::fprintf(f, "ENDDATA\n");
  std::fclose(f);
  return path;
}

void BM_LoadNASFile(benchmark::State &state) {
  std::string path = WriteSheet(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Model *m = LoadNASFile(path.c_str(), nullptr);
    benchmark::DoNotOptimize(m);
    // The release is inside the timed loop, so the figure covers loading and freeing together.
    DestroyModel(m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadNASFile)->Arg(100)->Arg(126)->Arg(250)->Arg(253)->Unit(benchmark::kMillisecond);

void BM_PrepareAndCheck(benchmark::State &state) {
  std::string path = WriteSheet(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new model is loaded off the clock for each pass, so the timed steps never meet one they
    // have already worked on.
    state.PauseTiming();
    Model *m = LoadNASFile(path.c_str(), nullptr);
    MeshStatus *ms = CreateMeshStatus();
    m->mesh_status = ms;
    ms->model = m;
    state.ResumeTiming();
    OpenModelEventStriped(m);
    SortNodesInModel(m);
    FullMeshCheck(ms);
    state.PauseTiming();
    DestroyMeshStatus(ms);
    DestroyModel(m);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
  std::remove(path.c_str());
}
BENCHMARK(BM_PrepareAndCheck)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace
