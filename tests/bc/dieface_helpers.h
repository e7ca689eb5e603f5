#ifndef QEN_TEST_DIEFACE_HELPERS_H
#define QEN_TEST_DIEFACE_HELPERS_H
// A part with its die-face record, alone or over a binder, as a profile run
// sets them up.

#include <array>
#include <vector>

#include "PmxRecord.h"
#include "fixtures.h"
#include "model.h"
#include "outline.h"

struct DieFaceRun {
  Model *part = nullptr;
  Model *binder = nullptr;
  // part and binder prepared; a binder is grouped with the part. The record
  // gets the offsets 0.4, 0.5, 1.0 and radii 0.5.
  DieFaceRun(Model *p, Model *b = nullptr) : part(PrepareForRun(p)), binder(b ? PrepareForRun(b, true) : nullptr) {
    if (binder) GroupForRun(part, binder);
    part->pmx = CreatePmxRecord();
    DesignParameters &dp = part->pmx->dp;
    dp.punch_line_offset = 0.4f;
    dp.die_line_offset = 0.5f;
    dp.third_line_offset = 1.0f;
    dp.radius1 = dp.radius2 = 0.5f;
  }
  ~DieFaceRun() {
    DestroyPrepared(binder);
    DestroyPrepared(part);
  }
  DieFaceRun(const DieFaceRun &) = delete;
  DieFaceRun &operator=(const DieFaceRun &) = delete;
  PmxRecord *rc() const { return part->pmx; }
  Outline *list(int which) const { return part->pmx->lists[which]; }
};

// The 4 x 2 part of unit squares at height z.
inline Model *SmallPart(float z = 0.0f) {
  GridShape s;
  s.z = z;
  return BuildGrid(4, 2, 1.0f, s);
}

// The flat 10 x 8 binder at height z under the small part.
inline Model *BinderUnder(float z = -1.0f) {
  GridShape s;
  s.z = z;
  s.x0 = -3.0f;
  s.y0 = -3.0f;
  return BuildGrid(10, 8, 1.0f, s);
}

// Every point of every segment, head first.
inline std::vector<std::array<float, 3>> AllPoints(const Outline *list) {
  std::vector<std::array<float, 3>> v;
  for (const Outline *s = list; s; s = s->next == list ? nullptr : s->next)
    for (const BCPoint *p = s->points; p; p = p->next) v.push_back({p->pos[0], p->pos[1], p->pos[2]});
  return v;
}

#endif
