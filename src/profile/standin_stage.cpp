// Stand-ins of the profile stage until the section profiles are designed:
// one empty group, no offset, and the headers of the two profile files.
#include <cstdio>
#include <cstdlib>

#include "profile.h"
#include "profile_stage.h"
#include "qalloc.h"

int ComputeProfiles(Model *, Model *, GroupOfProfiles **group_out, float *offset_out) {
  *offset_out = 0.0f;
  *group_out = QenNew<GroupOfProfiles>();
  return *group_out ? 0 : 1;
}

void CorrectPartOffset(float, GroupOfProfiles *) {}

namespace {

// 0 when the text was written and the file closed cleanly.
int WriteWholeFile(const char *file_name, const char *text) {
  std::FILE *f = std::fopen(file_name, "w");
  if (!f) return 1;
  const bool written = std::fputs(text, f) >= 0 && std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  return written && closed ? 0 : 1;
}

}  // namespace

int WriteProfilesOut(GroupOfProfiles *, float offset, const char *file_name) {
  char text[512];
  std::snprintf(text, sizeof text,
                "All the nodes in the original Binder mesh MUST be offset in Z by the offset value \n"
                "positive for upward movement, negative for downward movement \n"
                "for all the nodes, use: Zcoord += z_part_offset \n"
                "Offset value to be used = %f \n",
                offset);
  return WriteWholeFile(file_name, text);
}

int TestingOutput(GroupOfProfiles *first_group) {
  const int rc = WriteWholeFile("testlin.lin", "TOLV DATA (LARGE FORMAT) \nPART GEOMET \n");
  while (first_group) {
    GroupOfProfiles *next = first_group->next;
    std::free(first_group);
    first_group = next;
  }
  return rc;
}
