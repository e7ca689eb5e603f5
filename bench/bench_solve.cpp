// Whole solver runs on the example pan at about 1k to 16k elements (32k with
// QEN_BENCH_LARGE set): time per solve, with the model size, the steps, the
// largest front and the sum of squared front widths of each run as counters;
// and the same runs with the frontal solve replaced by a zero correction,
// which times everything outside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pan_kmi.h"
#include "solver_run.h"
#include "vell.h"

namespace {

constexpr int kSteps = 3;

// The largest front and the sum of squared front widths over the elimination
// order, in equations: the front after each element is the running sum of
// the changes in ndfro.
struct FrontFigures {
  double largest = 0, sum_squares = 0;
};

void RecordFronts(solver_run *run, int *, void *user) {
  FrontFigures *f = static_cast<FrontFigures *>(user);
  const solver_geometry_data &g = run->geometry_data;
  *f = FrontFigures{};
  double width = 0;
  for (int k = 1; k <= run->commons.nelem; ++k) {
    const int e = g.ipoint(k);
    if (g.ntype(e) == 0) continue;
    width += g.ndfro(e);
    f->largest = std::max(f->largest, width);
    f->sum_squares += width * width;
  }
}

void NoCorrection(solver_run *, int *status, void *) { *status = 0; }

void PanRuns(benchmark::State &state, bool frontal) {
  const meshgen::Mesh mesh = ScaledPan(std::sqrt(state.range(0) / 4096.0));
  char dir_template[] = "/tmp/qen_bench_solveXXXXXX";
  const std::string dir = std::string(mkdtemp(dir_template)) + "/";
  const std::string kmi = dir + "pan.kmi", kmo = dir + "pan.kmo";
  WriteKmi(kmi, PanKmi(mesh, kSteps));
  FrontFigures fronts;
  solver_hooks hooks{};
  if (!frontal) hooks.frontal = NoCorrection;
  hooks.output = RecordFronts;
  hooks.user = &fronts;
  const vell_call call = {kmi.c_str(), kmo.c_str(), dir.c_str(), 16384, "bench", "pan", 0, "",
                          nullptr,     nullptr,     nullptr, 0};
  for (auto _ : state) {
    if (vell3d_bridge(&call, &hooks) != 0) {
      state.SkipWithError("solve failed");
      break;
    }
  }
  state.counters["nodes"] = static_cast<double>(mesh.nodes.size());
  state.counters["elements"] = static_cast<double>(mesh.quads.size());
  state.counters["steps"] = kSteps;
  state.counters["front"] = fronts.largest;
  state.counters["sum_front2"] = fronts.sum_squares;
  for (const char *name : {"pan.kmi", "pan.kmo", "pan.sum"}) std::remove((dir + name).c_str());
  rmdir(dir.c_str());
}

void BM_PanSolve(benchmark::State &state) { PanRuns(state, true); }
void BM_PanOutsideFrontal(benchmark::State &state) { PanRuns(state, false); }

void Sizes(benchmark::internal::Benchmark *b) {
  for (int n = 1024; n <= 16384; n *= 2) b->Arg(n);
  if (std::getenv("QEN_BENCH_LARGE")) b->Arg(32768);
}

}  // namespace

BENCHMARK(BM_PanSolve)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanOutsideFrontal)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
