// The profile stage of a run: section profiles, the part lowered onto the
// binder, the shape design, completion and trimming.
#include "PmxRecord.h"
#include "binder_projection.h"
#include "model.h"
#include "profile.h"
#include "profile_quill.h"
#include "profile_stage.h"
#include "qalloc.h"

int ComputeProfiles(Model *part, Model *binder, GroupOfProfiles **group_out, float *offset_out) {
  *offset_out = 0.0f;
  GroupOfProfiles *group = QenNew<GroupOfProfiles>();
  *group_out = group;
  if (!group || !part) return 1;
  if (DefineProfilePlanes(part, binder, &group->first, &group->last) > 0) return 1;
  PositionBinderPart(part, binder, offset_out);
  UpdateProfile(group->first, group->last, *offset_out);
  group->quality_code = Interface_Quill(part, binder, group->first, group->last, offset_out);
  FinishProfiles(part, binder, group, part->pmx ? part->pmx->dp.trim_tolerance : 0.0f);
  return 0;
}

void FinishProfiles(Model *part, Model *binder, GroupOfProfiles *group, float tolerance) {
  FixEndProfile(group);
  DropMalformedDesigns(group);
  TrimProfiles(part, binder, group, tolerance);
}
