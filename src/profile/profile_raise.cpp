// The landing of a design on a binder: the raise loops of its two attempts,
// and their re-run on copies of the records.
#include "profile_raise.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "profile.h"
#include "profile_quill.h"
#include "trace_beyond.h"
#include "trace_tolerances.h"

namespace {

// A fresh pass of the two-radius landing over every record, each starting
// without a landing: one whose walk ends right after its first fit would
// else keep a landing an earlier pass found at another height, off the
// binder by the raise between.
void Pass(Quill *q) {
  q->counts = Counts{};
  for (ProfileDesign *d = q->first; d; d = d->next) d->shape.state = 0;
  Calculate_2_radii(q->first, q->first_profile, &q->counts.solved, &q->counts.failed, &q->counts.within);
}

// True when no further raise can land a record that the last pass left
// without a landing: raising on would only move the part.
bool NoRaiseLands(Quill *q) {
  for (const ProfileDesign *d = q->first; d; d = d->next)
    if (d->shape.state == 0 && !LandingOutOfReach(d) && !BalancesOnlyBeyondLandings(d)) return false;
  q->raise_stopped = true;
  return true;
}

// The sections of the last pass without a landing that balance only across
// a stretch no final straight can lie on.
int OffStraight(const Quill &q) {
  int n = 0;
  for (const ProfileDesign *d = q.first; d; d = d->next)
    if (d->shape.state == 0 && BalancesOnlyWhereNoStraightLies(d)) ++n;
  return n;
}

// The sections of the last pass that balance: those landed and those off
// a straight.
int Balanced(const Quill &q) { return q.counts.solved + OffStraight(q); }

// Whether the attempt without the draw bead, from its start `lower` below
// the record, leaves it longer than its material along its landings and
// balancing beyond them: no raise of that attempt lands it.
bool BeyondLandingsWithoutBead(const ProfileDesign &d, double lower) {
  ProfileDesign copy = d;
  copy.next = copy.prev = nullptr;
  copy.shape.drawbead = 0.0f;
  copy.shape.state = 0;
  copy.shape.type = 0;
  copy.part_point[2] -= float(lower);
  Counts c;
  Calculate_2_radii(&copy, nullptr, &c.solved, &c.failed, &c.within);
  return c.solved == 0 && BalancesOnlyBeyondLandings(&copy);
}

// Of the sections the attempt with the draw bead counts as failed, those
// that do not refuse it: those the binder's shape leaves off a straight,
// which without it balance across the same stretch or further, and those
// that without it balance only beyond their landings, which that attempt
// lands at no height either.
int RefuseNothing(const Quill &q) {
  const double lower = double(q.steps) * double(q.step);
  int n = 0;
  for (const ProfileDesign *d = q.first; d; d = d->next)
    if (CountedAsFailed(d) && (BalancesOnlyWhereNoStraightLies(d) || BeyondLandingsWithoutBead(*d, lower))) ++n;
  return n;
}

void Step(Quill *q) {
  Raise(q, q->step);
  q->raise += q->step;
  ++q->steps;
}

// Raises by steps until some profile lands.
void RaiseUntilOneSolves(Quill *q) {
  const long bound = StepsLeft(*q);
  for (long k = 0; q->counts.solved == 0 && k < bound && !NoRaiseLands(q); ++k) {
    Step(q);
    Pass(q);
  }
}

// Raises by steps until at most `threshold` profiles fail; a step that
// balances fewer profiles than the one before is taken back and ends the
// loop (a raise that moves a balance onto a stretch no final straight can
// lie on, the rest of the trace beyond the landings too, as it moves others
// past such a stretch or onto the binder, is no step back).
void RaiseUntilFewFail(Quill *q, int threshold) {
  const long bound = StepsLeft(*q);
  for (long k = 0; q->counts.failed > threshold; ++k) {
    if (k >= bound) {
      q->stop = kRaiseAtLargest;
      return;
    }
    if (NoRaiseLands(q)) {
      q->stop = kRaiseNoneLands;
      return;
    }
    const int balanced_before = Balanced(*q);
    Step(q);
    Pass(q);
    if (Balanced(*q) < balanced_before) {
      Raise(q, -double(q->step));
      Pass(q);
      q->raise -= q->step;
      --q->steps;
      q->stop = kRaiseTakenBack;
      return;
    }
  }
  q->stop = kRaiseFewFailed;
}

void Relink(std::vector<ProfileDesign> *records) {
  ProfileDesign *prev = nullptr;
  for (ProfileDesign &d : *records) {
    d.prev = prev;
    d.next = nullptr;
    if (prev) prev->next = &d;
    prev = &d;
  }
}

}  // namespace

// Counted once per loop: a running "raise + step <= word 0" test never
// fails when tiny steps no longer change the sum. A count beyond a long is
// as many as a long holds.
long StepsLeft(const Quill &q) {
  const double room = double(q.max_raise) - q.raise;
  if (!(room >= 0.0) || !(q.step > 0.0f)) return 0;
  const double steps = std::floor(room / double(q.step) + 1e-9);
  if (!(steps < double(std::numeric_limits<long>::max()))) return std::numeric_limits<long>::max();
  return long(steps);
}

void Raise(Quill *q, double delta) {
  if (q->part) {
    PartOffset(q->part, q->first_profile, q->last_profile, q->first, float(delta), q->offset);
    return;
  }
  for (ProfileDesign *d = q->first; d; d = d->next) d->part_point[2] += float(delta);
}

bool FirstAttempt(Quill *q, const DesignStart &start, float bead) {
  if (start.h.min < start.r1) Raise(q, double(start.r1) - double(start.h.min));
  q->raise = start.r1;
  for (ProfileDesign *d = q->first; d; d = d->next) d->shape.drawbead = bead;
  Pass(q);
  q->steps = 0;
  RaiseUntilOneSolves(q);
  RaiseUntilFewFail(q, q->n / 100);
  LandSteepWhereRootsJump(q->first, &q->counts.solved, &q->counts.failed, &q->counts.within);
  return q->counts.failed - RefuseNothing(*q) <= q->n / 100;
}

// No draw bead, back to the height before the raise steps, then the same
// raise loops with a looser failure threshold.
void SecondAttempt(Quill *q) {
  q->raise_stopped = false;
  for (ProfileDesign *d = q->first; d; d = d->next) {
    d->shape.drawbead = 0.0f;
    d->shape.state = 0;
    d->shape.type = 0;
  }
  const double back = double(q->steps) * double(q->step);
  Raise(q, -back);
  q->raise -= back;
  q->steps = 0;
  Pass(q);
  RaiseUntilOneSolves(q);
  RaiseUntilFewFail(q, q->n / 10);
}

void Redesign(Quill *q, float max_shelf) {
  Counts &c = q->counts;
  Calculate_4_radii(q->first, q->first_profile, &c.solved, &c.failed, &c.within, max_shelf);
  Calculate_6_radii_new(q->first, q->first_profile, &c.solved, &c.failed, &c.within, max_shelf);
}

DesignStart StartOfDesign(const ProfileDesign *first, float r1, HeightRange h, float bead, float max_shelf) {
  DesignStart start{{}, r1, h, bead, max_shelf};
  for (const ProfileDesign *d = first; d; d = d->next) start.records.push_back(*d);
  Relink(&start.records);
  return start;
}

namespace {

// Copies of the records' traces carried on `reach` further in top view
// beyond the end of their landings, as over a binder that reaches that
// much further (trace_beyond.h); the records point into them. A trace whose
// last segment has no length stays as it is.
struct CarriedTraces {
  std::vector<std::vector<SectionPoint>> points;
};

// The points of the binder carried on `reach` beyond the end in top view,
// appended after it: on a straight continuation its end alone, on a bent
// one points along it about as far apart as the last segment is long.
void AppendBeyond(const TraceBeyond &b, double reach, std::vector<SectionPoint> *pts) {
  const SectionPoint last = pts->back(), prev = *b.end.prev;
  if (b.bend == 0.0) {
    const double k = reach / b.run;
    SectionPoint end = last;
    end.x = float(last.x + k * b.dx);
    end.y = float(last.y + k * b.dy);
    end.z = float(last.z + k * b.dz);
    end.length = float(last.length + k * b.chord);
    pts->back().slope = prev.slope;
    pts->back().unlandable = false;
    end.slope = prev.slope;
    end.unlandable = false;
    pts->push_back(end);
    return;
  }
  const double total = LengthBeyond(b, reach);
  const int n = std::max(1, int(std::ceil(total / std::max(b.chord, total / 64.0))));
  pts->back().unlandable = false;
  for (int k = 1; k <= n; ++k) {
    SectionPoint q = PointBeyond(b, total * k / n);
    const SectionPoint &before = pts->back();
    const float a[3] = {before.x, before.y, before.z}, z[3] = {q.x, q.y, q.z};
    q.length = before.length + dist(a, z);
    q.unlandable = false;
    pts->back().slope = uvo_angle(a, z);
    pts->push_back(q);
  }
  pts->back().slope = (*pts)[pts->size() - 2].slope;
}

// The trace beyond `end`, moved out as far as the carried end lies beyond
// it, after the carried end, which takes what `end` carried.
void AppendRest(const SectionPoint &end, std::vector<SectionPoint> *pts) {
  if (!end.next) return;
  const SectionPoint at = pts->back();
  const double dx = double(at.x) - end.x, dy = double(at.y) - end.y, dz = double(at.z) - end.z;
  const double dl = double(at.length) - end.length;
  pts->back().slope = end.slope;
  pts->back().unlandable = end.unlandable;
  for (const SectionPoint *p = end.next; p; p = p->next) {
    SectionPoint q = *p;
    q.x = float(p->x + dx);
    q.y = float(p->y + dy);
    q.z = float(p->z + dz);
    q.length = float(p->length + dl);
    pts->push_back(q);
  }
}

void CarryOn(std::vector<ProfileDesign> *records, double reach, CarriedTraces *c) {
  c->points.resize(records->size());
  for (std::size_t i = 0; i < records->size(); ++i) {
    ProfileDesign &d = (*records)[i];
    TraceBeyond b;
    const SectionPoint *end = d.trace ? LandingEnd(d.trace) : nullptr;
    if (!end) continue;
    // The binder reaching further carries on from where the landings end:
    // the rest of the trace beyond there (a fillet turning down, a face)
    // moves out with its edge, and no straight lies on it there either.
    std::vector<SectionPoint> &pts = c->points[i];
    int cursor = -1;
    for (const SectionPoint *p = d.trace; p; p = p == end ? nullptr : p->next) {
      if (p == d.cursor) cursor = int(pts.size());
      pts.push_back(*p);
    }
    if (TraceBeyondEnd(d.trace, &b)) {
      AppendBeyond(b, reach, &pts);
      AppendRest(*end, &pts);
      // The solve lays such a binder flat with its turned-down edge, and
      // on one that reaches further the blank may lie further out.
      if (end->next) {
        d.available -= float(kTurnedEdgeBlankShift);
        d.shape.available = d.available;
      }
    }
    for (std::size_t k = 0; k < pts.size(); ++k) {
      pts[k].prev = k > 0 ? &pts[k - 1] : nullptr;
      pts[k].next = k + 1 < pts.size() ? &pts[k + 1] : nullptr;
    }
    d.trace = &pts[0];
    d.cursor = cursor >= 0 ? &pts[std::size_t(cursor)] : nullptr;
  }
}

// By record: landed, and for one without a landing the reach it needs.
void NoteLandings(const std::vector<ProfileDesign> &records, std::vector<char> *landed, std::vector<double> *more) {
  for (const ProfileDesign &d : records) {
    landed->push_back(d.shape.state != 0 ? 1 : 0);
    more->push_back(d.shape.state != 0 ? 0.0 : TopViewReach(&d));
  }
}

}  // namespace

double TopViewReach(const ProfileDesign *d) {
  double reach = 0.0;
  TraceBeyond b;
  if (ReachBeyondTrace(d, &reach) != 0 || !TraceBeyondEnd(d->trace, &b)) return -1.0;
  return TopViewBeyond(b, reach);
}

Rerun RerunLanding(const DesignStart &start, const Quill &run, const RerunValues &v) {
  std::vector<ProfileDesign> records = start.records;
  Relink(&records);
  CarriedTraces carried;
  if (v.reach > 0.0) {
    CarryOn(&records, v.reach, &carried);
    // On a binder curved both ways the blank lies further out on one that
    // reaches further.
    for (ProfileDesign &d : records) {
      if (!(d.unfold_shift > 0.0f)) continue;
      d.available -= float(double(d.unfold_shift) * v.reach);
      d.shape.available = d.available;
    }
  }
  if (v.wall_limit >= 0.0f)
    for (ProfileDesign &d : records) d.shape.wall_limit = v.wall_limit;
  // Other radii change the raise's step and the first attempt's start,
  // as the run derives them from the radii.
  float step = run.step;
  DesignStart begin{{}, start.r1, start.h, start.bead, start.max_shelf};
  if ((v.r1 >= 0.0f || v.r2 >= 0.0f) && !records.empty()) {
    const float r1 = v.r1 >= 0.0f ? v.r1 : records[0].shape.r1, r2 = v.r2 >= 0.0f ? v.r2 : records[0].shape.r2;
    for (ProfileDesign &d : records) d.shape.r1 = r1, d.shape.r2 = r2;
    step = (r1 + r2) * 0.25f;
    if (v.r1 >= 0.0f) begin.r1 = r1;
  }
  Quill q{nullptr, nullptr, nullptr, records.empty() ? nullptr : &records[0], nullptr, run.n, step, v.max_raise,
          0.0,     0,       Counts{}, false, kRaiseFewFailed};
  Rerun r{};
  r.accepted = FirstAttempt(&q, begin, v.bead);
  r.failed_first = q.counts.failed;
  NoteLandings(records, &r.landed_first, &r.more_first);
  if (!r.accepted) SecondAttempt(&q);
  NoteLandings(records, &r.landed, &r.more);
  if (v.max_shelf >= 0.0f && q.first) {
    Redesign(&q, v.max_shelf);
    for (const ProfileDesign &d : records) {
      r.designed.push_back(d.shape.state == 1 ? 1 : 0);
      r.state.push_back(d.shape.state);
    }
  }
  return r;
}
