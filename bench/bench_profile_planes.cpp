// The section planes of generated pans over their binders at growing
// densities: one profile, one ray and one binder trace per boundary node.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PmxRecord.h"
#include "dieface_lines.h"
#include "geometry3d.h"
#include "meshgen_lib.h"
#include "model.h"
#include "prepare_models.h"
#include "profile.h"

namespace {

// The example pan with every element count times the factor, over a
// binder of binder_n elements along x (the example's 30 times the factor
// when 0).
meshgen::Options PanAt(int factor, int binder_n) {
  meshgen::Options o;
  o.nx *= factor;
  o.ny *= factor;
  o.nz *= factor;
  o.nfillet *= factor;
  o.ncorner *= factor;
  o.nring *= factor;
  o.binderN = binder_n > 0 ? binder_n : o.binderN * factor;
  return o;
}

bool WritePan(int factor, int binder_n, const std::string &part, const std::string &binder) {
  const meshgen::Options o = PanAt(factor, binder_n);
  const meshgen::NasHeader h{"bench pan", meshgen::OptionText(o)};
  return meshgen::WriteNas(part, h, meshgen::BuildPart(o)) && meshgen::WriteNas(binder, h, meshgen::BuildBinder(o));
}

// A loaded pan with its prepared die-face record, freed with it.
struct BenchPan {
  RunModels run{};
  std::string part_path, binder_path;
  explicit BenchPan(int factor, int binder_n = 0) {
    const std::string tag = std::to_string(factor) + "_" + std::to_string(binder_n);
    part_path = "/tmp/qen_bench_planes_part" + tag + ".nas";
    binder_path = "/tmp/qen_bench_planes_binder" + tag + ".nas";
    if (!WritePan(factor, binder_n, part_path, binder_path) ||
        LoadRunModels(stderr, part_path.c_str(), binder_path.c_str(), &run) != 0 || !run.binder)
      return;
    run.part->pmx = CreatePmxRecord();
    DesignParameters &dp = run.part->pmx->dp;
    dp.punch_line_offset = 0.4f;
    dp.die_line_offset = 0.5f;
    dp.third_line_offset = 1.0f;
    dp.radius1 = dp.radius2 = 0.5f;
    ProcessMinDesignParms(run.part);
    run.part->pmx->params_processed = 1;
  }
  ~BenchPan() {
    DestroyRunModels(&run);
    std::remove(part_path.c_str());
    std::remove(binder_path.c_str());
  }
  bool Ready() const { return run.part && run.binder && run.part->pmx; }
};

void BM_DefineProfilePlanes(benchmark::State &state) {
  BenchPan pan(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!pan.Ready()) {
    state.SkipWithError("models not loaded");
    return;
  }
  int profiles = 0;
  for (auto _ : state) {
    Profile *first = nullptr, *last = nullptr;
    if (DefineProfilePlanes(pan.run.part, pan.run.binder, &first, &last) != 0) state.SkipWithError("no planes");
    profiles = 0;
    for (const Profile *p = first; p; p = p->next) ++profiles;
    DeleteListOfProfiles(&first, &last);
  }
  state.counters["profiles"] = profiles;
  state.counters["binder_elements"] = pan.run.binder->num_elems;
}
// 152, 304 and 608 boundary nodes over 780, 3120 and 12360 binder quads,
// and the largest part over 100254 binder quads.
BENCHMARK(BM_DefineProfilePlanes)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({4, 341})
    ->Unit(benchmark::kMillisecond);

// The boundary curve with its normals alone: the part of the section planes
// that does not trace.
void BM_BoundaryCurve(benchmark::State &state) {
  BenchPan pan(static_cast<int>(state.range(0)));
  if (!pan.Ready()) {
    state.SkipWithError("models not loaded");
    return;
  }
  for (auto _ : state) {
    Curve *boundary = nullptr, *aux_first = nullptr, *aux_last = nullptr;
    if (MeshForCapmx2(pan.run.part, &boundary, &aux_first, &aux_last) != 0) state.SkipWithError("no curve");
    DestroyCurves(boundary);
    DeleteListOfCurves(&aux_first, &aux_last);
  }
}
BENCHMARK(BM_BoundaryCurve)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
