// One binder meshed in quadrilaterals and in triangles: the profiles of the
// two runs reach alike node by node.
#include <gtest/gtest.h>

#include <array>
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

// The developed length of every profile the run writes, by node label:
// its straights and its arcs, each arc's angle from its ends about its
// centre.
std::map<int, double> DevelopedLengths(const GroupOfProfiles *groups) {
  std::map<int, double> length;
  for (const GroupOfProfiles *g = groups; g; g = g->next)
    for (const Profile *p = g->first; p; p = p->next) {
      double sum = 0.0;
      for (const Line_Arc *s = p->first_seg; s; s = s->next) {
        const GeometryPoint *a = s->start, *b = s->end, *c = s->centre;
        if (!c) {
          sum += std::hypot(double(b->x) - a->x, double(b->y) - a->y, double(b->z) - a->z);
          continue;
        }
        const double u[3] = {double(a->x) - c->x, double(a->y) - c->y, double(a->z) - c->z};
        const double v[3] = {double(b->x) - c->x, double(b->y) - c->y, double(b->z) - c->z};
        const double cross = std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
        sum += s->radius * std::atan2(cross, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
      }
      if (p->first_seg) length[p->start_label] = sum;
    }
  return length;
}

// The generator's coarse pan over the binder `o` describes, meshed as
// `triangles` says and then edited; the run's profiles (as `measure` takes
// them) and console.
std::map<int, double> RunPan(meshgen::Options o, bool triangles, const SolverSeam *seam, std::string *out,
                             const std::function<void(meshgen::Mesh *)> &edit = nullptr,
                             std::map<int, double> (*measure)(const GroupOfProfiles *) = Reaches) {
  o.binderTriangles = triangles;
  TempDir t;
  meshgen::Mesh part = meshgen::BuildPart(o), binder = meshgen::BuildBinder(o);
  meshgen::BendToBinder(o, &part);
  meshgen::BendToBinder(o, &binder);
  meshgen::ShapeBinder(o, &binder);
  if (edit) edit(&binder);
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
  return measure(groups.first);
}

// The generator's coarse pan over the binder the shape makes.
meshgen::Options CoarsePanOver(const std::function<void(meshgen::Options *)> &shape) {
  meshgen::Options o;
  o.nx = 18, o.ny = 10, o.nz = 8, o.ncorner = 6, o.nring = 2, o.nfillet = 2, o.binderN = 15;
  shape(&o);
  return o;
}

// The same nodes in both runs, each value within tol of the other's.
void ExpectAlikeNodeByNode(const std::map<int, double> &a, const std::map<int, double> &b, double tol,
                           const std::string &a_name, const std::string &b_name) {
  std::ostringstream only;
  for (const auto &[label, value] : b)
    if (!a.count(label)) only << " " << b_name << " alone " << label;
  for (const auto &[label, value] : a) {
    const auto other = b.find(label);
    if (other == b.end()) {
      only << " " << a_name << " alone " << label;
      continue;
    }
    EXPECT_NEAR(other->second, value, tol) << "GRID " << label;
  }
  EXPECT_EQ(only.str(), "");
}

}  // namespace

// A bead ridge meshed at the rim's spacing (sections through its nodes, on
// its flanks) and a cone falling away in 2 in cells (quadrilaterals warped
// across the sections, which run along their diagonals): the triangles
// that split each cell on its fold carry the same surface, so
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
    const meshgen::Options o = CoarsePanOver(c.shape);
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
    ExpectAlikeNodeByNode(quads, triangles, 0.02, "quadrilaterals", "triangles");
  }
}

// Warped binder quadrilaterals (a cone falling away in 2 in cells, cells
// warped in turn, a flange's corners turning down as cones) with every
// second one's corner list started one corner on: the same surface, so the
// same nodes get profiles, each as long within 0.005 in.
TEST(BinderMeshes, CornerListsStartedElsewhereWriteTheSameProfiles) {
  const struct {
    const char *name;
    std::function<void(meshgen::Options *)> shape;
  } cases[] = {
      {"cone in 2 in cells", [](meshgen::Options *o) { o->binderCone = -5.0, o->binderSize = 2.0; }},
      {"cells warped in turn", [](meshgen::Options *o) { o->binderWarp = 0.02, o->binderSize = 0.6; }},
      {"flange at 60 degrees", [](meshgen::Options *o) { o->margin = 3.0, o->edgeDrop = 3.4641, o->edgeAngle = 60.0; }},
  };
  const auto rotate = [](meshgen::Mesh *binder) {
    for (std::size_t k = 1; k < binder->quads.size(); k += 2) {
      std::array<int, 4> &q = binder->quads[k];
      q = {q[1], q[2], q[3], q[0]};
    }
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const meshgen::Options o = CoarsePanOver(c.shape);
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    std::string out, rotated_out;
    const std::map<int, double> lengths = RunPan(o, false, DefaultSolverSeam(), &out, nullptr, DevelopedLengths);
    const std::map<int, double> rotated =
        RunPan(o, false, DefaultSolverSeam(), &rotated_out, rotate, DevelopedLengths);
    ASSERT_FALSE(lengths.empty()) << out;
    ExpectAlikeNodeByNode(lengths, rotated, 0.005, "as meshed", "rotated");
  }
}
