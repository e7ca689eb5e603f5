// pfgen_check PROFILE_FILE LINE_FILE [PART_NAS [BINDER_NAS]]
#include <cstdio>

#include "pfgen_check.h"

int main(int argc, char **argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: pfgen_check PROFILE_FILE LINE_FILE [PART_NAS [BINDER_NAS]]\n");
    return 2;
  }
  pfcheck::Inputs in{argv[1], argv[2], argc > 3 ? argv[3] : "", argc > 4 ? argv[4] : ""};
  pfcheck::Report report;
  bool ok = pfcheck::CheckOutputs(in, &report);
  const std::size_t shown = report.errors.size() < 20 ? report.errors.size() : 20;
  for (std::size_t i = 0; i < shown; ++i) std::printf("error: %s\n", report.errors[i].c_str());
  if (report.errors.size() > shown) std::printf("... %zu errors in all\n", report.errors.size());
  std::printf("profiles written: %d", report.profiles);
  if (report.boundary_nodes > 0)
    std::printf(" of %d outer-boundary nodes (%.1f%%)", report.boundary_nodes,
                100.0 * report.profiles / report.boundary_nodes);
  std::printf(", %d line points, offset %f\n", report.line_points, report.offset);
  std::printf("%s\n", ok ? "output files pass the checks" : "output files FAIL the checks");
  return ok ? 0 : 1;
}
