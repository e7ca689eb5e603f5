// The design without binder: the level z0 that the profiles fall to, and the
// order of the passes that balance them there.
#include <algorithm>

#include "profile.h"
#include "profile_design.h"
#include "profile_nobinder.h"
#include "profile_shape.h"

namespace {

// A copy of the record's shape as one block falling to the level.
ProfileShape BlockTo(const ProfileDesign *rec, float level) {
  ProfileShape s = rec->shape;
  s.type = 2;
  s.depth = rec->part_point[2] - level;
  return s;
}

// The bump takes the excess shelf whatever the balance: its chain is not
// held to it. The records of a run carry a level trace, so this is marked
// here rather than by the trace.
void BumpsUnbalanced(const ProfileDesign *first_design, Profile *first_profile) {
  Profile *p = first_profile;
  for (const ProfileDesign *rec = first_design; rec && p; rec = rec->next, p = p->next)
    if (rec->shape.state == 1 && rec->shape.type == 6) p->balanced = 0;
}

}  // namespace

float CalculatePremOffset(ProfileDesign *first_design, int *count, float *min_z, float *max_z) {
  int n = 0;
  float lo = 0.0f, hi = 0.0f, z0 = 0.0f;
  for (const ProfileDesign *rec = first_design; rec; rec = rec->next) {
    const float z = rec->part_point[2];
    const float level = z - Off_Min(&rec->shape);
    lo = n == 0 ? z : std::min(lo, z);
    hi = n == 0 ? z : std::max(hi, z);
    z0 = n == 0 ? level : std::min(z0, level);
    ++n;
  }
  if (count) *count = n;
  if (min_z) *min_z = lo;
  if (max_z) *max_z = hi;
  return z0 < 0.0f ? z0 : 0.0f;
}

void CalculateNumProf(ProfileDesign *first_design, int *solved, int *unsolved, float z0) {
  *solved = *unsolved = 0;
  for (const ProfileDesign *rec = first_design; rec; rec = rec->next) {
    const ProfileShape s = BlockTo(rec, z0);
    if (Insert_Alfa(&s) >= 0.0f)
      ++*solved;
    else
      ++*unsolved;
  }
}

float CalculateOptHeight(ProfileDesign *first_design, float a, float b) {
  float level = 0.0f;
  for (const ProfileDesign *rec = first_design; rec; rec = rec->next) {
    // Depth from the part point down to level 0, lowered by the offset searched.
    const ProfileShape s = BlockTo(rec, 0.0f);
    level = std::min(level, Calc_Offset(&s, a, b));
  }
  return level;
}

int DesignWithoutBinder(ProfileDesign *first_design, Profile *first_profile, float max_shelf,
                        NoBinderResult *result) {
  NoBinderResult r{};
  int rc = RegisterProfile(first_design, first_profile);
  int count = 0;
  float min_z = 0.0f, max_z = 0.0f;
  r.z0 = CalculatePremOffset(first_design, &count, &min_z, &max_z);
  int solved = 0, unsolved = 0;
  CalculateNumProf(first_design, &solved, &unsolved, r.z0);
  if (unsolved > 0) {
    CalculateNumProf(first_design, &solved, &unsolved, kLowestBinderLevel);
    if (unsolved == 0) r.z0 = CalculateOptHeight(first_design, r.z0, kLowestBinderLevel);
  }
  CalcDepth(first_design, r.z0);
  if (unsolved == 0) {
    CalculateNumProfAlfa(first_design, &r.solved, &r.unsolved, &r.within);
  } else {
    SetProfileType(first_design, 2);
    CalculateNumProfAlfa(first_design, &r.solved, &r.unsolved, &r.within);
    CalDrawBAround(first_design, r.z0);
  }
  int s = 0, u = 0, w = 0;  // the shape passes count nothing
  Calculate_2_radii_nobin(first_design, first_profile, &s, &u, &w, r.z0);
  Calculate_4_radii_nobin(first_design, first_profile, &s, &u, &w);
  Calculate_6_radii_new_nobin(first_design, first_profile, &s, &u, &w, max_shelf);
  if (RegisterProfile(first_design, first_profile) != 0) rc = 1;
  BumpsUnbalanced(first_design, first_profile);
  if (result) *result = r;
  return rc;
}
