// The binder surface lookup of the chain tests: building the grid of
// cells over a binder and looking up many points, at about 10^4 and 10^5
// binder elements.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "binder_surface.h"
#include "meshgen_lib.h"
#include "model.h"
#include "nastran.h"

namespace {

// The example binder refined to about n^2 * 0.86 quadrilaterals, warped so
// that no element is flat.
Model *WarpedBinder(int n) {
  meshgen::Options o;
  o.binderN = n;
  meshgen::Mesh m = meshgen::BuildBinder(o);
  for (meshgen::Vec3 &p : m.nodes) p.z = 0.01 * p.x * p.y;
  const std::string path = "/tmp/qen_bench_binder_height" + std::to_string(n) + ".nas";
  Model *model = meshgen::WriteNas(path, {"bench binder", "warped"}, m) ? LoadNASFile(path.c_str(), nullptr) : nullptr;
  std::remove(path.c_str());
  return model;
}

void BM_BinderSurfaceBuild(benchmark::State &state) {
  Model *binder = WarpedBinder(static_cast<int>(state.range(0)));
  if (!binder) {
    state.SkipWithError("binder not loaded");
    return;
  }
  for (auto _ : state) {
    BinderSurface *s = CreateBinderSurface(binder);
    benchmark::DoNotOptimize(s);
    DestroyBinderSurface(s);
  }
  state.counters["elements"] = binder->num_elems;
  DestroyModel(binder);
}

// 10^4 points over the binder's middle, one lookup each.
void BM_BinderHeightLookups(benchmark::State &state) {
  Model *binder = WarpedBinder(static_cast<int>(state.range(0)));
  BinderSurface *s = binder ? CreateBinderSurface(binder) : nullptr;
  if (!s) {
    state.SkipWithError("binder not loaded");
    if (binder) DestroyModel(binder);
    return;
  }
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (int j = 0; j < 100; ++j)
      for (int i = 0; i < 100; ++i) {
        double z = 0.0;
        found += BinderHeightUnder(s, -12.0 + 0.24 * i + 0.001, -10.0 + 0.2 * j + 0.001, &z) == 0;
      }
  }
  if (found != 10000) state.SkipWithError("a point found no element");
  state.counters["elements"] = binder->num_elems;
  state.SetItemsProcessed(state.iterations() * 10000);
  DestroyBinderSurface(s);
  DestroyModel(binder);
}

}  // namespace

BENCHMARK(BM_BinderSurfaceBuild)->Arg(108)->Arg(216)->Arg(341)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinderHeightLookups)->Arg(108)->Arg(341)->Unit(benchmark::kMicrosecond);
