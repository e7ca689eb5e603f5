// The shape design of one profile group: land every profile, raise the part
// while too many fail, redesign the steep ones, emit, and grade the result.
#include <algorithm>
#include <cmath>
#include <limits>

#include "PmxRecord.h"
#include "model.h"
#include "profile.h"
#include "profile_design.h"
#include "profile_nobinder.h"
#include "profile_quill.h"
#include "profile_stage.h"
#include "shape_arc.h"

namespace {

// Radii below the least act as the least.
constexpr float kMinRadius = static_cast<float>(kShapeMinRadius);

struct Counts {
  int solved = 0;
  int failed = 0;
  int within = 0;
};

// The run state of one design: the lists, the raise and its step.
struct Quill {
  Model *part;
  Profile *first_profile;
  Profile *last_profile;
  ProfileDesign *first;
  float *offset;
  int n;            // number of records
  float step;       // (R1 + R2) / 4
  float max_raise;  // word 0
  double raise;     // accumulated raise; double so tiny steps still add up
  int steps;        // raise steps taken
  Counts counts;
  int failed_with_bead;  // the first attempt's last pass
  bool raise_stopped;    // a raise loop ended with no raise left that lands a profile
  EndBalance with_bead, without_bead;
};

bool HasTrace(const ProfileDesign *d) { return d->trace && d->trace->next; }

// A fresh pass of the two-radius landing over every record.
void Pass(Quill *q) {
  q->counts = Counts{};
  Calculate_2_radii(q->first, q->first_profile, &q->counts.solved, &q->counts.failed, &q->counts.within);
}

void Raise(Quill *q, double delta) {
  PartOffset(q->part, q->first_profile, q->last_profile, q->first, float(delta), q->offset);
}

// How many steps fit between the raise and word 0. Counted once per loop: a
// running "raise + step <= word 0" test never fails when tiny steps no
// longer change the sum. A count beyond a long is as many as a long holds.
long StepsLeft(const Quill &q) {
  const double room = double(q.max_raise) - q.raise;
  if (!(room >= 0.0) || !(q.step > 0.0f)) return 0;
  const double steps = std::floor(room / double(q.step) + 1e-9);
  if (!(steps < double(std::numeric_limits<long>::max()))) return std::numeric_limits<long>::max();
  return long(steps);
}

// True when no further raise can land a record that the last pass left
// without a landing: raising on would only move the part.
bool NoRaiseLands(Quill *q) {
  for (const ProfileDesign *d = q->first; d; d = d->next)
    if (d->shape.state == 0 && !LandingOutOfReach(d)) return false;
  q->raise_stopped = true;
  return true;
}

// Raises by steps until some profile lands.
void RaiseUntilOneSolves(Quill *q) {
  const long bound = StepsLeft(*q);
  for (long k = 0; q->counts.solved == 0 && k < bound && !NoRaiseLands(q); ++k) {
    Raise(q, q->step);
    q->raise += q->step;
    ++q->steps;
    Pass(q);
  }
}

// Raises by steps until at most `threshold` profiles fail; a step that
// lands fewer profiles than the one before is taken back and ends the loop.
void RaiseUntilFewFail(Quill *q, int threshold) {
  const long bound = StepsLeft(*q);
  for (long k = 0; q->counts.failed > threshold && k < bound && !NoRaiseLands(q); ++k) {
    const int solved_before = q->counts.solved;
    Raise(q, q->step);
    q->raise += q->step;
    ++q->steps;
    Pass(q);
    if (q->counts.solved < solved_before) {
      Raise(q, -double(q->step));
      Pass(q);
      q->raise -= q->step;
      --q->steps;
      return;
    }
  }
}

struct HeightRange {
  float min = 0.0f;
  float max = 0.0f;
};

// Heights of the part points above the first points of their traces;
// records without a trace segment take no part.
HeightRange Heights(const ProfileDesign *first) {
  HeightRange r;
  bool any = false;
  for (const ProfileDesign *d = first; d; d = d->next) {
    if (!HasTrace(d)) continue;
    const float h = d->part_point[2] - d->trace->z;
    r.min = any ? std::min(r.min, h) : h;
    r.max = any ? std::max(r.max, h) : h;
    any = true;
  }
  return r;
}

void Redesign(Quill *q, float max_shelf) {
  Counts &c = q->counts;
  Calculate_4_radii(q->first, q->first_profile, &c.solved, &c.failed, &c.within, max_shelf);
  Calculate_6_radii_new(q->first, q->first_profile, &c.solved, &c.failed, &c.within, max_shelf);
}

// A record longer than its material at the end of its trace: what the
// binder's reach and the draw bead would have to be for it to balance.
void CountLonger(const ProfileDesign *d, float balance, EndBalance *e) {
  ++e->longer;
  double reach = 0.0;
  if (e->reach >= 0.0) e->reach = ReachBeyondTrace(d, &reach) == 0 ? std::max(e->reach, reach) : -1.0;
  // The draw bead adds to the material alone, 1.5 times over.
  e->bead = std::max(e->bead, double(d->shape.drawbead) + balance / 1.5);
}

// The largest value of a radius of the record, below the one it has, that
// lands it within the wall-angle limit; -1 when none down to the least does.
double RadiusThatLands(const ProfileDesign *d, float ProfileShape::*radius) {
  ProfileDesign copy = *d;
  double lo = kMinRadius, hi = copy.shape.*radius;
  copy.shape.*radius = kMinRadius;
  if (!(hi > lo) || !LandsWithinLimit(&copy)) return -1.0;
  while (hi - lo > 1e-3 * (1.0 + lo)) {
    const double mid = 0.5 * (lo + hi);
    copy.shape.*radius = float(mid);
    (LandsWithinLimit(&copy) ? lo : hi) = mid;
  }
  return lo;
}

// A record with no room at the end of its trace: the radii that land it.
void CountNoRoom(const ProfileDesign *d, EndBalance *e) {
  ++e->no_room;
  const double r1 = RadiusThatLands(d, &ProfileShape::r1), r2 = RadiusThatLands(d, &ProfileShape::r2);
  if (r1 >= 0.0) e->room_r1 = std::min(e->room_r1, r1);
  if (r2 >= 0.0) e->room_r2 = std::min(e->room_r2, r2);
}

// The records the last pass left without a landing, by their balance at
// the end of the trace.
EndBalance CountEndBalances(const Quill &q) {
  EndBalance e{true, 0, 0, 0, q.raise, 0.0, 0.0, 0, 1e30, 1e30};
  for (const ProfileDesign *d = q.first; d; d = d->next) {
    if (d->shape.state != 0) continue;
    float balance = 0.0f;
    const int end = EndOfTraceBalance(d, &balance);
    if (end != 0) {
      ++e.no_shape;
      if (end == 1) CountNoRoom(d, &e);
    } else if (balance > 0.0f) {
      CountLonger(d, balance, &e);
    } else {
      ++e.shorter;
    }
  }
  if (e.room_r1 > 1e29) e.room_r1 = -1.0;
  if (e.room_r2 > 1e29) e.room_r2 = -1.0;
  return e;
}

// The second attempt: no draw bead, back to the height before the raise
// steps, then the same raise loops with a looser failure threshold.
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

// Designs the records with a binder; returns accepted.
bool DesignOnBinder(Quill *q, const DesignParameters &dp, float r1, HeightRange h) {
  if (h.min < r1) Raise(q, double(r1) - double(h.min));
  q->raise = r1;
  for (ProfileDesign *d = q->first; d; d = d->next) d->shape.drawbead = dp.drawbead_distance;
  Pass(q);
  q->steps = 0;
  RaiseUntilOneSolves(q);
  RaiseUntilFewFail(q, q->n / 100);
  LandSteepWhereRootsJump(q->first, &q->counts.solved, &q->counts.failed, &q->counts.within);
  const bool accepted = q->counts.failed <= q->n / 100;
  q->failed_with_bead = q->counts.failed;
  q->with_bead = CountEndBalances(*q);
  if (!accepted) {
    SecondAttempt(q);
    q->without_bead = CountEndBalances(*q);
  }
  Redesign(q, dp.max_shelf_length);
  return accepted;
}

// Where the shelf search of a record left steep ended, its upper block
// alone, with a wall of length 0, falls below the landing: no lower wall
// fits under it, whatever the shelf.
bool UpperBlockBelowLanding(const ProfileDesign *d) {
  const SectionPoint *at = d->cursor;
  if (!at) return false;
  ProfileShape s = d->shape;
  s.alpha = s.wall_limit;
  s.bump_angle = 0.0f;
  s.shelf_slope = at->slope < 0.0f ? 0.0f : at->slope;
  const double fall = double(s.first_straight) * std::sin(double(s.beta)) + LeastDepth(&s, kUpperBlock);
  return double(d->part_point[2]) - at->z < fall;
}

// Why a record's profile gets no chain from the design.
int DesignCause(const ProfileDesign *d) {
  if (!HasTrace(d)) return kCauseNoTrace;
  switch (d->shape.state) {
    case 1:
      return kCauseNone;
    case 2:
      return UpperBlockBelowLanding(d) ? kCauseUpperBlock : kCauseWallLimit;
    case 3:
      return kCauseShelf;
    case -2:
      return kCauseNoBalance;
    default:
      return kCauseNoLanding;
  }
}

void SetDesignCauses(const ProfileDesign *first, Profile *first_profile) {
  Profile *p = first_profile;
  for (const ProfileDesign *d = first; d && p; d = d->next, p = p->next) p->cause = DesignCause(d);
}

}  // namespace

int QualityCode(bool accepted, int n, int solved, int failed, double raise, float height_range) {
  if (accepted) return raise < double(height_range) ? 6 : 1;
  int code = 0;
  if (double(failed) > 0.2 * n) code = 3;
  if (double(solved) < 0.1 * n) code = 4;
  if (raise < double(height_range)) code = 5;
  return code;
}

int DesignProfileGroup(Model *part, Model *binder, Profile *first_profile, Profile *last_profile, float *offset,
                       QuillReport *report) {
  if (report) *report = QuillReport{};
  if (!part || !part->pmx || !first_profile) return 0;
  DesignParameters dp = part->pmx->dp;
  dp.radius1 = std::max(dp.radius1, kMinRadius);
  dp.radius2 = std::max(dp.radius2, kMinRadius);
  ProfileDesign *head = nullptr;
  ProfileDesign *tail = nullptr;
  const int n = CreateDesignRecords(part, first_profile, &dp, &head, &tail);
  Quill q{part, first_profile, last_profile, head, offset, std::max(n, 0),
          (dp.radius1 + dp.radius2) * 0.25f, dp.max_raise, 0.0, 0, Counts{}, 0, false, {}, {}};
  bool accepted = false;
  HeightRange h;
  float level = std::numeric_limits<float>::quiet_NaN();
  if (n < 0) {
    // Some record could not be made: nothing is designed.
  } else if (!binder) {
    // Graded by the wall angle pass, with no raise and no height range.
    NoBinderResult r{};
    DesignWithoutBinder(head, first_profile, dp.max_shelf_length, &r);
    q.counts = Counts{r.solved, r.unsolved, r.within};
    level = r.z0;
    accepted = q.counts.failed <= q.n / 100;
  } else {
    h = Heights(head);
    accepted = DesignOnBinder(&q, dp, dp.radius1, h);
    RegisterProfile(head, first_profile);
  }
  SetDesignCauses(head, first_profile);
  DeleteDesignRecords(&head, &tail);
  if (report)
    *report = QuillReport{q.n,     q.counts.solved, q.counts.failed, q.counts.within,    accepted,
                          q.raise, h.min,           h.max,           q.failed_with_bead, level,
                          q.raise_stopped, q.with_bead, q.without_bead};
  return QualityCode(accepted, q.n, q.counts.solved, q.counts.failed, q.raise, h.max - h.min);
}

int Interface_Quill(Model *part, Model *binder, Profile *first_profile, Profile *last_profile, float *offset) {
  return DesignProfileGroup(part, binder, first_profile, last_profile, offset, nullptr);
}
