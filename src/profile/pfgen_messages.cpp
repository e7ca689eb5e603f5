// Console lines of a run that name configuration values.
#include "pfgen_messages.h"

#include <cmath>
#include <string>

#include "PmxRecord.h"
#include "model.h"
#include "pfgen_run.h"
#include "profile_quill.h"
#include "profile_shape.h"
#include "profile_stage.h"
#include "bc.h"

namespace {

constexpr double kLeastRadius = kShapeMinRadius;

// What a value is called and where it stands in the configuration file.
struct Place {
  const char *name;
  int line, value;
};

// One warning line; 1 when `odd`, else nothing and 0.
int Warn(std::FILE *out, bool odd, const Place &at, double value, const char *what) {
  if (!odd) return 0;
  std::fprintf(out, "WARNING: %s (line %d, value %d) is %g: %s \n", at.name, at.line, at.value, value, what);
  return 1;
}

}  // namespace

int WarnOddDesignValues(const DesignParameters &dp, std::FILE *out) {
  int lines = 0;
  const Place r1{"radius 1", 6, 1}, r2{"radius 2", 6, 2}, limit{"the wall-angle limit", 7, 3};
  const Place bead{"the draw-bead distance", 7, 5}, shelf{"the largest shelf length", 8, 1};
  const Place trim{"the trimming tolerance", 8, 2};
  const char *least = "below 0.0001, the profile shapes use 0.0001";
  lines += Warn(out, dp.radius1 < kLeastRadius, r1, dp.radius1, least);
  lines += Warn(out, dp.radius2 < kLeastRadius, r2, dp.radius2, least);
  lines += Warn(out, dp.wall_angle_limit <= 0.0f, limit, dp.wall_angle_limit,
                "outside 0 to 90 degrees, used as it stands: every wall leaning outwards lies beyond it and goes to "
                "the shelf redesign");
  lines += Warn(out, dp.wall_angle_limit > 90.0f, limit, dp.wall_angle_limit,
                "outside 0 to 90 degrees, used as it stands: every wall is within it and none is redesigned");
  lines += Warn(out, dp.drawbead_distance < 0.0f, bead, dp.drawbead_distance,
                "negative, used as it stands: it shortens the material that each landing balances");
  lines += Warn(out, dp.max_shelf_length < 0.0f, shelf, dp.max_shelf_length,
                "negative, used as it stands: every shelf is longer, so each profile beyond the wall-angle limit gets a bump");
  lines += Warn(out, dp.trim_tolerance < 0.0f, trim, dp.trim_tolerance,
                "negative, acts as 0: the neighbour and near-duplicate tests are off");
  return lines;
}

int WarnOddMaterialValues(const RunMaterial &material, std::FILE *out) {
  const Place yield{"the yield stress", 5, 5};
  return Warn(out, material.yield < 0.0f, yield, material.yield,
              "negative, used as it stands: it only bounds from below the stresses the solver writes with its "
              "results, which the profiles do not read");
}

namespace {

// What lands the shapes without room at the end of their traces: the
// radius 1 or radius 2 the run's own sections allow, where one below the
// configured value does; empty when neither does. `to` joins a radius and
// its value ("of", "to").
std::string RoomRadii(const EndBalance &e, const DesignParameters &dp, const char *to) {
  const double r1 = HintDown(e.room_r1), r2 = HintDown(e.room_r2);
  const bool one = e.no_room > 0 && r1 >= kLeastRadius && r1 < dp.radius1;
  const bool two = e.no_room > 0 && r2 >= kLeastRadius && r2 < dp.radius2;
  std::string radii;
  char text[160];
  if (one) {
    std::snprintf(text, sizeof text, "radius 1 (line 6, value 1, now %g) %s %g or less", dp.radius1, to, r1);
    radii = text;
  }
  if (two) {
    std::snprintf(text, sizeof text, "%sradius 2 (line 6, value 2, now %g) %s %g or less", one ? ", or " : "",
                  dp.radius2, to, r2);
    radii += text;
  }
  return radii;
}

// The no-shape line's end: what lands those without room, when a radius can.
std::string RoomHint(const EndBalance &e, const DesignParameters &dp) {
  const std::string radii = RoomRadii(e, dp, "of");
  if (radii.empty()) return " ";
  char text[64];
  std::snprintf(text, sizeof text, " the %d without room", e.no_room);
  return ": " + radii + " lands" + (e.no_room == e.no_shape ? std::string(" them") : std::string(text)) +
         " within the wall-angle limit ";
}

// The binder's reach that lands the longer ones with a figure.
std::string Reach(const EndBalance &e) {
  char text[96];
  std::snprintf(text, sizeof text, "a binder that reaches %g further along their sections", HintUp(e.reach));
  return text;
}

// Where the re-run with a value lands the sections named but its attempt
// with the draw bead is still refused: how many sections it leaves without
// a landing, and that the design then goes on without the draw bead; empty
// where the attempt stands.
std::string StillRefused(int left, int sections) {
  if (left <= 0) return "";
  char text[192];
  std::snprintf(text, sizeof text,
                ", but the attempt with the draw bead is still refused there: it leaves %d of its %d sections without "
                "a landing, and the design goes on without the draw bead",
                left, sections);
  return text;
}

// Why the longer ones without a figure have none.
const char *kNoReach = "on the line of the binder's edge their shapes find no wall before they balance";

// What moves the longer ones onto the binder: its reach, where the line of
// its edge balances them, and the draw bead only where every failure of
// the first attempt is longer than its material and the design re-run
// with it lands them; else why neither does.
std::string LongerMover(const EndBalance &e, bool bead, const DesignParameters &dp) {
  const bool tried = bead && e.shorter == 0 && e.no_shape == 0;
  const std::string refused = bead ? StillRefused(e.reach_left_first, e.sections) : "";
  char text[256];
  std::string mover;
  if (e.reach < 0.0 && e.reach_tried > 0.0) {
    std::snprintf(text, sizeof text,
                  "no reach of the binder is found that lands them: with a binder that reaches %g further along "
                  "their sections, the design's landing re-run leaves %d of %s without a landing",
                  e.reach_tried, e.reach_left, e.beyond_reach > 0 ? "those with a figure" : "them");
    mover = text;
    if (e.beyond_reach > 0) {
      std::snprintf(text, sizeof text, "; for %d none is found: %s", e.beyond_reach, kNoReach);
      mover += text;
    }
  } else if (e.reach < 0.0) {
    std::snprintf(text, sizeof text, "no reach of the binder is found for them: %s", kNoReach);
    mover = text;
  } else if (e.beyond_reach > 0) {
    std::snprintf(text, sizeof text, " moves %d of them onto it", e.longer - e.beyond_reach);
    mover = Reach(e) + text + refused;
    std::snprintf(text, sizeof text, "; for the other %d none is found: %s", e.beyond_reach, kNoReach);
    mover += text;
  } else if (tried && e.bead_lands && refused.empty()) {
    std::snprintf(text, sizeof text, ", or a draw-bead distance (line 7, value 5, now %g) of %g, moves them onto it",
                  dp.drawbead_distance, e.bead);
    return Reach(e) + text;
  } else {
    mover = Reach(e) + " moves them onto it" + refused;
  }
  if (!tried) return mover;
  if (e.bead_lands)
    std::snprintf(text, sizeof text, "; a draw-bead distance (line 7, value 5, now %g) of %g moves them onto it",
                  dp.drawbead_distance, e.bead);
  else
    std::snprintf(text, sizeof text,
                  "; a draw-bead distance (line 7, value 5, now %g) does not: at %g, which balances them at the ends "
                  "of their traces, the attempt with the draw bead leaves %d sections without a landing",
                  dp.drawbead_distance, e.bead, e.bead_left);
  return mover + text;
}

// What lands the shorter ones: a larger raise deepens their chains, where
// the design's landing re-run shows a largest raise that lands them all,
// or the most of them; of the attempt with the draw bead, whether that
// attempt is still refused there.
std::string ShorterMover(const EndBalance &e, const DesignParameters &dp) {
  if (e.shorter_raise < 0.0 || e.shorter_landed <= 0) return "";
  char count[32] = "them";
  if (e.shorter_landed < e.shorter) std::snprintf(count, sizeof count, "%d of them", e.shorter_landed);
  char text[160];
  std::snprintf(text, sizeof text, ": a largest raise (line 6, value 3, now %g) of %g lands %s", dp.max_raise,
                e.shorter_raise, count);
  return text + StillRefused(e.shorter_left, e.sections);
}

// Which way the run's own length balance points for the profiles an
// attempt left without a landing, each kind with what the run's numbers
// show moves it, as the refused attempt names them: the longer ones the
// binder's reach, the shorter ones nothing (neither raise nor draw bead
// lands them), those without room the radii.
void PrintEndBalance(const EndBalance &e, bool bead, const DesignParameters &dp, std::FILE *out) {
  if (!e.counted) return;
  const char *attempt = bead ? "with the draw bead" : "without it";
  const char *side = "profiles without a landing are";
  const char *material = "at the end of their traces, than 1.5 times the material that feeds them";
  if (e.longer > 0)
    std::fprintf(out, "  %s, %d %s longer, %s, so they would land beyond the binder's edge: %s \n", attempt, e.longer,
                 side, material, LongerMover(e, bead, dp).c_str());
  if (e.shorter > 0)
    std::fprintf(out, "  %s, %d %s shorter, %s%s \n", attempt, e.shorter, side, material,
                 ShorterMover(e, dp).c_str());
  if (e.no_shape > 0)
    std::fprintf(out, "  %s, %d profiles without a landing have no room or no wall for their shape at the end of "
                      "their traces%s\n", attempt, e.no_shape, RoomHint(e, dp).c_str());
}

// When most profiles of the last pass found no landing.
void PrintBalanceDirection(const ProfileStageReport &r, const DesignParameters &dp, std::FILE *out) {
  if (!r.on_binder || 2 * (r.sections - r.landed) <= r.sections) return;
  PrintEndBalance(r.with_bead, true, dp, out);
  PrintEndBalance(r.without_bead, false, dp, out);
}

// The last line of a run that designed nothing: the radii when most of the
// last attempt's sections without a landing have no room on their traces,
// the binder's reach when most of the last pass found no landing and most
// of those would land beyond its edge (neither raise nor draw bead lands
// those), else the values that move the window of part depths that design.
void PrintWhatToChange(const ProfileStageReport &r, const DesignParameters &dp, std::FILE *out) {
  const EndBalance &e = r.without_bead.counted ? r.without_bead : r.with_bead;
  const std::string radii = RoomRadii(e, dp, "to");
  const int failed = e.longer + e.shorter + e.no_shape;
  if (r.on_binder && 2 * e.no_room > failed && !radii.empty()) {
    std::fprintf(out, "  change %s: the shapes without room then land within the wall-angle limit \n",
                 radii.c_str());
    return;
  }
  const bool most_failed = 2 * (r.sections - r.landed) > r.sections;
  if (r.on_binder && most_failed && 2 * (e.longer - e.beyond_reach) > failed && e.reach >= 0.0) {
    std::fprintf(out, "  most sections without a landing would land beyond the binder's edge: use %s \n",
                 Reach(e).c_str());
    return;
  }
  std::fprintf(out,
               "  change the largest raise (line 6, value 3, now %g), the draw-bead distance (line 7, value 5, now "
               "%g) or the wall-angle limit (line 7, value 3, now %g): they move the window of part depths that "
               "design \n",
               dp.max_raise, dp.drawbead_distance, dp.wall_angle_limit);
}

}  // namespace

void PrintNoProfileCounts(const ProfileStageReport &r, int dropped_after_shift, const DesignParameters &dp,
                          std::FILE *out) {
  std::fprintf(out, "  %d sections; the last design pass landed %d, %d of them within the wall-angle limit \n",
               r.sections, r.landed, r.within);
  if (!r.on_binder)
    std::fprintf(out, "  no design without binder: %d \n", r.no_landing_bead);
  else if (r.no_landing_no_bead < 0)
    std::fprintf(out, "  no landing: %d with the draw bead (no second attempt without it) \n", r.no_landing_bead);
  else
    std::fprintf(out, "  no landing: %d with the draw bead, %d without it \n", r.no_landing_bead,
                 r.no_landing_no_bead);
  PrintBalanceDirection(r, dp, out);
  if (r.raise_stopped)
    std::fprintf(out,
                 "  the raise stopped at %g, short of the largest raise: no larger raise lands a profile (each one "
                 "left falls further than 1.5 times the material its trace feeds, finds no room on it, or balances "
                 "only beyond the end of its landings, where a raise moves its balance further on) \n",
                 r.raise);
  std::fprintf(out,
               "  designed %d; dropped as unsound %d (a chain that does not hold together, or values the files "
               "cannot carry), failing the tests of the written file %d, by the trimming %d \n",
               r.designed, r.unsound + dropped_after_shift, r.failed_chain, r.trimmed);
  PrintWhatToChange(r, dp, out);
}

namespace {

// The sections an attempt left without a landing, by their balance where
// their traces end, each kind with what the run's numbers show moves it.
void PrintAttemptSections(const EndBalance &e, bool bead, const DesignParameters &dp, std::FILE *out) {
  const char *attempt = bead ? "" : "without the draw bead, ";
  const char *side = "sections without a landing";
  if (e.longer > 0)
    std::fprintf(out, "    %s%d %s would land beyond the binder's edge: %s \n", attempt, e.longer, side,
                 LongerMover(e, bead, dp).c_str());
  if (e.shorter > 0)
    std::fprintf(out, "    %s%d %s are shorter than the material they balance wherever they land%s \n", attempt,
                 e.shorter, side, ShorterMover(e, dp).c_str());
  if (e.no_shape > 0)
    std::fprintf(out, "    %s%d %s have no room or no wall for their shape at the binder's edge%s\n", attempt,
                 e.no_shape, side, RoomHint(e, dp).c_str());
}

}  // namespace

void PrintRefusedDrawBead(const ProfileStageReport &r, const DesignParameters &dp, std::FILE *out) {
  if (!r.on_binder || r.no_landing_no_bead < 0) return;
  if (r.sections >= 100)
    std::fprintf(out,
                 "  the attempt with the draw bead was refused: %d of its %d sections found no landing, where %d "
                 "(one in a hundred) may; the design went on without the draw bead \n",
                 r.no_landing_bead, r.sections, r.sections / 100);
  else
    std::fprintf(out,
                 "  the attempt with the draw bead was refused: %d of its %d sections found no landing, where 0 (one "
                 "in a hundred) may: below 100 sections one without a landing refuses the attempt; the design went "
                 "on without the draw bead \n",
                 r.no_landing_bead, r.sections);
  PrintAttemptSections(r.with_bead, true, dp, out);
  // The nodes named above as without a landing are the second attempt's.
  PrintAttemptSections(r.without_bead, false, dp, out);
}

namespace {

// Where the last attempt left the part and why the raise stopped there.
std::string WhereTheRaiseStopped(const RaiseEnd &e, int sections) {
  char text[256];
  if (e.raise > double(e.largest) + 1e-6) {
    std::snprintf(text, sizeof text, "no landing at the raise %g (radius 1, where the raise starts, beyond the largest "
                  "raise %g)", e.raise, e.largest);
    return text;
  }
  if (!e.steps_left) {
    if (e.raise >= double(e.largest) - 1e-6)
      std::snprintf(text, sizeof text, "no landing at the largest raise (%g)", e.raise);
    else
      std::snprintf(text, sizeof text,
                    "no landing at the raise %g (one more step of %g would pass the largest raise %g)", e.raise,
                    e.step, e.largest);
    return text;
  }
  std::snprintf(text, sizeof text, "no landing at the raise %g, short of the largest raise %g (", e.raise, e.largest);
  std::string line = text;
  if (e.stop == kRaiseFewFailed)
    std::snprintf(text, sizeof text,
                  "the design stops raising once no more than one in %s of its sections, %d of %d, finds no landing "
                  "%s the draw bead)", e.with_bead ? "a hundred" : "ten", e.with_bead ? sections / 100 : sections / 10,
                  sections, e.with_bead ? "with" : "without");
  else if (e.stop == kRaiseTakenBack)
    std::snprintf(text, sizeof text, "the next raise, %g, landed fewer sections and was taken back)", e.raise + e.step);
  else
    std::snprintf(text, sizeof text, "no larger raise lands them)");
  return line + text;
}

// Of the sections a value lands, those the redesigns then leave without a
// profile, by why.
std::string NoProfileThere(int steep, int shelf) {
  std::string text;
  char part[160];
  if (steep > 0) {
    std::snprintf(part, sizeof part, "; %d of them land there beyond the wall-angle limit, where no shelf fits", steep);
    text += part;
  }
  if (shelf > 0) {
    std::snprintf(part, sizeof part, "; %d of them land there with a shelf too long, where no bump lands balanced",
                  shelf);
    text += part;
  }
  return text;
}

// What designs the steep sections whose upper block alone falls below the
// landing, as the design's re-run shows it; else what was tried.
std::string UpperBlockHint(const UpperBlockMover &m, const DesignParameters &dp) {
  char text[320];
  if (m.count == 0) return "";
  if (m.mover == kMoveLargestRaise) {
    std::snprintf(text, sizeof text, "a largest raise (line 6, value 3, now %g) of %g designs them", dp.max_raise,
                  m.value);
  } else if (m.mover == kMoveWallLimit) {
    std::snprintf(text, sizeof text, "a wall-angle limit (line 7, value 3, now %g) of 90 designs them",
                  dp.wall_angle_limit);
  } else {
    std::string raise, limit;
    if (m.largest_tried > 0.0) {
      std::snprintf(text, sizeof text, "a largest raise (line 6, value 3, now %g) up to %g", dp.max_raise,
                    m.largest_tried);
      raise = text;
    }
    if (m.limit_tried) limit = "a wall-angle limit (line 7, value 3) of 90";
    std::string tried = !raise.empty() && !limit.empty() ? "neither " + raise + " nor " + limit
                                                         : "no " + (raise.empty() ? limit : raise).substr(2);
    if (raise.empty() && limit.empty()) tried = "no value tried";
    std::snprintf(text, sizeof text,
                  "%s designs them all in the design's re-run; smaller radii 1 and 2 (line 6, values 1 and 2) "
                  "shorten the upper block's fall",
                  tried.c_str());
  }
  return text;
}

// What lands the sections that balance only where no final straight lies.
std::string NoStraightHint(const StraightMover &m, const DesignParameters &dp) {
  if (m.count == 0) return "";
  const char *where = m.beyond ? " beyond it" : m.before ? " before it" : "";
  char text[256];
  if (m.mover == kMoveBead)
    std::snprintf(text, sizeof text, "a draw-bead distance (line 7, value 5, now %g) of %g lands them%s",
                  dp.drawbead_distance, m.value, where);
  else if (m.mover == kMoveLargestRaise)
    std::snprintf(text, sizeof text, "a largest raise (line 6, value 3, now %g) of %g lands them%s", dp.max_raise,
                  m.value, where);
  else if (m.mover == kMoveReach)
    std::snprintf(text, sizeof text, "a binder that reaches %g further along their sections lands them%s", m.value,
                  where);
  else
    std::snprintf(text, sizeof text,
                  "no draw-bead distance, largest raise or reach of the binder is found that lands them");
  return text;
}

}  // namespace

void RaiseCauseLines(const ProfileStageReport &r, const DesignParameters &dp, CauseLines *lines) {
  lines->hint[kCauseUpperBlock] = UpperBlockHint(r.upper_block, dp);
  lines->hint[kCauseNoStraight] = NoStraightHint(r.no_straight, dp);
  const RaiseEnd &e = r.raise_end;
  if (!e.counted) return;
  const std::string where = WhereTheRaiseStopped(e, r.sections);
  lines->text[kCauseNoLanding] = where;
  char text[256];
  if (e.lands_at >= 0.0)
    std::snprintf(text, sizeof text, "; a raise of %g lands them", e.lands_at);
  else
    std::snprintf(text, sizeof text, "; a larger raise lands each of them");
  lines->text[kCauseRaiseNotTried] = where + text;
  if (e.mover == kMoveBead)
    std::snprintf(text, sizeof text, "a draw-bead distance (line 7, value 5, now %g) of %g lands them",
                  dp.drawbead_distance, e.mover_value);
  else if (e.mover == kMoveLargestRaise)
    std::snprintf(text, sizeof text, "a largest raise (line 6, value 3, now %g) of %g lands them", dp.max_raise,
                  e.mover_value);
  else
    std::snprintf(text, sizeof text,
                  "no value of the largest raise or the draw-bead distance is found that lands them");
  lines->hint[kCauseRaiseNotTried] = text + NoProfileThere(e.mover_steep, e.mover_shelf);
  if (e.rest_raise >= 0.0) {
    std::snprintf(text, sizeof text, "a largest raise (line 6, value 3, now %g) of %g lands them", dp.max_raise,
                  e.rest_raise);
    lines->hint[kCauseNoLanding] = text + NoProfileThere(e.rest_steep, e.rest_shelf);
  }
}

void PrintPrescribedStrainNode(const Model *part, int configured_node, std::FILE *out) {
  const VellBC *vb = part ? part->vellbc : nullptr;
  if (!vb || !vb->active) return;
  const Node *node = ModelNode(part, vb->target_node);
  if (!node) return;
  const float *x = node->coord[0];
  std::fprintf(out, "Prescribed strain at node %d of the part file (GRID %d at %f %f %f)", vb->target_node,
               node->label, x[0], x[1], x[2]);
  if (vb->target_node != configured_node)
    std::fprintf(out, ": line 7 names node %d, which the part file does not have, so the centroid node is used",
                 configured_node);
  std::fprintf(out, " \n");
}
