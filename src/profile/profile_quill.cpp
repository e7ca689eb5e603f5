// The shape design of one profile group: land every profile, raise the part
// while too many fail, redesign the steep ones, emit, and grade the result.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "PmxRecord.h"
#include "binder_unfolding.h"
#include "model.h"
#include "profile.h"
#include "profile_design.h"
#include "profile_hints.h"
#include "profile_nobinder.h"
#include "profile_quill.h"
#include "profile_raise.h"
#include "profile_stage.h"
#include "shape_arc.h"

namespace {

// Radii below the least act as the least.
constexpr float kMinRadius = static_cast<float>(kShapeMinRadius);

bool HasTrace(const ProfileDesign *d) { return d->trace && d->trace->next; }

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

// Why a record's profile gets no chain from the design; raisable when a
// raise the design did not try lands it.
int DesignCause(const ProfileDesign *d, bool raisable) {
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
      if (raisable) return kCauseRaiseNotTried;
      return BalancesOnlyWhereNoStraightLies(d) ? kCauseNoStraight : kCauseNoLanding;
  }
}

void SetDesignCauses(const ProfileDesign *first, Profile *first_profile, const std::vector<char> &raisable) {
  Profile *p = first_profile;
  std::size_t i = 0;
  for (const ProfileDesign *d = first; d && p; d = d->next, p = p->next, ++i)
    p->cause = DesignCause(d, i < raisable.size() && raisable[i]);
}

// What a design on a binder tells beyond its records: the first attempt's
// failures, the end balances of each attempt, where the raise left the
// part, and by record whether a raise it did not try lands it.
struct BinderDesign {
  int failed_with_bead = 0;
  EndBalance with_bead{}, without_bead{};
  RaiseEnd raise_end{};
  UpperBlockMover upper_block{};
  StraightMover no_straight{};
  std::vector<char> raisable;
};

// Designs the records with a binder; returns accepted.
bool DesignOnBinder(Quill *q, const DesignParameters &dp, float r1, HeightRange h, BinderDesign *out) {
  const DesignStart start = StartOfDesign(q->first, r1, h, dp.drawbead_distance, dp.max_shelf_length);
  const bool accepted = FirstAttempt(q, start, start.bead);
  out->failed_with_bead = q->counts.failed;
  out->with_bead = CountEndBalances(*q, true, start, !accepted);
  if (!accepted) {
    SecondAttempt(q);
    out->without_bead = CountEndBalances(*q, false, start, true);
  }
  out->raise_end = EndOfRaise(*q, accepted, start, &out->raisable);
  Redesign(q, dp.max_shelf_length);
  std::vector<char> upper;
  for (const ProfileDesign *d = q->first; d; d = d->next) upper.push_back(DesignCause(d, false) == kCauseUpperBlock);
  out->upper_block = DesignerOfUpperBlocks(*q, start, upper, dp.wall_angle_limit);
  std::vector<char> off_straight;
  for (const ProfileDesign *d = q->first; d; d = d->next)
    off_straight.push_back(DesignCause(d, off_straight.size() < out->raisable.size() &&
                                              out->raisable[off_straight.size()]) == kCauseNoStraight);
  out->no_straight = MoverOffStraightStretches(*q, start, off_straight);
  return accepted;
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
  Quill q{part,   first_profile, last_profile, head, offset, std::max(n, 0), (dp.radius1 + dp.radius2) * 0.25f,
          dp.max_raise, 0.0, 0, Counts{}, false, kRaiseFewFailed};
  bool accepted = false;
  HeightRange h;
  BinderDesign b;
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
    SetUnfoldShifts(UnfoldingOf(binder), head);
    accepted = DesignOnBinder(&q, dp, dp.radius1, h, &b);
    RegisterProfile(head, first_profile);
  }
  SetDesignCauses(head, first_profile, b.raisable);
  DeleteDesignRecords(&head, &tail);
  if (report)
    *report = QuillReport{q.n,     q.counts.solved, q.counts.failed, q.counts.within, accepted,
                          q.raise, h.min,           h.max,           b.failed_with_bead, level,
                          q.raise_stopped, b.with_bead, b.without_bead, b.raise_end, b.upper_block,
                          b.no_straight};
  return QualityCode(accepted, q.n, q.counts.solved, q.counts.failed, q.raise, h.max - h.min);
}

int Interface_Quill(Model *part, Model *binder, Profile *first_profile, Profile *last_profile, float *offset) {
  return DesignProfileGroup(part, binder, first_profile, last_profile, offset, nullptr);
}
