// The landing of a design on a binder: the raise loops of its two attempts,
// and their re-run on copies of the records.
#include "profile_raise.h"

#include <cmath>
#include <limits>

#include "profile.h"
#include "profile_quill.h"

namespace {

// A fresh pass of the two-radius landing over every record.
void Pass(Quill *q) {
  q->counts = Counts{};
  Calculate_2_radii(q->first, q->first_profile, &q->counts.solved, &q->counts.failed, &q->counts.within);
}

// True when no further raise can land a record that the last pass left
// without a landing: raising on would only move the part.
bool NoRaiseLands(Quill *q) {
  for (const ProfileDesign *d = q->first; d; d = d->next)
    if (d->shape.state == 0 && !LandingOutOfReach(d)) return false;
  q->raise_stopped = true;
  return true;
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
// lands fewer profiles than the one before is taken back and ends the loop.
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
    const int solved_before = q->counts.solved;
    Step(q);
    Pass(q);
    if (q->counts.solved < solved_before) {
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
  return q->counts.failed <= q->n / 100;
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

DesignStart StartOfDesign(const ProfileDesign *first, float r1, HeightRange h, float bead) {
  DesignStart start{{}, r1, h, bead};
  for (const ProfileDesign *d = first; d; d = d->next) start.records.push_back(*d);
  Relink(&start.records);
  return start;
}

Rerun RerunLanding(const DesignStart &start, const Quill &run, float bead, float max_raise) {
  std::vector<ProfileDesign> records = start.records;
  Relink(&records);
  Quill q{nullptr, nullptr, nullptr, records.empty() ? nullptr : &records[0], nullptr, run.n, run.step, max_raise,
          0.0,     0,       Counts{}, false, kRaiseFewFailed};
  Rerun r{};
  r.accepted = FirstAttempt(&q, start, bead);
  r.failed_first = q.counts.failed;
  if (!r.accepted) SecondAttempt(&q);
  for (const ProfileDesign &d : records) r.landed.push_back(d.shape.state != 0 ? 1 : 0);
  return r;
}
