// The profile stage on the bundled example: its part and binder solved as a
// run solves them, then section planes, positioning and the shape design.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PmxRecord.h"
#include "binder_projection.h"
#include "dieface_lines.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "model.h"
#include "pfgen_run.h"
#include "pfgen_script.h"
#include "prepare_models.h"
#include "profile.h"
#include "profile_quill.h"
#include "profile_stage.h"

namespace fs = std::filesystem;

namespace {

TEST(ComputeProfiles, GroupInEveryCase) {
  // No part: no profiles can be built, the group is still handed out.
  GroupOfProfiles *group = nullptr;
  float offset = 1.0f;
  EXPECT_EQ(ComputeProfiles(nullptr, nullptr, &group, &offset), 1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->first, nullptr);
  EXPECT_EQ(group->quality_code, 0);
  EXPECT_EQ(offset, 0.0f);
  DestroyGroupsOfProfiles(group);
}

#ifdef QEN_EXAMPLES

// The example's models after the binder solve and both part solves.
struct SolvedExample : TempDir {
  RunModels run{};
  bool ok = false;

  SolvedExample() {
    for (const char *name : {"QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt"})
      fs::copy_file(fs::path(QEN_EXAMPLES) / "pfgen" / name, dir / name);
    CaptureStdout([&] { InDirectory(dir.string(), [&] { ok = Solve(); }); });
  }
  ~SolvedExample() { DestroyRunModels(&run); }

  bool Solve() {
    File console = TextStream("");
    if (LoadRunModels(console.get(), "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run) != 0 || !run.binder)
      return false;
    DesignParameters dp{};
    RunMaterial material{};
    std::string first_text, second_text, work_dir;
    int line1 = 0;
    if (ReadConfigParameters("QEN_config_pfg.txt", &dp, &material, &first_text, &second_text, &work_dir,
                             &line1) != 0)
      return false;
    dp.positioning = 1;
    Model *part = run.part;
    part->pmx = CreatePmxRecord();
    if (!part->pmx) return false;
    part->pmx->dp = dp;
    ProcessMinDesignParms(part);
    part->pmx->params_processed = 1;
    if (PrepareSolverInput(run.binder, material, work_dir, "qenLibPart-binder.kmi") != 0 ||
        PrepareSolverInput(part, material, work_dir, "qenLibPart.kmi") != 0 ||
        SolveLibraryModel(run.binder, first_text.c_str(), work_dir) != 0)
      return false;
    *KMILineValue(part->control, 5) = 1;
    const VellBCRequest request = {2, dp.vell_node, dp.vell_node, dp.vell_strain, dp.vell_strain};
    return VellBCOnModel(part, first_text.c_str(), work_dir, &request) == 0;
  }
};

int Count(const Profile *p) {
  int n = 0;
  for (; p; p = p->next) ++n;
  return n;
}

TEST(DesignProfileGroup, ExampleLandsItsProfilesOnTheBinder) {
  SolvedExample ex;
  ASSERT_TRUE(ex.ok);
  Model *part = ex.run.part;
  Profile *first = nullptr, *last = nullptr;
  ASSERT_EQ(DefineProfilePlanes(part, ex.run.binder, &first, &last), 0);
  float offset = 0.0f;
  PositionBinderPart(part, ex.run.binder, &offset);
  UpdateProfile(first, last, offset);
  const float offset_positioned = offset;
  const int node = first->start->id;
  const float z_positioned = part->nodes[node - 1]->coord[0][2];

  QuillReport r{};
  const int code = DesignProfileGroup(part, ex.run.binder, first, last, &offset, &r);
  int emitted = 0;
  for (const Profile *p = first; p; p = p->next) {
    if (!p->first_seg) continue;
    ++emitted;
    // Each chain starts at its profile's start point, raised with the part.
    EXPECT_NEAR(p->first_seg->start->x, p->start->x, 1e-4);
    EXPECT_NEAR(p->first_seg->start->z, p->start->z, 1e-4);
  }
  std::printf("example: %d profiles, solved %d, failed %d, within %d, emitted %d, accepted %d, raise %.4f, "
              "heights %.4f to %.4f, quality code %d\n",
              r.n, r.solved, r.failed, r.within, emitted, int(r.accepted), r.raise, r.height_min, r.height_max,
              code);
  EXPECT_EQ(r.n, Count(first));
  EXPECT_LE(r.solved + r.failed, r.n);
  EXPECT_LE(r.within, r.solved);
  EXPECT_GE(emitted, r.within);
  // What the design raised the part by, from the report, moved the offset
  // and the start node alike.
  const double pre = r.height_min < part->pmx->dp.radius1 ? part->pmx->dp.radius1 - r.height_min : 0.0;
  const double total = pre + r.raise - part->pmx->dp.radius1;
  EXPECT_NEAR(offset_positioned - offset, total, 1e-4);
  EXPECT_NEAR(part->nodes[node - 1]->coord[0][2] - z_positioned, total, 1e-4);
  DeleteListOfProfiles(&first, &last);
}

#endif

}  // namespace
