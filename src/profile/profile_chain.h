#ifndef QEN_PROFILE_CHAIN_H
#define QEN_PROFILE_CHAIN_H
// The tests a profile's chain must pass to be written. pfgen makes them on
// its chains before it writes them and the output checker on the profile
// file, so that the two judge every chain alike.

#include <string>
#include <vector>

struct BinderSurface;
struct Profile;

// One segment as the profile file carries it.
struct ChainSegment {
  float a[3], b[3];
  float radius;
  float centre[3];
  bool arc;
};

// One profile as the profile file carries it.
struct ProfileChain {
  int label, arcs;
  float start[3], end[3], dir[3], axis[3], vertical[3], normal[3];
  std::vector<ChainSegment> segs;
};

// The chain of a profile in memory; false when it has no segment or a point
// is missing.
bool ChainOfProfile(const Profile *profile, ProfileChain *chain);

// Each check appends one short text per fault it finds.

// Frame and joints: unit axes, the vertical (0, 0, 1), a straight first and
// last, no two arcs touching, positive radii, the arc count, segments that
// join, the start and end on the chain.
void CheckChainStructure(const ProfileChain &p, std::vector<std::string> *faults);
// The chain goes outward along the in-plane axis all the way and turns
// smoothly: no segment runs back towards the part, and at every joint the
// tangent goes on (a straight shorter than 0.001 has no direction of its
// own; the tangents on either side of it are compared).
void CheckChainDirection(const ProfileChain &p, std::vector<std::string> *faults);
// False when an arc's end lies off its circle by more than pfgen keeps, 1e-4
// (1 + radius), plus the file's rounding.
bool ArcsOnTheirCircles(const ProfileChain &p);
// The final straight on a binder: the landing (its start) at the binder's
// height under it plus the offset, and the end on the line through the
// landing at the slope of the binder's section there, and the straight
// nowhere over the binder's outline further off it than a final straight
// may stand. Returns 1 when the end lies beyond the binder's edge (an
// overhang, no fault), else 0.
int CheckFinalStraightOnBinder(const BinderSurface *binder, double offset, const ProfileChain &p,
                               std::vector<std::string> *faults);
// How far a final straight stands above the binder and runs into it at
// most over the binder's outline in top view, and where along it (the
// binder's height under points along it plus the offset).
struct StraightOffBinder {
  double above, above_at, into, into_at;
};
StraightOffBinder FinalStraightOffBinder(const BinderSurface *binder, double offset, const ChainSegment &s);
// Without a binder: landing and end of the final straight on the level.
void CheckFinalStraightOnLevel(const ProfileChain &p, double level, std::vector<std::string> *faults);

#endif
