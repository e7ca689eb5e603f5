#ifndef QEN_PROFILE_LANDING_H
#define QEN_PROFILE_LANDING_H
// What a designer reads off each profile: its developed length, how far it
// climbs above its node, and where its final straight lies on the binder.

#include <string>
#include <vector>

#include "pfgen_check.h"
#include "profile_records.h"

namespace pfcheck {

// Sum of the straight lengths and arc lengths (each arc the shorter way
// round its centre, as the line file samples it).
double DevelopedLength(const Prof &p);
// Highest point of the chain, arc tops included, above the start point.
double RiseAboveStart(const Prof &p);
// The length range, the largest rise and the profiles with an arc off its
// circle.
void MeasureProfiles(const std::vector<Prof> &profiles, Report *report);
// The landing (start of the final straight) on the binder plus the offset,
// and the end on the line through the landing at the binder's slope there
// (within the slopes of the binder's section around the landing); an end
// beyond the binder's edge is counted in the report.
void CheckLandingsOnBinder(const std::string &binder_nas, const std::vector<Prof> &profiles, Report *report,
                           Errors *err);
// Without a binder: every landing and end on one level.
void CheckLandingsOnLevel(const std::vector<Prof> &profiles, Report *report, Errors *err);

}  // namespace pfcheck

#endif
