// Section lines traced over the example binder as the profile construction
// traces them: the cut points pile up in the binder's line set, and every
// insertion renumbers it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bc.h"
#include "line_points.h"
#include "mmodel.h"
#include "model.h"
#include "nastran.h"
#include "outline.h"
#include "qalloc.h"
#include "trace.h"

namespace {

// One section: a two-point line from the centre out at the angle.
int TraceSection(Model *binder, TraceIndex *index, double angle, float reach) {
  const float cx = binder->center[0], cy = binder->center[1], z = binder->max[2] + 3.0f;
  BCLine *line = QenNew<BCLine>();
  AddLinePoint(line, cx, cy, z);
  AddLinePoint(line, cx + reach * static_cast<float>(std::cos(angle)), cy + reach * static_cast<float>(std::sin(angle)), z);
  TraceElement *chain = DistanceTraceWithIndex(line, binder, 0, 0, index);
  int pieces = 0;
  for (const TraceElement *x = chain; x; x = x->next) ++pieces;
  FreeElementList(chain);
  BCDestroyLine(line);
  return pieces;
}

void BM_SectionTraces(benchmark::State &state) {
  Model *binder = LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_binder_pfg.nas", nullptr);
  if (!binder) {
    state.SkipWithError("no example binder");
    return;
  }
  OpenModelEventStriped(binder);
  binder->window = CreateModelWindow(nullptr, 0);
  const int lines = static_cast<int>(state.range(0));
  // Second argument 1: through the binder's top-view edge index, as the
  // section planes trace; 0: every edge.
  TraceIndex *index = state.range(1) ? BCCreateTraceIndex(binder, 0) : nullptr;
  const float reach = 0.45f * std::fmin(binder->max[0] - binder->min[0], binder->max[1] - binder->min[1]);
  long pieces = 0, points = 0;
  for (auto _ : state) {
    BCDestroyLineState(binder->line_state);
    binder->line_state = nullptr;
    pieces = 0;
    for (int i = 0; i < lines; ++i) pieces += TraceSection(binder, index, 2.0 * M_PI * i / lines, reach);
    points = binder->line_state ? binder->line_state->current->count : 0;
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["set_points"] = static_cast<double>(points);
  BCDestroyTraceIndex(index);
  DestroyModel(binder);
}
BENCHMARK(BM_SectionTraces)->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMillisecond);

}  // namespace
