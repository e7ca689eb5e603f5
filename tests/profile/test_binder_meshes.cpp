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

#include "generated_pan.h"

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

// Top-view reach from the part node to the landing (the start of the final
// straight) of a profile.
double Reach(const Profile *p) {
  if (!p->last_seg) return std::nan("");
  const GeometryPoint *a = p->start, *b = p->last_seg->start;
  return std::hypot(double(b->x) - a->x, double(b->y) - a->y);
}

// The generator's coarse pan over the binder `o` describes, meshed as
// `triangles` says; the reach of the run's profiles and its console.
std::map<int, double> RunPan(meshgen::Options o, bool triangles, const SolverSeam *seam, std::string *out) {
  o.binderTriangles = triangles;
  return RunGeneratedPan(o, nullptr, seam, Reach, out);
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
    const meshgen::Options o = CoarsePanShaped(c.shape);
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    SharedBinderSolve solve;
    const SolverSeam seam = solve.Seam();
    std::string quad_out, tri_out;
    const std::map<int, double> quads = RunPan(o, false, &seam, &quad_out);
    ASSERT_TRUE(solve.kept);
    const std::map<int, double> triangles = RunPan(o, true, &seam, &tri_out);
    EXPECT_EQ(quad_out.find("dropped"), std::string::npos) << quad_out;
    EXPECT_EQ(tri_out.find("dropped"), std::string::npos) << tri_out;
    ExpectAlikeByLabel(quads, "quadrilaterals", triangles, "triangles", 0.02);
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
  const PanEdit rotate = [](meshgen::Mesh *, meshgen::Mesh *binder) {
    for (std::size_t k = 1; k < binder->quads.size(); k += 2) {
      std::array<int, 4> &q = binder->quads[k];
      q = {q[1], q[2], q[3], q[0]};
    }
  };
  const ProfileMeasure developed = [](const Profile *p) { return double(p->size); };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const meshgen::Options o = CoarsePanShaped(c.shape);
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    std::string out, rotated_out;
    const std::map<int, double> lengths = RunGeneratedPan(o, nullptr, nullptr, developed, &out);
    const std::map<int, double> rotated = RunGeneratedPan(o, rotate, nullptr, developed, &rotated_out);
    ExpectAlikeByLabel(lengths, "as meshed", rotated, "rotated", 0.005);
  }
}

// Binder cells of 0.7 whose grid lines run through the rim nodes: the part's
// rim nodes stand on binder node rows, on sides two triangles share and on
// their corners, where the solver's point test once found them in neither
// triangle (status 511). Cut into triangles, the flat binder carries the
// part as its quadrilaterals do: the same nodes, each as far out within
// 0.02 in.
TEST(BinderMeshes, PartNodesOnTheSidesAndCornersOfBinderTriangles) {
  const meshgen::Options o = CoarsePanShaped([](meshgen::Options *s) {
    s->binderSize = 0.7, s->margin = 5.0, s->length = 13.0, s->width = 9.0;
  });
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  std::string quad_out, tri_out;
  const std::map<int, double> quads = RunPan(o, false, nullptr, &quad_out);
  const std::map<int, double> triangles = RunPan(o, true, nullptr, &tri_out);
  ExpectAlikeByLabel(quads, "quadrilaterals", triangles, "triangles", 0.02);
}

// The binder meshed face by face and never merged: its half at x > 0 on its
// own copies of the nodes along the grid line between (the binder's 14
// nodes across it in y, 13 cells). The run joins the two pieces there and
// says so; the profiles are those of the binder in one piece, over a
// flat binder and over a crowned one, whose pieces its solve would unfold
// apart.
TEST(BinderMeshes, ABinderInPiecesDesignsAsTheWholeBinder) {
  const PanEdit split = [](meshgen::Mesh *, meshgen::Mesh *binder) {
    std::vector<bool> left(binder->nodes.size(), false);
    auto centre_x = [&](const std::array<int, 4> &q) {
      double x = 0.0;
      for (int n : q) x += binder->nodes[static_cast<std::size_t>(n)].x;
      return x / 4;
    };
    for (const auto &q : binder->quads)
      if (centre_x(q) <= 0.0)
        for (int n : q) left[static_cast<std::size_t>(n)] = true;
    std::map<int, int> copy;
    for (auto &q : binder->quads) {
      if (centre_x(q) <= 0.0) continue;
      for (int &n : q) {
        if (!left[static_cast<std::size_t>(n)]) continue;
        if (!copy.count(n)) {
          copy[n] = static_cast<int>(binder->nodes.size());
          binder->nodes.push_back(binder->nodes[static_cast<std::size_t>(n)]);
        }
        n = copy[n];
      }
    }
  };
  for (double radius : {0.0, -40.0}) {
    SCOPED_TRACE(radius);
    const meshgen::Options o = CoarsePanShaped([&](meshgen::Options *s) { s->binderRadius = radius; });
    std::string whole_out, pieces_out;
    const std::map<int, double> whole = RunGeneratedPan(o, nullptr, nullptr, Reach, &whole_out);
    const std::map<int, double> pieces = RunGeneratedPan(o, split, nullptr, Reach, &pieces_out);
    ExpectAlikeByLabel(whole, "whole", pieces, "in pieces", 0.0);
    EXPECT_EQ(pieces_out, "QEN_binder_pfg.nas: the binder comes in pieces; they are joined along 13 element sides, "
                          "where 14 of its nodes coincide with others \n" + whole_out);
  }
}
