// Crossing count, trimming and the drop of malformed profiles on rings of
// straight profiles, far beyond the profile counts of the generated pans:
// the growth with the profile count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "geometry3d.h"
#include "profile.h"
#include "profile_stage.h"
#include "qalloc.h"

namespace {

GeometryPoint *At(float x, float y) {
  GeometryPoint *p = QenNew<GeometryPoint>();
  p->x = x;
  p->y = y;
  return p;
}

// Profiles leaving a ring of radius 10 outwards, 5 long, their ends moved
// sideways by up to the spacing, so that neighbours now and then cross, as
// on a real part; sizes vary by 5%.
void MakeRing(GroupOfProfiles *g, int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * i / n, d = a + 6.2831853f * 2.0f / n * u(rng);
    const float x = 10.0f * std::cos(a), y = 10.0f * std::sin(a);
    Profile *p = QenNew<Profile>();
    p->start_label = i + 1;
    p->start = At(x, y);
    p->end = At(x + 5.0f * std::cos(d), y + 5.0f * std::sin(d));
    Line_Arc *s = QenNew<Line_Arc>();
    s->start = At(x, y);
    s->end = At(p->end->x, p->end->y);
    InsertLine_ArcInList(nullptr, s, &p->first_seg, &p->last_seg);
    p->segment_count = 1;
    p->status = 2;
    p->size = 5.0f + 0.25f * u(rng);
    InsertProfileInList(g->last, p, &g->first, &g->last);
  }
}

void BM_CheckProfilesIntRing(benchmark::State &state) {
  GroupOfProfiles g{};
  MakeRing(&g, static_cast<int>(state.range(0)));
  int max = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CheckProfilesInt(&g, &max));
  state.counters["max_crossings"] = max;
  DeleteGroupOfProfiles(&g);
  state.SetComplexityN(state.range(0));
}

void BM_TrimProfilesRing(benchmark::State &state) {
  int kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GroupOfProfiles g{};
    MakeRing(&g, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    TrimProfiles(nullptr, nullptr, &g, 0.01f);
    state.PauseTiming();
    kept = 0;
    for (Profile *p = g.first; p; p = p->next) ++kept;
    DeleteGroupOfProfiles(&g);
    state.ResumeTiming();
  }
  state.counters["kept"] = kept;
  state.SetComplexityN(state.range(0));
}

// The last look before writing, on a ring whose every profile has its frame
// and one in a hundred a point out of range: linear in the profiles.
void BM_DropMalformedProfilesRing(benchmark::State &state) {
  int dropped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GroupOfProfiles g{};
    MakeRing(&g, static_cast<int>(state.range(0)));
    int k = 0;
    for (Profile *p = g.first; p; p = p->next, ++k) {
      const float a = 6.2831853f * k / static_cast<float>(state.range(0));
      p->axis[0] = std::cos(a);
      p->axis[1] = std::sin(a);
      p->normal[0] = std::sin(a);
      p->normal[1] = -std::cos(a);
      p->vertical[2] = 1.0f;
      if (k % 100 == 0) p->last_seg->end->z = INFINITY;
    }
    state.ResumeTiming();
    dropped = DropMalformedProfiles(&g);
    state.PauseTiming();
    DeleteGroupOfProfiles(&g);
    state.ResumeTiming();
  }
  state.counters["dropped"] = dropped;
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_DropMalformedProfilesRing)->RangeMultiplier(8)->Range(1 << 11, 1 << 17)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CheckProfilesIntRing)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TrimProfilesRing)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();
