// One binder meshed in quadrilaterals and in triangles: the profiles of the
// two runs reach alike node by node.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "fixtures.h"
#include "meshgen_lib.h"
#include "pfgen_run.h"
#include "pfgen_script.h"
#include "profile.h"

namespace {

std::string Slurp(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Spill(const char *path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

bool IsBinderSolve(const std::string &input) {
  const std::string tail = "-binder.kmi";
  return input.size() >= tail.size() && input.compare(input.size() - tail.size(), tail.size(), tail) == 0;
}

// The binder's own solve (its unfolding, which the part's solves read) of
// the first run, kept and handed to the next one. Quadrilaterals and
// triangles unfold a binder that does not develop, such as a bead ridge,
// apart by a hundredth of the material or so; with one unfolding the runs
// differ by their traces, binder heights and landings alone.
struct SharedBinderSolve {
  std::string input, output;
  bool kept = false;

  static int Solve(void *context, const char *in, const char *out, const char *directory, int memory,
                   const char *version, const char *job, int *out_of_memory) {
    auto *self = static_cast<SharedBinderSolve *>(context);
    const bool binder = IsBinderSolve(in);
    if (binder && self->kept) return Spill(in, self->input) && Spill(out, self->output) ? 0 : 1;
    const int rc = DefaultSolverSeam()->solve(nullptr, in, out, directory, memory, version, job, out_of_memory);
    if (binder && rc == 0) {
      self->input = Slurp(in);
      self->output = Slurp(out);
      self->kept = true;
    }
    return rc;
  }
  SolverSeam Seam() { return {Solve, DefaultSolverSeam()->load, this}; }
};

struct Groups {
  GroupOfProfiles *first = nullptr;
  ~Groups() { DestroyGroupsOfProfiles(first); }
};

// Top-view reach from the part node to the landing (the start of the final
// straight) of every profile the run writes, by node label.
std::map<int, double> Reaches(const GroupOfProfiles *groups) {
  std::map<int, double> reach;
  for (const GroupOfProfiles *g = groups; g; g = g->next)
    for (const Profile *p = g->first; p; p = p->next) {
      if (!p->last_seg) continue;
      const GeometryPoint *a = p->start, *b = p->last_seg->start;
      reach[p->start_label] = std::hypot(double(b->x) - a->x, double(b->y) - a->y);
    }
  return reach;
}

// The generator's coarse pan over the binder `o` describes, meshed as
// `triangles` says; the run's profiles and console.
std::map<int, double> RunPan(meshgen::Options o, bool triangles, const SolverSeam *seam, std::string *out) {
  o.binderTriangles = triangles;
  TempDir t;
  meshgen::Mesh part = meshgen::BuildPart(o), binder = meshgen::BuildBinder(o);
  meshgen::BendToBinder(o, &part);
  meshgen::BendToBinder(o, &binder);
  meshgen::ShapeBinder(o, &binder);
  const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
  EXPECT_TRUE(meshgen::WriteNas(t.Path("QEN_punch_pfg.nas"), h, part));
  EXPECT_TRUE(meshgen::WriteNas(t.Path("QEN_binder_pfg.nas"), h, binder));
  EXPECT_TRUE(meshgen::WriteConfig(t.Path("QEN_config_pfg.txt"), o, meshgen::StrainNode(o, part)));
  Groups groups;
  int rc = -1;
  EXPECT_TRUE(InDirectory(t.dir.string(), [&] {
    *out = CaptureStdout([&] {
      rc = UVO_PMX_library("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt",
                           &groups.first, seam);
    });
  }));
  EXPECT_EQ(rc, 0) << *out;
  return Reaches(groups.first);
}

}  // namespace

// A bead ridge meshed at the rim's spacing (sections through its nodes, on
// its flanks) and a cone falling away in 2 in cells (quadrilaterals warped
// across the sections, which run along their diagonals): the triangles
// that split each cell from its first corner carry the same surface, so
// both meshes write the same nodes, each as far out within 0.02 in, and
// drop no design.
TEST(BinderMeshes, QuadrilateralsAndTrianglesOfOneBinderReachAlike) {
  const struct {
    const char *name;
    std::function<void(meshgen::Options *)> shape;
  } cases[] = {
      {"bead ridge",
       [](meshgen::Options *o) { o->beadHeight = 0.2, o->beadWidth = 0.5, o->beadDistance = 1.5, o->binderSize = 0.5; }},
      {"cone in 2 in cells", [](meshgen::Options *o) { o->binderCone = -5.0, o->binderSize = 2.0; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    meshgen::Options o;
    o.nx = 18, o.ny = 10, o.nz = 8, o.ncorner = 6, o.nring = 2, o.nfillet = 2, o.binderN = 15;
    c.shape(&o);
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    SharedBinderSolve solve;
    const SolverSeam seam = solve.Seam();
    std::string quad_out, tri_out;
    const std::map<int, double> quads = RunPan(o, false, &seam, &quad_out);
    ASSERT_TRUE(solve.kept);
    const std::map<int, double> triangles = RunPan(o, true, &seam, &tri_out);
    EXPECT_EQ(quad_out.find("dropped"), std::string::npos) << quad_out;
    EXPECT_EQ(tri_out.find("dropped"), std::string::npos) << tri_out;
    ASSERT_FALSE(quads.empty());
    std::ostringstream only;
    for (const auto &[label, reach] : triangles)
      if (!quads.count(label)) only << " triangles alone " << label;
    for (const auto &[label, reach] : quads) {
      const auto tri = triangles.find(label);
      if (tri == triangles.end()) {
        only << " quadrilaterals alone " << label;
        continue;
      }
      EXPECT_NEAR(tri->second, reach, 0.02) << "GRID " << label;
    }
    EXPECT_EQ(only.str(), "");
  }
}
