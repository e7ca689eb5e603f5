// Runs without a binder file, the bundled example's and the generator's
// nose-down pan: no binder solve, no curved binder, and profiles designed
// against one level below the part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "kmi_control.h"
#include "meshgen_lib.h"
#include "model.h"
#include "nastran.h"
#include "pfgen_run.h"
#include "pfgen_script.h"
#include "profile.h"

namespace fs = std::filesystem;

namespace {

struct Groups {
  GroupOfProfiles *first = nullptr;
  ~Groups() { DestroyGroupsOfProfiles(first); }
};

// The run on the inputs in the directory, its console into *out; -1 when
// the directory cannot be entered.
int RunIn(const TempDir &t, Groups *groups, std::string *out, const SolverSeam *seam = nullptr) {
  int rc = -1;
  const bool entered = InDirectory(t.dir.string(), [&] {
    *out = CaptureStdout([&] {
      rc = UVO_PMX_library("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt",
                           &groups->first, seam);
    });
  });
  return entered ? rc : -1;
}

double Distance(const GeometryPoint *a, const GeometryPoint *b) {
  return std::hypot(double(b->x) - a->x, double(b->y) - a->y, double(b->z) - a->z);
}

// Straights plus each arc's radius times the angle its ends span at the centre.
double DevelopedLength(const Profile *p) {
  double sum = 0.0;
  for (const Line_Arc *s = p->first_seg; s; s = s->next) {
    if (!s->centre) {
      sum += Distance(s->start, s->end);
      continue;
    }
    const double u[3] = {double(s->start->x) - s->centre->x, double(s->start->y) - s->centre->y,
                         double(s->start->z) - s->centre->z};
    const double w[3] = {double(s->end->x) - s->centre->x, double(s->end->y) - s->centre->y,
                         double(s->end->z) - s->centre->z};
    const double cross = std::hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]);
    sum += s->radius * std::atan2(cross, u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
  }
  return sum;
}

#ifdef QEN_EXAMPLES
float LowestNode(const std::string &nas) {
  Model *m = LoadNASFile(nas.c_str(), nullptr);
  EXPECT_NE(m, nullptr);
  if (!m) return 0.0f;
  float lo = m->nodes[0]->coord[0][2];
  for (int i = 0; i < m->num_nodes; ++i) lo = std::min(lo, m->nodes[i]->coord[0][2]);
  DestroyModel(m);
  return lo;
}

TEST(UVO_PMX_library, ExampleWithoutBinderEndsEveryProfileOnTheLevelBelowThePart) {
  TempDir t;
  for (const char *name : {"QEN_punch_pfg.nas", "QEN_config_pfg.txt"})
    fs::copy_file(fs::path(QEN_EXAMPLES) / "pfgen" / name, t.dir / name);
  ScriptedSolver solver;
  std::vector<int> curved;
  solver.after_load = [&](Model *m, int) { curved.push_back(*KMILineValue(m->control, 5)); };
  const SolverSeam seam = solver.Seam();
  Groups groups;
  std::string out;
  const int rc = RunIn(t, &groups, &out, &seam);
  ASSERT_EQ(rc, 0) << out;
  // Then the boundary nodes without a profile: along the straight sides
  // near-duplicates of their neighbours.
  EXPECT_EQ(out.substr(0, out.find("  trimmed")),
            "No binder exists \nProfile generation in progress \n"
            "Prescribed strain at node 729 of the part file (GRID 729 at 0.000000 0.000000 3.000000) \n"
            "Boundary nodes with a profile: 108 of 152 \n");
  EXPECT_NE(out.find("  trimmed as a near-duplicate of a neighbour: 44, GRID 4053-4056, "), std::string::npos) << out;
  ASSERT_EQ(solver.calls.size(), 2u);  // the part's two solves only
  EXPECT_EQ(solver.calls[0].input, "./qenLibPart.kmi");
  EXPECT_EQ(curved, (std::vector<int>{0, 0}));

  // The part was lowered onto 0 by its lowest node, which the file gives
  // back as the offset.
  const float lowest = LowestNode(t.Path("QEN_punch_pfg.nas"));
  const std::string file = t.Read("QEN_profile_pfg.txt");
  const std::string tag = "Offset value to be used = ";
  const std::size_t at = file.find(tag);
  ASSERT_NE(at, std::string::npos);
  const float offset = std::strtof(file.c_str() + at + tag.size(), nullptr);
  EXPECT_FLOAT_EQ(offset, lowest);
  // The part stands nose up: every start is a rim node, lowest of all, so
  // at 0 once lowered. The wall leaves the rim falling at 80 degrees (10
  // degrees draft), and 90 less that is under the 80 degree wall angle
  // limit: the first arc needs no depth, the level lies R2 = 0.5 below the
  // starts, offset - 0.5 in the file. With no first straight
  // (configuration line 6) the wall goes on in the edge's direction, alpha
  // = 90 degrees - edge slope from the vertical (sin alpha: the horizontal
  // part of the section direction). The second arc drops R2 (1 - sin
  // alpha) and leaves the wall R2 sin alpha of the depth R2: wall R2 tan
  // alpha, arc R2 (90 degrees - alpha), then the final straight 1.0.
  ASSERT_NE(groups.first, nullptr);
  int profiles = 0;
  for (const Profile *p = groups.first->first; p; p = p->next, ++profiles) {
    ASSERT_NE(p->last_seg, nullptr);
    EXPECT_NEAR(p->start->z, offset, 1e-6) << p->start_label;
    EXPECT_NEAR(p->last_seg->end->z, offset - 0.5f, 1e-4) << p->start_label;
    EXPECT_NEAR(p->end->z, offset - 0.5f, 1e-4) << p->start_label;
    const double alpha = std::asin(std::hypot(p->direction[0], p->direction[1]));
    EXPECT_NEAR(DevelopedLength(p), 0.5 * std::tan(alpha) + 0.5 * (M_PI / 2 - alpha) + 1.0, 1e-5) << p->start_label;
  }
  EXPECT_GT(profiles, 0);
}
#endif

// The generator's small pan drawn nose down, without its binder file: deep
// steep walls, where 0.001 rad of wall angle moves a chain by 0.023 in.
// With the generator's wall-angle limit of 80 and with 60, where the walls
// beyond it take a shelf or a bump, every section is designed and none
// dropped, and the trimming leaves the count of nodes that the last
// release kept on these pans. Every kept chain balances its material within
// 0.01 (its developed length up to the final straight against 1.5 times
// its own reach plus its feed), but a bump's (six arcs), which takes the
// excess shelf whatever the balance.
TEST(UVO_PMX_library, NoseDownPanWithoutBinderKeepsEveryDesign) {
  meshgen::Options o;
  o.nx = 16;
  o.ny = 10;
  o.nz = 6;
  o.ncorner = 6;
  o.nring = 3;
  o.nfillet = 2;
  o.binderN = 16;
  o.noseUp = false;
  const struct {
    const char *limit;
    const char *kept, *near_duplicates;
    bool bumps;
  } cases[] = {{"80", "58 of 76", "18", false}, {"60", "60 of 76", "16", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.limit);
    TempDir t;
    meshgen::Mesh part = meshgen::BuildPart(o);
    meshgen::BendToBinder(o, &part);
    ASSERT_TRUE(meshgen::WriteNas(t.Path("QEN_punch_pfg.nas"), {"pan", meshgen::OptionText(o)}, part));
    ASSERT_TRUE(meshgen::WriteConfig(t.Path("QEN_config_pfg.txt"), o, meshgen::StrainNode(o, part)));
    std::string config = t.Read("QEN_config_pfg.txt");
    const std::size_t at = config.find(" 2.0 80 ");
    ASSERT_NE(at, std::string::npos) << config;
    config.replace(at + 5, 2, c.limit);
    t.Write("QEN_config_pfg.txt", config);
    Groups groups;
    std::string out;
    const int rc = RunIn(t, &groups, &out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("dropped"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("Boundary nodes with a profile: ") + c.kept + " \n"), std::string::npos) << out;
    // The rest are near-duplicates: every section had a design.
    EXPECT_NE(out.find(std::string("  trimmed as a near-duplicate of a neighbour: ") + c.near_duplicates + ", "),
              std::string::npos)
        << out;
    ASSERT_NE(groups.first, nullptr);
    int bumps = 0;
    for (const Profile *p = groups.first->first; p; p = p->next) {
      ASSERT_NE(p->last_seg, nullptr);
      if (p->arc_count == 6) {
        ++bumps;
        continue;
      }
      const Line_Arc *final_straight = p->last_seg;
      const double developed = DevelopedLength(p) - Distance(final_straight->start, final_straight->end);
      const double reach = std::hypot(double(final_straight->start->x) - p->start->x,
                                      double(final_straight->start->y) - p->start->y);
      EXPECT_NEAR(developed, 1.5 * (reach + p->feed), 0.01) << "GRID " << p->start_label;
    }
    EXPECT_EQ(bumps > 0, c.bumps);
  }
}

}  // namespace
