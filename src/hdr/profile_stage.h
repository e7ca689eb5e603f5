#ifndef QEN_PROFILE_STAGE_H
#define QEN_PROFILE_STAGE_H
// The profile stage of a pfgen run after the solves: build, design, complete
// and trim the section profiles, then write them.

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "profile_quill.h"

struct OutputFile;

struct Model;
struct GroupOfProfiles;
struct Profile;

// Why a profile has no chain or was taken out, in the order of the stages
// that take one out.
enum ProfileCause {
  kCauseNone = 0,
  kCauseNoSection,   // the boundary curve gave the node no section
  kCauseNoTrace,     // the section misses the binder
  kCauseNoStraight,  // it balances only where no final straight lies on the binder
  kCauseNoLanding,   // no landing where the raise stopped
  kCauseRaiseNotTried,  // the same, and a raise the design did not try lands it
  kCauseWallLimit,   // landed steeper than the wall-angle limit, and no shelf fits
  kCauseUpperBlock,  // the same where the upper block alone falls below the landing
  kCauseShelf,       // its shelf is longer than the largest, and no bump lands balanced
  kCauseNoBalance,   // without binder: no wall angle balances
  kCauseUnsound,     // the design's chain does not hold together
  kCauseChain,       // the chain fails the tests of the written file
  kCauseShort,       // trimming: shorter than 0.001
  kCauseUnlike,      // trimming: its arc count is unlike its neighbours'
  kCauseCrossing,    // trimming: it crosses other profiles in top view
  kCauseDuplicate,   // trimming: a near-duplicate of a neighbour
  kCauseAfterShift,  // unfit to write once shifted back by the part offset
  kCauseCount
};

// What the console calls a cause, and what moves its nodes when the
// console says so (null for the others).
const char *ProfileCauseText(int cause);
const char *ProfileCauseHint(int cause);
// A run's own words for some causes, with the values it was left at, in
// place of those; empty where the fixed ones stand.
struct CauseLines {
  std::string text[kCauseCount];
  std::string hint[kCauseCount];
};

// A profile taken out of the group: its node's label and why.
struct LostProfile {
  int label;
  int cause;
};

// The counts of one profile stage, for a run that ends without a profile
// to say where they went, and the profiles it took out.
struct ProfileStageReport {
  int sections;            // section profiles built
  int landed;              // landed in the last landing pass
  int within;              // of those, at or below the wall-angle limit
  int no_landing_bead;     // no landing in the first attempt's last pass, with the draw bead
  int no_landing_no_bead;  // the same in the second attempt, without it; -1 when none was made
  bool on_binder;          // false: the design without binder (no attempts)
  double raise;            // the raise the design ended with
  bool raise_stopped;      // the raise stopped where no more raise lands a profile
  EndBalance with_bead;     // without a landing after the first attempt, by the end balance
  EndBalance without_bead;  // the same after the second attempt
  RaiseEnd raise_end;       // where the last attempt left the part and why
  UpperBlockMover upper_block;  // what designs the steep ones whose upper block falls below the landing
  StraightMover no_straight;    // what lands those that balance only where no final straight lies
  int designed;            // profiles with a chain after completion
  int unsound;             // designs undone as not fit to be written
  int failed_chain;        // designs undone as failing the chain tests
  int trimmed;             // removed by the trimming
  std::vector<LostProfile> lost;
};

// 0, or 1 when the section profiles cannot be built. *group_out gets a new
// zero-filled group in every case (null only when memory runs out);
// *offset_out the part offset; *report, when given, the stage's counts.
int ComputeProfiles(Model *part, Model *binder, GroupOfProfiles **group_out, float *offset_out,
                    ProfileStageReport *report = nullptr);

// Completion and trimming of the designed profiles of one group.
void FixEndProfile(GroupOfProfiles *group);
// Recounts the crossings of every valid profile; returns the largest count.
int CheckProfilesInt(GroupOfProfiles *group, int *max_out);
void TrimProfiles(Model *part, Model *binder, GroupOfProfiles *group, float tolerance);
// The trimming in two steps: the rejections, each rejected profile given
// its cause, then the deletion of every profile whose status is below 2.
void MarkTrimmedProfiles(Model *part, GroupOfProfiles *group, float tolerance);
void DeleteRejectedProfiles(GroupOfProfiles *group);
// Completion, then the designs that are not sound undone, then those whose
// chains fail the tests of the written file (the final straights on the
// binder, or without one on `level` when it is a number), then trimming: an
// unsound profile would otherwise take part in the trimming and could remove
// sound ones (a crossing partner, a near-duplicate of a NaN size). Each
// chain that fails gets one line on `out` naming its node and the faults.
void FinishProfiles(Model *part, Model *binder, GroupOfProfiles *group, float tolerance,
                    ProfileStageReport *report = nullptr,
                    double level = std::numeric_limits<double>::quiet_NaN(), std::FILE *out = stdout);

// A profile fit to be written: segments, unit in-plane, vertical and normal
// axes, finite points, section direction, size and radii, none beyond 1e18
// in size, every arc's ends on its circle within 1e-4 (1 + radius), and a
// chain that runs on from the section's slope at the edge: each straight
// along the way the chain arrives, each arc turning off it about a centre
// square to it, less than half a turn, within 1e-4 (1 + length or radius).
bool SoundProfile(const Profile *profile);
// A designed profile made one never designed: no segments, arc count 0,
// status -3, and the cause given.
void UndoDesign(Profile *profile, int cause);
// Every valid profile of the group that is not sound becomes one never
// designed, cause kCauseUnsound. Returns how many.
int DropMalformedDesigns(GroupOfProfiles *group);
// The tests of the written file on every valid profile's chain (structure,
// direction, arcs on their circles, and the final straight on the binder as
// the design holds the part, or without one on `level` when it is a
// number). A profile that fails becomes one never designed (no segments,
// status -3, cause kCauseChain) and gets one line on `out` naming its node
// and the faults. Returns how many.
int DropFailingChains(GroupOfProfiles *group, const Model *binder, double level, std::FILE *out);
// Deletes every profile of the chain that is not sound; returns how many.
int DropMalformedProfiles(GroupOfProfiles *first_group);
int CountProfiles(const GroupOfProfiles *first_group);

// Shifts every stored point of every profile in the chain by the offset in z.
void CorrectPartOffset(float offset, GroupOfProfiles *first_group);

// The profile file. 0 written; non-zero when it cannot be created or a write
// or close fails. A null group writes the header alone. made (may be null):
// the file is the run's output, without a name until FinishOutput gives it
// file_name.
int WriteProfilesOut(GroupOfProfiles *first_group, float offset, const char *file_name,
                     OutputFile *made = nullptr);

// Writes the line file ("testlin.lin" unless named) and deletes the profile
// lists of every group. 0 written; non-zero when the file cannot be made,
// written or closed. made as for the profile file.
int TestingOutput(GroupOfProfiles *first_group, const char *file_name = "testlin.lin",
                  OutputFile *made = nullptr);

#endif
