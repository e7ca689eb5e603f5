// The die-face preparation and line computation on a part and a binder of
// about 2 10^4 and 5 10^4 elements each (one nearest-node search on the
// binder per part node and per line point).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PmxRecord.h"
#include "dieface_lines.h"
#include "model.h"
#include "prepare_models.h"

namespace {

// An n x n sheet of quadrilaterals of the given spacing from (x0, x0); with
// a bowl, a drawn cup of depth 2 in its middle.
void WriteSheet(const std::string &path, int n, double spacing, double x0, double z0, bool bowl) {
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "BEGIN BULK\n");
  const double mid = x0 + 0.5 * n * spacing, radius = 0.35 * n * spacing;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = x0 + i * spacing, y = x0 + j * spacing;
      const double r2 = ((x - mid) * (x - mid) + (y - mid) * (y - mid)) / (radius * radius);
      const double z = z0 + (bowl && r2 < 1.0 ? -2.0 * (1.0 - r2) * (1.0 - r2) : 0.0);
      std::fprintf(f, "GRID    %8d        %8.4f%8.4f%8.4f\n", j * (n + 1) + i + 1, x, y, z);
    }
  int label = 1;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i + 1;
      std::fprintf(f, "CQUAD4  %8d       1%8d%8d%8d%8d\n", label++, a, a + 1, a + n + 2, a + n + 1);
    }
  std::fprintf(f, "ENDDATA\n");
  std::fclose(f);
}

void BM_DieFaceLines(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::string part_path = "/tmp/qen_bench_dieface_part.nas", binder_path = "/tmp/qen_bench_dieface_binder.nas";
  WriteSheet(part_path, n, 0.1, 0.0, 0.0, true);
  WriteSheet(binder_path, n, 0.14, -3.0, 0.0, false);
  RunModels run{};
  if (LoadRunModels(stderr, part_path.c_str(), binder_path.c_str(), &run) != 0 || !run.binder) {
    state.SkipWithError("models not loaded");
    DestroyRunModels(&run);
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    DeletePmxRc(run.part->pmx);
    run.part->pmx = CreatePmxRecord();
    DesignParameters &dp = run.part->pmx->dp;
    dp.punch_line_offset = 0.4f;
    dp.die_line_offset = 0.5f;
    dp.third_line_offset = 1.0f;
    dp.radius1 = dp.radius2 = 0.5f;
    state.ResumeTiming();
    ProcessMinDesignParms(run.part);
    run.part->pmx->params_processed = 1;
    ComputeMeshLines(run.part);
  }
  state.counters["elements"] = run.part->num_elems + run.binder->num_elems;
  DestroyRunModels(&run);
  std::remove(part_path.c_str());
  std::remove(binder_path.c_str());
}
BENCHMARK(BM_DieFaceLines)->Arg(141)->Arg(224)->Unit(benchmark::kMillisecond);

}  // namespace
