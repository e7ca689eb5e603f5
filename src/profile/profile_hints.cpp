// The hint searches: for the records a design left without a landing,
// the values of the binder and the configuration shown to land them.
#include "profile_hints.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "profile.h"
#include "shape_arc.h"

namespace {

// Radii below the least act as the least.
constexpr float kMinRadius = static_cast<float>(kShapeMinRadius);
// Raise steps tried beyond the largest raise where the steps reached it.
constexpr long kStepsBeyond = 4;

// The float a configuration line gives for the value as the console
// prints it.
float AsPrinted(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  float f = 0.0f;
  std::from_chars(text, text + std::strlen(text), f);
  return f;
}

// A record longer than its material at the end of its trace: how far the
// binder would have to reach beyond it, and the draw bead, for it to
// balance there.
// True when it has a figure.
bool CountLonger(const ProfileDesign *d, float balance, EndBalance *e) {
  ++e->longer;
  // The draw bead adds to the material alone, 1.5 times over.
  e->bead = std::max(e->bead, double(d->shape.drawbead) + balance / 1.5);
  const double reach = TopViewReach(d);
  if (reach >= 0.0) {
    e->reach = std::max(e->reach, reach);
    return true;
  }
  ++e->beyond_reach;
  return false;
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

// Values of a re-run that goes on through the redesigns, with the run's
// largest shelf length.
RerunValues Redesigned(const DesignStart &start, float bead, float max_raise) {
  RerunValues v{bead, max_raise};
  v.max_shelf = start.max_shelf;
  return v;
}

// The design's landing re-run with another draw bead, or another largest
// raise (then with the redesigns too), each as a configuration line gives
// it; every other value as the run had it.
Rerun WithBead(const DesignStart &start, const Quill &q, double bead) {
  return RerunLanding(start, q, RerunValues{AsPrinted(bead), q.max_raise});
}
Rerun WithLargestRaise(const DesignStart &start, const Quill &q, double largest) {
  return RerunLanding(start, q, Redesigned(start, start.bead, AsPrinted(largest)));
}

// True when every flagged record landed: in the first attempt, or when the
// landing ends.
bool LandsAll(const std::vector<char> &landed, const std::vector<char> &flagged) {
  for (std::size_t i = 0; i < flagged.size() && i < landed.size(); ++i)
    if (flagged[i] && !landed[i]) return false;
  return true;
}

// Of the flagged records, how many the redesigns of a re-run left steep
// without a shelf and with a shelf too long.
void Undesigned(const Rerun &r, const std::vector<char> &flagged, int *steep, int *shelf) {
  *steep = *shelf = 0;
  for (std::size_t i = 0; i < flagged.size() && i < r.state.size(); ++i) {
    if (!flagged[i]) continue;
    if (r.state[i] == 2) ++*steep;
    if (r.state[i] == 3) ++*shelf;
  }
}

// How many flagged records landed.
int LandedCount(const std::vector<char> &landed, const std::vector<char> &flagged) {
  int n = 0;
  for (std::size_t i = 0; i < flagged.size() && i < landed.size(); ++i) n += flagged[i] && landed[i] ? 1 : 0;
  return n;
}

// Of a re-run's first attempt: whether it stood, and how many sections it
// left without a landing.
struct AttemptOutcome {
  bool stands = true;
  int left = 0;
};
AttemptOutcome OutcomeOf(const Rerun &r) { return AttemptOutcome{r.accepted, r.failed_first}; }

// The least largest raise, one to four steps beyond the run's, whose
// re-run lands every flagged record (in the first attempt when asked, the
// attempt standing too), or where none does the least that lands the most
// of them, an attempt that stands before one refused (*landed: how many;
// *outcome: its first attempt); -1 when none lands one.
double LargestRaiseThatLands(const Quill &q, const DesignStart &start, const std::vector<char> &flagged,
                             bool first_attempt, Rerun *found, int *landed = nullptr,
                             AttemptOutcome *outcome = nullptr) {
  const int all = LandedCount(flagged, flagged);
  double best = -1.0;
  int most = 0;
  bool stands = false;
  const auto done = [&] { return most == all && (!first_attempt || stands); };
  for (long k = 1; k <= kStepsBeyond && !done(); ++k) {
    const double largest = double(q.max_raise) + double(k) * q.step;
    Rerun r = WithLargestRaise(start, q, largest);
    const int n = LandedCount(first_attempt ? r.landed_first : r.landed, flagged);
    const bool now = !first_attempt || r.accepted;
    if (n > 0 && (now && !stands ? true : now == stands && n > most)) {
      most = n;
      stands = now;
      best = AsPrinted(largest);
      if (outcome) *outcome = OutcomeOf(r);
      if (found) *found = std::move(r);
    }
  }
  if (landed) *landed = most;
  return landed || most == all ? best : -1.0;
}

// The draw bead that balances the longer records at the ends of their
// traces, tried in the landing re-run: it must land them all.
void TryBead(const Quill &q, const DesignStart &start, const std::vector<char> &longer, EndBalance *e) {
  const Rerun r = WithBead(start, q, e->bead);
  e->bead_lands = LandsAll(r.landed, longer);
  e->bead_left = r.failed_first;
}

// Bit k - 1 set when k more raise steps land the record, k = 1 to tries.
unsigned RaisesThatLand(const ProfileDesign *d, const Quill &q, long tries, bool steep) {
  ProfileDesign raised = *d;
  raised.next = nullptr;
  raised.prev = nullptr;
  unsigned lands = 0;
  for (long k = 1; k <= tries; ++k) {
    raised.part_point[2] += q.step;  // as a raise step adds it
    if (LandingOutOfReach(&raised)) break;
    ProfileDesign trial = raised;
    int solved = 0, failed = 0, within = 0;
    Calculate_2_radii(&trial, nullptr, &solved, &failed, &within);
    // As the first attempt lands where the roots jump after its raises.
    if (solved == 0 && steep) LandSteepWhereRootsJump(&trial, &solved, &failed, &within);
    if (solved > 0) lands |= 1u << (k - 1);
  }
  return lands;
}

// The draw beads at which the record lands where the design left it. The
// material grows by 1.5 times the bead, so the balance at every trace point
// falls by as much, and the walk lands where the balance changes sign:
// above the bead that balances it at the end of the trace and below the one
// that balances it where the walk starts.
bool BeadWindow(const ProfileDesign *d, double *lo, double *hi) {
  float first = 0.0f, last = 0.0f;
  if (StartOfTraceBalance(d, &first) != 0 || EndOfTraceBalance(d, &last) != 0) return false;
  *lo = double(d->shape.drawbead) + last / 1.5;
  *hi = double(d->shape.drawbead) + first / 1.5;
  return *lo < *hi;
}

// A draw bead inside the window of every record that landed or that a
// raise lands, rounded to 0.01; -1 when those windows leave none.
double BeadForAll(const Quill &q, const std::vector<char> &raisable) {
  double lo = 0.0, hi = 1e30;
  std::size_t i = 0;
  for (const ProfileDesign *d = q.first; d; d = d->next, ++i) {
    double a = 0.0, b = 0.0;
    if ((d->shape.state != 0 || (i < raisable.size() && raisable[i])) && BeadWindow(d, &a, &b)) {
      lo = std::max(lo, a);
      hi = std::min(hi, b);
    }
  }
  if (!(hi < 1e29)) return -1.0;  // no window at all
  const double bead = std::round(50.0 * (lo + hi)) / 100.0;
  return bead > lo && bead < hi ? bead : -1.0;
}

// The value of the configuration that lands every raisable record in the
// landing re-run with it: a largest raise up to the raise that lands them
// where it lies beyond the largest, else, when the last attempt had the
// draw bead, a draw bead that every record's window holds; with how many
// of them the redesigns then leave without a profile.
void FindMover(const Quill &q, const DesignStart &start, const std::vector<char> &raisable, double highest,
               RaiseEnd *r) {
  if (highest > double(q.max_raise)) {
    const Rerun rerun = WithLargestRaise(start, q, highest);
    if (LandsAll(rerun.landed, raisable)) {
      r->mover = kMoveLargestRaise;
      r->mover_value = AsPrinted(highest);
      Undesigned(rerun, raisable, &r->mover_steep, &r->mover_shelf);
      return;
    }
  }
  if (!r->with_bead) return;
  const double bead = BeadForAll(q, raisable);
  if (bead < 0.0) return;
  const Rerun rerun = RerunLanding(start, q, Redesigned(start, AsPrinted(bead), q.max_raise));
  if (LandsAll(rerun.landed, raisable)) {
    r->mover = kMoveBead;
    r->mover_value = bead;
    Undesigned(rerun, raisable, &r->mover_steep, &r->mover_shelf);
  }
}

// The records the last pass left without a landing that no raise of their
// own lands: a larger largest raise may still land them where the raise
// ended at the largest, through the other records' landings.
void FindRestMover(const Quill &q, const DesignStart &start, const std::vector<char> &raisable, RaiseEnd *r) {
  if (q.stop != kRaiseAtLargest) return;
  std::vector<char> rest(raisable.size(), 0);
  bool any = false;
  std::size_t i = 0;
  for (const ProfileDesign *d = q.first; d && i < rest.size(); d = d->next, ++i)
    if (d->shape.state == 0 && !raisable[i] && d->trace && d->trace->next && !BalancesOnlyWhereNoStraightLies(d)) {
      rest[i] = 1;
      any = true;
    }
  if (!any) return;
  Rerun found;
  r->rest_raise = LargestRaiseThatLands(q, start, rest, false, &found);
  if (r->rest_raise >= 0.0) Undesigned(found, rest, &r->rest_steep, &r->rest_shelf);
}

// The binder's reach, as printed, at which the landing re-run on the traces
// carried on that far lands every flagged record in the attempt (the first
// one, or as the landing ends): first `reach`, the most any needs where the
// attempt left the part, then more by what the re-run's own failures still
// need (a reach moves the raise too), a few times over; -1 where none does.
// Of a try that leaves some: the reach and how many (*tried, *left); of the
// first attempt landing them all but refused: how many it leaves.
constexpr int kReachTries = 6;
struct ReachTry {
  double tried = 0.0;
  int left = 0;
  int left_first = 0;
  std::vector<char> landed;  // by record, of the try that lands them
};
double ReachThatLands(const Quill &q, const DesignStart &start, bool first_attempt, const std::vector<char> &flagged,
                      double reach, ReachTry *t) {
  for (int k = 0; k < kReachTries; ++k) {
    RerunValues v{start.bead, q.max_raise};
    v.reach = reach;
    const Rerun r = RerunLanding(start, q, v);
    const std::vector<char> &landed = first_attempt ? r.landed_first : r.landed;
    const std::vector<double> &more = first_attempt ? r.more_first : r.more;
    double need = 0.0;
    int left = 0;
    bool figure = true;
    for (std::size_t i = 0; i < flagged.size() && i < landed.size(); ++i) {
      if (!flagged[i] || landed[i]) continue;
      ++left;
      if (more[i] > 0.0) need = std::max(need, more[i]);
      else figure = false;
    }
    if (left == 0) {
      if (first_attempt && !r.accepted) t->left_first = r.failed_first;
      t->landed = r.landed;
      return reach;
    }
    t->tried = reach;
    t->left = left;
    if (!figure || !(need > 0.0)) break;
    reach = HintUp(reach + need);
  }
  return -1.0;
}

void VerifyReach(const Quill &q, const DesignStart &start, bool first_attempt, const std::vector<char> &flagged,
                 EndBalance *e) {
  ReachTry t{e->reach_tried, e->reach_left, e->reach_left_first, {}};
  e->reach = ReachThatLands(q, start, first_attempt, flagged, HintUp(e->reach), &t);
  e->reach_tried = t.tried;
  e->reach_left = t.left;
  e->reach_left_first = t.left_first;
}

// A radius, as the hint prints it, with which the landing re-run lands
// every record without room in the attempt; -1 where it leaves one.
double RoomRadiusThatLands(const Quill &q, const DesignStart &start, bool first_attempt,
                           const std::vector<char> &flagged, double radius, float RerunValues::*which) {
  if (!(radius >= 0.0)) return radius;
  RerunValues v{start.bead, q.max_raise};
  v.*which = AsPrinted(HintDown(radius));
  const Rerun r = RerunLanding(start, q, v);
  return LandsAll(first_attempt ? r.landed_first : r.landed, flagged) ? radius : -1.0;
}

}  // namespace

RaiseEnd EndOfRaise(const Quill &q, bool with_bead, const DesignStart &start, std::vector<char> *raisable) {
  const long within = StepsLeft(q);
  RaiseEnd r{true, with_bead, q.raise, q.max_raise, q.step, within > 0, q.stop, 0, -1.0, kMoveNone, 0.0,
             0,    0,         -1.0,    0,           0};
  raisable->assign(std::size_t(q.n), 0);
  if (q.stop == kRaiseNoneLands || !q.first) return r;
  const long tries = within > 0 ? std::min(within, kStepsBeyond) : kStepsBeyond;
  unsigned common = ~0u;
  long highest = 0;  // the most steps a raisable record needs
  std::size_t i = 0;
  for (const ProfileDesign *d = q.first; d && i < raisable->size(); d = d->next, ++i) {
    if (d->shape.state != 0 || !d->trace || !d->trace->next) continue;
    const unsigned lands = RaisesThatLand(d, q, tries, with_bead);
    if (!lands) continue;
    (*raisable)[i] = 1;
    ++r.raisable;
    common &= lands;
    long k = 1;
    while (!(lands & (1u << (k - 1)))) ++k;
    highest = std::max(highest, k);
  }
  FindRestMover(q, start, *raisable, &r);
  if (r.raisable == 0) return r;
  if (common) {
    long k = 1;
    while (!(common & (1u << (k - 1)))) ++k;
    r.lands_at = q.raise + double(k) * q.step;
  }
  FindMover(q, start, *raisable, q.raise + double(highest) * q.step, &r);
  return r;
}

double HintUp(double x) { return std::ceil(x * 100.0 - 1e-9) / 100.0; }
double HintDown(double x) { return std::floor(x * 100.0 + 1e-9) / 100.0; }

StraightMover MoverOffStraightStretches(const Quill &q, const DesignStart &start, const std::vector<char> &flagged) {
  StraightMover m{0, kMoveNone, 0.0, false, false};
  // The draw bead adds to the material alone, 1.5 times over: the least
  // that makes each balance fall below 0 before its stretch, the most that
  // keeps it above 0 beyond it.
  double least = 0.0, most = 1e30, reach = 0.0;
  bool all_before = true, all_beyond = true, any_rest = false, all_rest = true;
  std::size_t i = 0;
  for (const ProfileDesign *d = q.first; d; d = d->next, ++i) {
    if (i >= flagged.size() || !flagged[i]) continue;
    ++m.count;
    float before = 0.0f, beyond = 0.0f;
    const int found = BalancesAroundNoStraight(d, &before, &beyond);
    all_before = all_before && (found & 1) && before > 0.0f;
    all_beyond = all_beyond && (found & 2) && beyond < 0.0f;
    any_rest = any_rest || (found & kBeyondLandings);
    all_rest = all_rest && (found & kBeyondLandings);
    if (found & 1) least = std::max(least, double(d->shape.drawbead) + before / 1.5);
    if (found & 2) most = std::min(most, double(d->shape.drawbead) + beyond / 1.5);
    reach = std::max(reach, TopViewReach(d));
  }
  if (m.count == 0) return m;
  // The value must land them, and as many sections in all as the run.
  const std::vector<char> all(flagged.size(), 1);
  int landed = 0;
  for (const ProfileDesign *d = q.first; d; d = d->next) landed += d->shape.state != 0 ? 1 : 0;
  const auto keeps = [&](const std::vector<char> &by_record) { return LandedCount(by_record, all) >= landed; };
  const auto lands = [&](double bead) {
    const Rerun r = WithBead(start, q, bead);
    return LandsAll(r.landed, flagged) && keeps(r.landed);
  };
  if (all_before && lands(HintUp(least))) {
    m.mover = kMoveBead;
    m.value = HintUp(least);
    m.before = true;
    return m;
  }
  if (all_beyond && most >= 0.0 && lands(HintDown(most))) {
    m.mover = kMoveBead;
    m.value = HintDown(most);
    m.beyond = true;
    return m;
  }
  // A larger raise lengthens the chains, and their balances move on past
  // the stretch, or onto the binder before it where they were shorter
  // there with the draw bead and the attempt with it then stands.
  Rerun found;
  const double raise = LargestRaiseThatLands(q, start, flagged, false, &found);
  if (raise >= 0.0 && keeps(found.landed)) {
    m.mover = kMoveLargestRaise;
    m.value = raise;
    m.beyond = !any_rest;
    m.before = all_rest;
    return m;
  }
  // Past the end of their landings, a binder that reaches further carries
  // the stretch out with its edge, and they land before it.
  ReachTry t;
  if (reach > 0.0 && (reach = ReachThatLands(q, start, false, flagged, HintUp(reach), &t)) >= 0.0 &&
      keeps(t.landed)) {
    m.mover = kMoveReach;
    m.value = reach;
    m.before = true;
  }
  return m;
}

EndBalance CountEndBalances(const Quill &q, bool bead_attempt, const DesignStart &start, bool shown) {
  EndBalance e{true, 0, 0, 0, q.raise, -1.0, 0, 0.0, 0, 0.0, false, 0, 0, 1e30, 1e30, -1.0, 0};
  e.sections = q.n;
  std::vector<char> longer(std::size_t(q.n), 0), figured(std::size_t(q.n), 0), shorter(std::size_t(q.n), 0),
      no_room(std::size_t(q.n), 0);
  std::size_t i = 0;
  for (const ProfileDesign *d = q.first; d; d = d->next, ++i) {
    // Those that balance where no final straight lies have lines of their own.
    if (d->shape.state != 0 || BalancesOnlyWhereNoStraightLies(d)) continue;
    float balance = 0.0f;
    const int end = EndOfTraceBalance(d, &balance);
    if (end != 0) {
      ++e.no_shape;
      if (end == 1) CountNoRoom(d, &e);
      if (end == 1 && i < no_room.size()) no_room[i] = 1;
    } else if (balance > 0.0f) {
      const bool figure = CountLonger(d, balance, &e);
      if (i < longer.size()) {
        longer[i] = 1;
        figured[i] = figure ? 1 : 0;
      }
    } else {
      ++e.shorter;
      if (i < shorter.size()) shorter[i] = 1;
    }
  }
  if (e.room_r1 > 1e29) e.room_r1 = -1.0;
  if (e.room_r2 > 1e29) e.room_r2 = -1.0;
  e.bead = HintUp(e.bead);
  e.room_r1 = RoomRadiusThatLands(q, start, bead_attempt, no_room, e.room_r1, &RerunValues::r1);
  e.room_r2 = RoomRadiusThatLands(q, start, bead_attempt, no_room, e.room_r2, &RerunValues::r2);
  if (!shown) return e;
  if (e.reach >= 0.0) VerifyReach(q, start, bead_attempt, figured, &e);
  if (bead_attempt && e.longer > 0 && e.shorter == 0 && e.no_shape == 0) TryBead(q, start, longer, &e);
  if (e.shorter > 0) {
    AttemptOutcome o;
    e.shorter_raise = LargestRaiseThatLands(q, start, shorter, bead_attempt, nullptr, &e.shorter_landed, &o);
    if (bead_attempt && !o.stands) e.shorter_left = o.left;
  }
  return e;
}

UpperBlockMover DesignerOfUpperBlocks(const Quill &q, const DesignStart &start, const std::vector<char> &flagged,
                                      float wall_limit_degrees) {
  UpperBlockMover m{0, kMoveNone, 0.0, 0.0, false};
  for (char f : flagged) m.count += f ? 1 : 0;
  if (m.count == 0) return m;
  const auto designs = [&](const RerunValues &v) {
    const Rerun r = RerunLanding(start, q, v);
    return LandsAll(r.designed, flagged);
  };
  for (long k = 1; k <= kStepsBeyond; ++k) {
    const RerunValues v = Redesigned(start, start.bead, AsPrinted(double(q.max_raise) + double(k) * q.step));
    m.largest_tried = v.max_raise;
    if (designs(v)) {
      m.mover = kMoveLargestRaise;
      m.value = v.max_raise;
      return m;
    }
  }
  if (wall_limit_degrees < 90.0f) {
    RerunValues v = Redesigned(start, start.bead, q.max_raise);
    v.wall_limit = float(90.0 * kShapeDegree);
    m.limit_tried = true;
    if (designs(v)) {
      m.mover = kMoveWallLimit;
      m.value = 90.0;
    }
  }
  return m;
}
