// The profile stage of a run: section profiles, the part lowered onto the
// binder, the shape design, completion and trimming.

#include "PmxRecord.h"
#include "binder_projection.h"
#include "model.h"
#include "profile.h"
#include "profile_quill.h"
#include "profile_stage.h"
#include "qalloc.h"

namespace {

// A status of 2 or more marks a profile as valid. Profiles below that stay in the list, uncounted,
// until DeleteRejectedProfiles runs. The group must not be null.
int CountValid(const GroupOfProfiles *group) {
  int n = 0;
  for (const Profile *p = group->first; p; p = p->next) n += p->status >= 2 ? 1 : 0;
  return n;
}

int CountAll(const GroupOfProfiles *group) {
  int n = 0;
  for (const Profile *p = group->first; p; p = p->next) ++n;
  return n;
}

void TakeDesignCounts(const QuillReport &q, bool on_binder, ProfileStageReport *report) {
  report->landed = q.solved;
  report->within = q.within;
  report->on_binder = on_binder;
  report->no_landing_bead = on_binder ? q.failed_with_bead : q.failed;
  // The -1 says that no count without a bead applies: either there is no binder or the design was
  // accepted.
  report->no_landing_no_bead = on_binder && !q.accepted ? q.failed : -1;
  report->raise = q.raise;
  report->raise_stopped = q.raise_stopped;
  report->with_bead = q.with_bead;
  report->without_bead = q.without_bead;
  report->raise_end = q.raise_end;
  report->upper_block = q.upper_block;
  report->no_straight = q.no_straight;
}

}  // namespace

// Returns 1 when the group or part is missing or the planes cannot be defined, else 0. The group
// is handed out before these tests, so the caller holds it after a failure too.
int ComputeProfiles(Model *part, Model *binder, GroupOfProfiles **group_out, float *offset_out,
                    ProfileStageReport *report) {
  *offset_out = 0.0f;
  if (report) *report = ProfileStageReport{};
  GroupOfProfiles *group = QenMake<GroupOfProfiles>();
  *group_out = group;
  if (!group || !part) return 1;
  if (DefineProfilePlanes(part, binder, &group->first, &group->last) > 0) return 1;
  PositionBinderPart(part, binder, offset_out);
  // Needs the offset as it stands after PositionBinderPart, so the two calls cannot be swapped.
  UpdateProfile(group->first, group->last, *offset_out);
  QuillReport design{};
  group->quality_code = DesignProfileGroup(part, binder, group->first, group->last, offset_out, &design);
  if (report) {
    // Counted here because FinishProfiles deletes the rejected profiles.
    report->sections = CountAll(group);
    TakeDesignCounts(design, binder != nullptr, report);
  }
  FinishProfiles(part, binder, group, part->pmx ? part->pmx->dp.trim_tolerance : 0.0f, report, design.level);
  return 0;
}

void FinishProfiles(Model *part, Model *binder, GroupOfProfiles *group, float tolerance,
                    ProfileStageReport *report, double level, std::FILE *out) {
  FixEndProfile(group);
  const int designed = group ? CountValid(group) : 0;
  const int unsound = DropMalformedDesigns(group);
  const int failed_chain = DropFailingChains(group, binder, level, out);
  // Taken after both drops, so that the difference below covers trimming alone: 17 valid before
  // and 14 after give 3 trimmed.
  const int before = CountValid(group);
  MarkTrimmedProfiles(part, group, tolerance);
  if (report) {
    report->designed = designed;
    report->unsound = unsound;
    report->failed_chain = failed_chain;
    report->trimmed = before - CountValid(group);
    // The labels and causes must be copied before the deletion below removes the rejected
    // profiles.
    for (const Profile *p = group ? group->first : nullptr; p; p = p->next)
      if (p->status < 2) report->lost.push_back({p->start_label, p->cause});
  }
  DeleteRejectedProfiles(group);
}
