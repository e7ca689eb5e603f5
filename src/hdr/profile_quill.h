#ifndef QEN_PROFILE_QUILL_H
#define QEN_PROFILE_QUILL_H
// The shape design of one profile group: two-radius landings on the binder
// traces, raising the part while too many profiles fail, the shelf and bump
// redesigns, and the emission of the designed chains.

struct Model;
struct Profile;
struct ProfileDesign;

// Designs every profile of the list and returns the quality code 0 to 6.
// binder may be null. *offset is the caller's accumulated part offset; every
// raise of the part changes it. An empty list designs nothing and gives 0.
int Interface_Quill(Model *part, Model *binder, Profile *first_profile, Profile *last_profile, float *offset);

// The records an attempt left without a landing, by the sign of their
// balance at the end of the trace, with the raise it ended at; counted
// false when the attempt was not made.
struct EndBalance {
  bool counted;
  int longer;    // above 0: longer than their material
  int shorter;   // below 0
  int no_shape;  // no room or no wall at the end of the trace
  double raise;
  // Of the longer ones: how much further, in top view, the binder must
  // reach beyond their traces, on the line of their last chords, for the
  // design's landing re-run on the traces so carried on to land every one
  // of them that balances on that line (-1: none does, or no reach tried
  // lands them), and how many find no wall on that line before they
  // balance. Where the re-runs land them at no reach: the most tried and
  // how many it left without a landing.
  double reach;
  int beyond_reach;
  double reach_tried;
  int reach_left;
  // The draw-bead distance that balances every longer one at the end of
  // its trace, rounded up as printed; when the attempt's failures are all
  // longer, whether the design re-run at it lands them all (the attempt
  // then standing), and how many sections that attempt left without a
  // landing.
  double bead;
  bool bead_lands;
  int bead_left;
  // Of no_shape, those without room, and the largest radius 1 and radius
  // 2 (the other as it stands) that land every one of them that some
  // radius lands within the wall-angle limit, the part where the attempt
  // left it (-1: none does).
  int no_room;
  double room_r1;
  double room_r2;
  // The least largest raise, up to four steps beyond the run's, at which
  // the re-run lands every shorter one, or where none does the most of
  // them (-1: none lands one), and how many it lands. Of the attempt with
  // the draw bead, the re-run's attempt must also stand to land every one;
  // where none stands: how many sections the one named still leaves
  // without a landing, refusing the attempt (0: it stands).
  double shorter_raise;
  int shorter_landed;
  int shorter_left = 0;
  // Of the attempt with the draw bead, where the reach named lands the
  // longer ones but the re-run's attempt with it is still refused: how
  // many sections it leaves without a landing (0: the attempt stands, or
  // no reach is named).
  int reach_left_first = 0;
  int sections = 0;  // the design's sections
};

// Why the raise loops of a design's last attempt stopped where they did.
enum RaiseStop {
  kRaiseAtLargest,    // the next step would pass the largest raise
  kRaiseFewFailed,    // few enough sections were left without a landing
  kRaiseTakenBack,    // the next step landed fewer sections and was taken back
  kRaiseNoneLands,    // no larger raise lands a section still without one
};

// A value of the configuration that the design, re-run with it, shows to
// land a set of sections.
enum DesignMover { kMoveNone, kMoveBead, kMoveLargestRaise, kMoveWallLimit, kMoveReach };

// Where the last attempt of a design on a binder left the part, why its
// raise stopped there, and of the records it left without a landing those
// that a larger raise lands: the least raise that lands every one, and
// the value of the configuration that lands them all in a re-run design.
struct RaiseEnd {
  bool counted;
  bool with_bead;  // the last attempt was the first one, with the draw bead
  double raise;
  float largest;   // word 0
  float step;      // of the raise
  bool steps_left; // another step fits within the largest raise
  int stop;        // RaiseStop
  int raisable;
  double lands_at;
  int mover;       // DesignMover
  double mover_value;
  // Of those the mover lands, how many the redesigns then leave without a
  // profile: steeper than the wall-angle limit with no shelf, or with a
  // shelf too long and no bump.
  int mover_steep, mover_shelf;
  // Of the records left without a landing that no raise of the attempt's
  // own lands: the largest raise, up to four steps beyond the run's, at
  // which the design's landing re-run lands them all (-1: none does), and
  // how many of them the redesigns then leave without a profile.
  double rest_raise;
  int rest_steep, rest_shelf;
};

// For the records the shelf search left steep whose upper block alone falls
// below the landing: the value the design's re-run with it (landing and
// redesigns) designs every one of them with: a largest raise up to four
// steps beyond the run's, or a wall-angle limit of 90; what was tried.
struct UpperBlockMover {
  int count;
  int mover;             // kMoveLargestRaise, kMoveWallLimit or kMoveNone
  double value;
  double largest_tried;  // the largest raise tried (0: none)
  bool limit_tried;
};

// Of the records a design left without a landing that balance only across
// a stretch of their traces no final straight can lie on: the draw-bead
// distance the design's landing re-run with it shows to land them all
// before the stretch or beyond it, else the largest raise that lands them
// (beyond it, where binder a straight lies on follows it), else how much
// further the binder must reach beyond the end of their landings.
struct StraightMover {
  int count;
  int mover;  // kMoveBead, kMoveLargestRaise, kMoveReach or kMoveNone
  double value;
  bool beyond;  // landing beyond the stretch
  bool before;  // landing before it; neither said where some land either way
};

// What a design ended with: the records, the counters of the last landing
// pass, whether the first attempt was accepted, the raise and the height
// range of the part points above their traces; with a binder also the
// failures of the first attempt's last pass (with the draw bead).
struct QuillReport {
  int n;
  int solved;
  int failed;
  int within;
  bool accepted;
  double raise;
  float height_min;
  float height_max;
  int failed_with_bead;
  float level;  // without binder the level of every landing, else NaN
  // With a binder: the raise loops stopped short of word 0 because no raise
  // could land the profiles still without a landing.
  bool raise_stopped;
  // With a binder: the end balances after the first attempt (with the draw
  // bead) and after the second (without it).
  EndBalance with_bead;
  EndBalance without_bead;
  RaiseEnd raise_end;
  UpperBlockMover upper_block;
  StraightMover no_straight;
};
// Interface_Quill, also filling the report when one is given.
int DesignProfileGroup(Model *part, Model *binder, Profile *first_profile, Profile *last_profile, float *offset,
                       QuillReport *report);

// One pass of the two-radius landing over every record; adds to the three
// counters: solved (landed), failed (the trace ran out without a landing),
// within (landed at or below the wall angle limit).
void Calculate_2_radii(ProfileDesign *first_design, Profile *first_profile, int *solved, int *failed,
                       int *within);
// After the raise loops: each record the last pass left without a landing
// whose wall passes beyond the limit, where its roots jump, before it
// balances lands there steeper than the limit, for the shelf redesign; the
// counters move from failed to solved.
void LandSteepWhereRootsJump(ProfileDesign *first_design, int *solved, int *failed, int *within);

// True when no raise of the part can land the record: its section misses
// the binder, the shape finds room at no trace point (the room does not
// change with the height), or every trace point lies deeper below the part
// point than 1.5 times the most material its trace feeds (trace length,
// available length and draw bead): a chain that falls that far is longer at
// every landing, and a raise only deepens it.
bool LandingOutOfReach(const ProfileDesign *design);
// True when the two-radius shape balances across a stretch of the trace
// that no final straight can lie on: one with a stretch it can lie on
// beyond, or the rest of the trace beyond the end of the landings (a face
// standing there, a fillet turning down to it); its balance changes sign
// along the stretch.
bool BalancesOnlyWhereNoStraightLies(const ProfileDesign *design);
// Of the first such stretch: the balance where the landings before it
// end (*before) and where they start again beyond it (*beyond). 0 when no
// stretch has a balance, else 4 with a bit for each found: 1 before, 2
// beyond; and kBeyondLandings where the stretch is the rest of the trace.
constexpr int kBeyondLandings = 8;
int BalancesAroundNoStraight(const ProfileDesign *design, float *before, float *beyond);
// True when the shape is longer than its material where the landings end
// and balances on the rest of the trace beyond them: a raise, which
// lengthens the chain at every landing, only moves that balance further
// on, and so does the attempt without the draw bead.
bool BalancesOnlyBeyondLandings(const ProfileDesign *design);
// The length balance of the two-radius shape landing at the last trace
// point (developed length - 1.5 x the material that feeds it): above 0 the
// profile is longer than its material, below 0 shorter. 0 with the balance,
// 1 when the shape has no room there, 2 when it has room but no wall.
int EndOfTraceBalance(const ProfileDesign *design, float *balance);
// The same where the landing walk's first fit starts: at the point behind
// the first trace point with room where the room is exactly 0.
int StartOfTraceBalance(const ProfileDesign *design, float *balance);
// For a record longer than its material at the end of its trace: how far
// beyond that end, on the line of the trace's last chord, the shape first
// balances; where it has no room or no wall at the end, from where it first
// stands on that line, longer there. 0 with *reach; 1 when it is not longer
// there; 2 when the shape finds no room or no wall on that line before it
// balances; 3 when it balances nowhere within 1e6 of the end.
int ReachBeyondTrace(const ProfileDesign *design, double *reach);
// True when the last landing pass left the record without a landing and
// counted it as failed: its trace ran out without one, rather than giving
// the shape no room or ending right after its first fit.
bool CountedAsFailed(const ProfileDesign *design);
// True when the two-radius landing, run on a copy of the record, lands it
// within the wall-angle limit; the record stays as it was.
bool LandsWithinLimit(const ProfileDesign *design);
// A hinted value as the console prints it, rounded to 0.01 the way that
// still moves the sections: up for a least value, down for a most.
double HintUp(double x);
double HintDown(double x);
// The grade of a design: accepted 1 or 6 (6 when the raise stayed below the
// height range); otherwise 0, 3 many failed, 4 few solved, 5 raise below the
// height range, the last rule that holds winning.
int QualityCode(bool accepted, int n, int solved, int failed, double raise, float height_range);

#endif
