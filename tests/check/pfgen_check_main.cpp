// pfgen_check PROFILE_FILE LINE_FILE [PART_NAS [BINDER_NAS]]
#include <cstdio>

#include "pfgen_check.h"
#include "profile_nodes.h"

// Hands the two to four file names to CheckOutputs and prints what the report holds, errors first
// and the verdict last. The exit status is 0 when the files pass, 1 when they fail and 2 for a
// wrong number of arguments.
int main(int argc, char **argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr,
                 "usage: pfgen_check PROFILE_FILE LINE_FILE [PART_NAS [BINDER_NAS]]\n"
                 "  without BINDER_NAS the run is taken as one without binder: every profile\n"
                 "  must land on one level\n");
    return 2;
  }
  // A mesh not named on the command line becomes an empty string, which drops the start-node check
  // or selects the landing on one level.
  pfcheck::Inputs in{argv[1], argv[2], argc > 3 ? argv[3] : "", argc > 4 ? argv[4] : ""};
  pfcheck::Report report;
  bool ok = pfcheck::CheckOutputs(in, &report);
  // At most 20 errors are printed; with 25, the first 20 appear and then the total of 25.
  const std::size_t shown = report.errors.size() < 20 ? report.errors.size() : 20;
  for (std::size_t i = 0; i < shown; ++i) std::printf("error: %s\n", report.errors[i].c_str());
  if (report.errors.size() > shown) std::printf("... %zu errors in all\n", report.errors.size());
  std::printf("profiles written: %d", report.profiles);
  // Nodes against nodes: a corner's node may start several profiles.
  if (report.boundary_nodes > 0) {
    // With 6 boundary nodes and 4 of them without a profile, this gives 2 of 6, or 33.3%.
    const int started = report.boundary_nodes - static_cast<int>(report.without_profile.size());
    std::printf(", at %d of %d outer-boundary nodes (%.1f%%)", started, report.boundary_nodes,
                100.0 * started / report.boundary_nodes);
  }
  std::printf(", %d line points, offset %f\n", report.line_points, report.offset);
  if (!report.without_profile.empty())
    std::printf("outer-boundary nodes without a profile: %zu, GRID %s\n", report.without_profile.size(),
                LabelRanges(report.without_profile).c_str());
  if (report.profiles > 0) {
    std::printf("developed lengths %f to %f, largest rise above the node %f (profile %d)\n", report.shortest,
                report.longest, report.largest_rise, report.largest_rise_label);
    if (report.arcs_off_circle > 0)
      std::printf("profiles with an arc whose ends are off its circle: %d\n", report.arcs_off_circle);
    // A binder that was named but gave no surface leaves on_binder false and the level unset, so
    // neither line is printed.
    if (report.on_binder)
      std::printf("final straights overhanging the binder's edge: %d\n", report.overhangs);
    else if (in.binder_nas.empty())
      std::printf("every profile lands on the level %f\n", report.level);
  }
  std::printf("%s\n", ok ? "output files pass the checks" : "output files FAIL the checks");
  return ok ? 0 : 1;
}
