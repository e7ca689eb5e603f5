#ifndef QEN_PROFILE_STAGE_H
#define QEN_PROFILE_STAGE_H
// The profile stage of a pfgen run after the solves: build, design, complete
// and trim the section profiles, then write them.

#include <cstdio>

struct Model;
struct GroupOfProfiles;
struct Profile;

// The counts of one profile stage, for a run that ends without a profile
// to say where they went.
struct ProfileStageReport {
  int sections;            // section profiles built
  int landed;              // landed in the last landing pass
  int within;              // of those, at or below the wall-angle limit
  int no_landing_bead;     // no landing in the first attempt's last pass, with the draw bead
  int no_landing_no_bead;  // the same in the second attempt, without it; -1 when none was made
  bool on_binder;          // false: the design without binder (no attempts)
  int designed;            // profiles with a chain after completion
  int unsound;             // designs undone as not fit to be written
  int trimmed;             // removed by the trimming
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
// Completion, then the designs that are not sound undone, then trimming: an
// unsound profile would otherwise take part in the trimming and could remove
// sound ones (a crossing partner, a near-duplicate of a NaN size).
void FinishProfiles(Model *part, Model *binder, GroupOfProfiles *group, float tolerance,
                    ProfileStageReport *report = nullptr);

// A profile fit to be written: segments, unit in-plane, vertical and normal
// axes, finite points, section direction, size and radii, none beyond 1e18
// in size, every arc's ends on its circle within 1e-4 (1 + radius), and a
// chain that runs on from the section's slope at the edge: each straight
// along the way the chain arrives, each arc turning off it about a centre
// square to it, less than half a turn, within 1e-4 (1 + length or radius).
bool SoundProfile(const Profile *profile);
// Every valid profile of the group that is not sound becomes one never
// designed: no segments, arc count 0, status -3. Returns how many.
int DropMalformedDesigns(GroupOfProfiles *group);
// Deletes every profile of the chain that is not sound; returns how many.
int DropMalformedProfiles(GroupOfProfiles *first_group);
int CountProfiles(const GroupOfProfiles *first_group);

// Shifts every stored point of every profile in the chain by the offset in z.
void CorrectPartOffset(float offset, GroupOfProfiles *first_group);

// The profile file. 0 written; non-zero when it cannot be created or a write
// or close fails. A null group writes the header alone.
int WriteProfilesOut(GroupOfProfiles *first_group, float offset, const char *file_name);

// Writes the line file ("testlin.lin" unless named) and deletes the profile
// lists of every group. 0 written; non-zero when the file cannot be made,
// written or closed.
int TestingOutput(GroupOfProfiles *first_group, const char *file_name = "testlin.lin");

#endif
