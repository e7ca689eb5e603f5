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

#include "kmi_test_writer.h"
#include "meshgen_lib.h"
#include "solver_run.h"
#include "vell.h"

namespace {

constexpr int kSteps = 3;

// The pan with every element count scaled by about factor^2.
meshgen::Mesh Pan(double factor) {
  meshgen::Options o;
  auto scale = [&](int n) { return std::max(1, static_cast<int>(std::lround(n * factor))); };
  o.nx = scale(36), o.ny = scale(20), o.nz = scale(10), o.nfillet = scale(4), o.nring = scale(4);
  o.ncorner = 2 * scale(5);
  return meshgen::BuildPart(o);
}

TestKmi PanKmi(const meshgen::Mesh &m) {
  TestKmi k = KmiGrid(1, 1);
  k.nodes.clear();
  k.elements.clear();
  for (std::size_t i = 0; i < m.nodes.size(); ++i)
    k.nodes.push_back({static_cast<int>(i) + 1, m.nodes[i].x, m.nodes[i].y, m.nodes[i].z});
  int label = 1;
  for (const auto &q : m.quads) k.elements.push_back({label++, 1, 1, 0, 1, {q[0] + 1, q[1] + 1, q[2] + 1, q[3] + 1}});
  k.continuation[1][0] = static_cast<int>(k.nodes.size());
  k.SetCounts();
  k.control[25] = kSteps - 3;
  return k;
}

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
  const meshgen::Mesh mesh = Pan(std::sqrt(state.range(0) / 4096.0));
  char dir_template[] = "/tmp/qen_bench_solveXXXXXX";
  const std::string dir = std::string(mkdtemp(dir_template)) + "/";
  const std::string kmi = dir + "pan.kmi", kmo = dir + "pan.kmo";
  WriteKmi(kmi, PanKmi(mesh));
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
