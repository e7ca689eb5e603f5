#ifndef QEN_PROFILE_NOBINDER_H
#define QEN_PROFILE_NOBINDER_H
// The shape design when the run has no binder: every profile falls to one
// horizontal level z0 and is balanced there directly, the material length
// being the shape's own horizontal extent plus what lies in front of it.

struct Profile;
struct ProfileDesign;

// The lowest level tried for z0.
constexpr float kLowestBinderLevel = -100.0f;

// What the design ended with: the level and the counters of the wall angle
// pass over all records.
struct NoBinderResult {
  float z0;
  int solved;
  int unsolved;
  int within;
};

// Designs and emits every record; max_shelf is the largest shelf length.
// 0, or 1 when memory for the chains runs out.
int DesignWithoutBinder(ProfileDesign *first_design, Profile *first_profile, float max_shelf,
                        NoBinderResult *result);

// The level closest to the part points from which every profile can still
// fall with its smallest arcs: min over records of (part point z - Off_Min),
// 0 when that is not negative. Fills the record count and the range of the
// part point heights (0 for an empty list).
float CalculatePremOffset(ProfileDesign *first_design, int *count, float *min_z, float *max_z);

// Counts the records that have a balancing wall angle when falling to z0.
void CalculateNumProf(ProfileDesign *first_design, int *solved, int *unsolved, float z0);

// The smallest of 0 and, over the records, the level between a and b from
// which each one balances.
float CalculateOptHeight(ProfileDesign *first_design, float a, float b);

// Solves every record's wall angle at its depth: state 1 (type 2) within the
// limit, 2 beyond it, -2 when none balances. The counters are reset first.
void CalculateNumProfAlfa(ProfileDesign *first_design, int *solved, int *unsolved, int *within);

// Balances the records by a draw-bead distance, each by its state; z0 is
// not used.
void CalDrawBAround(ProfileDesign *first_design, float z0);

// The three shape passes: two radii for state 0, a shelf or a bump angle for
// state 2, a bump for state 3. The profiles and counters are not used.
void Calculate_2_radii_nobin(ProfileDesign *first_design, Profile *first_profile, int *solved,
                             int *unsolved, int *within, float z0);
void Calculate_4_radii_nobin(ProfileDesign *first_design, Profile *first_profile, int *solved,
                             int *unsolved, int *within);
void Calculate_6_radii_new_nobin(ProfileDesign *first_design, Profile *first_profile, int *solved,
                                 int *unsolved, int *within, float max_shelf);

#endif
