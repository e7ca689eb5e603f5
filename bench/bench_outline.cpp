// Planar offset of long closed outlines, as the die-face lines offset the
// part boundary of a large part.
#include <benchmark/benchmark.h>

#include <cmath>

#include "PmxRecord.h"
#include "bc.h"
#include "outline.h"
#include "outline_ops.h"

namespace {

// The closed regular polygon of n straight segments.
Outline *Polygon(int n, float radius) {
  Outline *head = nullptr, *tail = nullptr;
  auto corner = [&](int i, float *pos) {
    const double a = 2.0 * M_PI * (i % n) / n;
    pos[0] = static_cast<float>(radius * std::cos(a));
    pos[1] = static_cast<float>(radius * std::sin(a));
    pos[2] = 0.0f;
  };
  for (int i = 0; i < n; ++i) {
    Outline *o = CreateOutline();
    BCPoint *p = CreateBCPoint(), *q = CreateBCPoint();
    corner(i, p->pos);
    corner(i + 1, q->pos);
    p->next = q;
    q->prev = p;
    o->points = p;
    if (tail) {
      tail->next = o;
      o->prev = tail;
    } else {
      head = o;
    }
    tail = o;
  }
  return head;
}

void BM_OffsetAnOutlineList(benchmark::State &state) {
  Outline *ring = Polygon(static_cast<int>(state.range(0)), 100.0f);
  PmxRecord *rc = CreatePmxRecord();
  for (auto _ : state) {
    Outline *t = CreateOutline();
    benchmark::DoNotOptimize(OffsetAnOutlineList(rc, ring, t, 1.0));
    DeleteOutLineList(t);
  }
  DeleteOutLineList(ring);
  DeletePmxRc(rc);
}
BENCHMARK(BM_OffsetAnOutlineList)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
