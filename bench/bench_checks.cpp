// Mesh checks on meshes that stress one check each, and the whole pfgen
// preparation of million-element meshes.
//
// The million-element cases are long: run them on their own, e.g.
//   build-bench/bench/qen_bench --benchmark_filter=Pfgen
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "connectivity.h"
#include "fullcheck.h"
#include "meshgen_lib.h"
#include "meshstatus.h"
#include "mmodel.h"
#include "model.h"
#include "nastran.h"
#include "topology.h"

namespace {

enum { CHK_FREE_NODE = 1, CHK_COINCIDENT = 2, CHK_SPLITS = 7, CHK_MULTI_MESH = 18 };

using meshgen::Mesh;

// An n x n node sheet of unit-half cells, in the plane z = 0 or x = 0.
Mesh Sheet(int n, bool x_plane) {
  Mesh m;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double u = 0.5 * i, v = 0.5 * j;
      m.nodes.push_back(x_plane ? meshgen::Vec3{0.0, u, v} : meshgen::Vec3{u, v, 0.0});
    }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      int a = j * n + i;
      m.quads.push_back({a, a + 1, a + n + 1, a + n});
    }
  return m;
}

// Strips of three skewed quads, each strip its own hole loop of 8 edges with
// two sharp corners; about `nodes` nodes.
Mesh SkewedStrips(int nodes) {
  Mesh m;
  const int strips = nodes / 8;
  const int per_row = 100;
  for (int s = 0; s < strips; ++s) {
    double x0 = 8.0 * (s % per_row), y0 = 2.0 * (s / per_row);
    int base = static_cast<int>(m.nodes.size());
    for (int i = 0; i < 4; ++i) m.nodes.push_back({x0 + i, y0, 0.0});
    for (int i = 0; i < 4; ++i) m.nodes.push_back({x0 + i + 1.5, y0 + 1.0, 0.0});
    for (int i = 0; i < 3; ++i) m.quads.push_back({base + i, base + i + 1, base + i + 5, base + i + 4});
  }
  return m;
}

// Disjoint unit quads: every element is its own region, every edge free.
Mesh LooseQuads(int nodes) {
  Mesh m;
  const int per_row = 200;
  for (int q = 0; q < nodes / 4; ++q) {
    double x0 = 2.0 * (q % per_row), y0 = 2.0 * (q / per_row);
    int base = static_cast<int>(m.nodes.size());
    m.nodes.push_back({x0, y0, 0.0});
    m.nodes.push_back({x0 + 1.0, y0, 0.0});
    m.nodes.push_back({x0 + 1.0, y0 + 1.0, 0.0});
    m.nodes.push_back({x0, y0 + 1.0, 0.0});
    m.quads.push_back({base, base + 1, base + 2, base + 3});
  }
  return m;
}

// Pairs of quads folded almost flat onto each other along their shared side.
Mesh FoldedPairs(int nodes) {
  Mesh m;
  const int per_row = 200;
  for (int p = 0; p < nodes / 6; ++p) {
    double x0 = 2.0 * (p % per_row), y0 = 2.0 * (p / per_row);
    int b = static_cast<int>(m.nodes.size());
    m.nodes.push_back({x0, y0, 0.0});
    m.nodes.push_back({x0 + 1.0, y0, 0.0});
    m.nodes.push_back({x0 + 1.0, y0 + 1.0, 0.0});
    m.nodes.push_back({x0, y0 + 1.0, 0.0});
    m.nodes.push_back({x0, y0, 0.05});
    m.nodes.push_back({x0, y0 + 1.0, 0.05});
    m.quads.push_back({b, b + 1, b + 2, b + 3});
    m.quads.push_back({b + 1, b + 4, b + 5, b + 2});
  }
  return m;
}

// One quad and a cloud of free nodes.
Mesh FreeNodes(int nodes) {
  Mesh m = Sheet(2, false);
  for (int i = 4; i < nodes; ++i) m.nodes.push_back({0.5 * (i % 400), 0.5 * (i / 400) + 5.0, 0.0});
  return m;
}

std::string WriteMesh(const Mesh &mesh, const std::string &name) {
  std::string path = "/tmp/qen_bench_" + name + ".nas";
  meshgen::WriteNas(path, {"benchmark mesh", name}, mesh);
  return path;
}

// As the profile run prepares a model: open it, then sort and check it.
Model *LoadModel(const std::string &path) {
  Model *m = LoadNASFile(path.c_str(), nullptr);
  if (!m) return nullptr;
  OpenModelEventStriped(m);
  MeshStatus *ms = CreateMeshStatus();
  m->mesh_status = ms;
  ms->model = m;
  return m;
}

void PrepareAndCheck(Model *m) {
  SortNodesInModel(m);
  FullMeshCheck(m->mesh_status);
}

void Release(Model *m) {
  DestroyMeshStatus(m->mesh_status);
  DestroyModel(m);
}

void ReportCounters(benchmark::State &state, const Model *m) {
  const CheckStatus *chk = m->mesh_status->check;
  state.counters["nodes"] = m->num_nodes;
  state.counters["coincident"] = chk->counters[CHK_COINCIDENT];
  state.counters["free"] = chk->counters[CHK_FREE_NODE];
  state.counters["splits"] = chk->counters[CHK_SPLITS];
  state.counters["multi"] = chk->counters[CHK_MULTI_MESH];
  state.counters["folded"] = chk->counters[8];
}

// Times `op` on a model that has been prepared and fully checked once.
template <class Op>
void TimeOnChecked(benchmark::State &state, const Mesh &mesh, const std::string &name, Op op) {
  std::string path = WriteMesh(mesh, name);
  Model *m = LoadModel(path);
  PrepareAndCheck(m);
  for (auto _ : state) op(m);
  ReportCounters(state, m);
  Release(m);
  std::remove(path.c_str());
}

int Side(const benchmark::State &state) { return static_cast<int>(state.range(0)); }
int Count(const benchmark::State &state) { return Side(state) * Side(state); }

void BM_FullCheckZPlane(benchmark::State &state) {
  TimeOnChecked(state, Sheet(Side(state), false), "zsheet", [](Model *m) { PrepareAndCheck(m); });
}

void BM_CoincidentXPlane(benchmark::State &state) {
  TimeOnChecked(state, Sheet(Side(state), true), "xsheet",
                [](Model *m) { PerformCheckType(m->mesh_status, CHK_COINCIDENT); });
}

void BM_SplitLoops(benchmark::State &state) {
  TimeOnChecked(state, SkewedStrips(Count(state)), "strips",
                [](Model *m) { PerformCheckType(m->mesh_status, CHK_SPLITS); });
}

void BM_FreeNodeRecheck(benchmark::State &state) {
  TimeOnChecked(state, FreeNodes(Count(state)), "freenodes",
                [](Model *m) { PerformCheckType(m->mesh_status, CHK_FREE_NODE); });
}

void BM_UpdateChecks(benchmark::State &state) {
  TimeOnChecked(state, LooseQuads(Count(state)), "loose", [](Model *m) { UpdateChecks(m->mesh_status); });
}

void BM_UpdateEdgeAngles(benchmark::State &state) {
  TimeOnChecked(state, FoldedPairs(Count(state)), "folded",
                [](Model *m) { UpdateEdgeAngles(m->mesh_status); });
}

// One id list of n entries, each value repeated four times, zeros between.
void BM_StripDuplicates(benchmark::State &state) {
  const int n = Count(state);
  std::vector<int> source(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) source[i] = i % 5 == 0 ? 0 : 1 + (i * 7919) % (n / 4 + 1);
  std::vector<int> ids;
  for (auto _ : state) {
    ids = source;
    int count = n;
    StripZerosAndDuplicates(ids.data(), &count);
    benchmark::DoNotOptimize(count);
  }
}

#define QEN_GRIDS ->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FullCheckZPlane) QEN_GRIDS;
BENCHMARK(BM_CoincidentXPlane) QEN_GRIDS;
BENCHMARK(BM_SplitLoops) QEN_GRIDS;
BENCHMARK(BM_FreeNodeRecheck) QEN_GRIDS;
BENCHMARK(BM_UpdateChecks) QEN_GRIDS;
BENCHMARK(BM_UpdateEdgeAngles) QEN_GRIDS;
BENCHMARK(BM_StripDuplicates) QEN_GRIDS;

// The pan of the example inputs refined by a factor in each direction.
Mesh Pan(double k) {
  meshgen::Options o;
  auto scale = [k](int v) { return static_cast<int>(v * k + 0.5); };
  o.nx = scale(o.nx);
  o.ny = scale(o.ny);
  o.nz = scale(o.nz);
  o.nfillet = scale(o.nfillet);
  o.nring = scale(o.nring);
  o.ncorner = 2 * scale(o.ncorner / 2);
  return meshgen::BuildPart(o);
}

// The whole preparation and check of a read mesh, as the profile run does.
void TimePfgen(benchmark::State &state, const Mesh &mesh, const std::string &name) {
  std::string path = WriteMesh(mesh, name);
  for (auto _ : state) {
    state.PauseTiming();
    Model *m = LoadNASFile(path.c_str(), nullptr);
    state.ResumeTiming();
    OpenModelEventStriped(m);
    MeshStatus *ms = CreateMeshStatus();
    m->mesh_status = ms;
    ms->model = m;
    PrepareAndCheck(m);
    state.PauseTiming();
    state.counters["elements"] = m->num_elems;
    ReportCounters(state, m);
    Release(m);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
}

// Arg: 1 for about 10^5 elements, 10 for about 10^6.
int SheetSide(const benchmark::State &state) { return state.range(0) == 1 ? 317 : 1001; }
double PanScale(const benchmark::State &state) { return state.range(0) == 1 ? 4.93 : 15.6; }

void BM_PfgenFlatSheet(benchmark::State &state) {
  TimePfgen(state, Sheet(SheetSide(state), false), "pf_flat");
}
void BM_PfgenXPlaneSheet(benchmark::State &state) {
  TimePfgen(state, Sheet(SheetSide(state), true), "pf_xplane");
}
void BM_PfgenPan(benchmark::State &state) { TimePfgen(state, Pan(PanScale(state)), "pf_pan"); }

#define QEN_SIZES ->Arg(1)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1)
BENCHMARK(BM_PfgenFlatSheet) QEN_SIZES;
BENCHMARK(BM_PfgenXPlaneSheet) QEN_SIZES;
BENCHMARK(BM_PfgenPan) QEN_SIZES;

}  // namespace
