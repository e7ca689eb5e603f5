// Whole solves with a user-defined blank: the predicted blank's boundary is
// pulled onto the outline of block XXXII.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kmo_rows.h"
#include "solver_test_util.h"

namespace {

struct Point2 {
  double x, y;
};

// A flat or shallow-pan 4 x 4 plate on [0, 4]^2 with the outline in block
// XXXII (one type-10 line, every point ordinary).
TestKmi Plate(bool pan, const std::vector<Point2> &outline, bool udb) {
  // Both settings of udb give the same plate, so a run without the option can serve as the
  // baseline for one with it.
  TestKmi k = KmiGrid(4, 4);
  for (KmiNode &n : k.nodes) {
    const double r = std::hypot(n.x - 2, n.y - 2);
    // A cone 0.3 high at the centre that reaches zero at radius 1.5: a node at r = 1 gets 0.1. The
    // perimeter nodes are at least 2 away from the centre and stay at z = 0.
    n.z = pan ? std::round(0.3 * std::max(0.0, 1.0 - r / 1.5) * 1e6) / 1e6 : 0.0;
  }
  k.control[25] = 0;  // three steps
  if (!udb) return k;
  k.control[7] = 1;
  KmiBlock &b = k.Block("XXXII");
  // One line is declared, with as many points as the outline has and 10 as its last field.
  b.lines = {"1  0  0", "1  " + std::to_string(outline.size()) + "  1  0  10"};
  char line[96];
  for (size_t i = 0; i < outline.size(); ++i) {
    std::snprintf(line, sizeof line, "1  %zu  %.6f  %.6f  0  0  0  1", i + 1, outline[i].x, outline[i].y);
    b.lines.push_back(line);
  }
  return k;
}

// Consecutive outline points must differ, because the projection divides by the squared edge
// length.
double ToPolygon(Point2 p, const std::vector<Point2> &poly) {
  double best = 1e30;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = std::max(0.0, std::min(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2));
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

struct Result {
  int status = -1;
  std::vector<int> outputs;
  std::vector<Point2> blank;                   // by node, from the final KMO
  std::vector<std::array<double, 3>> part;     // the part columns of a remeshed run
  std::string summary;
};

// The case lives only inside this call, so the summary and the final node rows are copied into the
// result before it goes.
Result SolveUdb(const TestKmi &k) {
  SolverCase c(k);
  Result r;
  r.status = c.Run(false);
  r.outputs = c.output_steps;
  r.summary = c.Summary();
  for (const std::vector<double> &v : ReadKmoRows(c.dir.Read("part.kmo")).nodes) {
    r.blank.push_back({v.at(3), v.at(4)});
    // Shorter rows carry no part position, so part stays empty unless the run was remeshed and
    // must not be indexed otherwise.
    if (v.size() >= 9) r.part.push_back({v[6], v[7], v[8]});
  }
  return r;
}

// Largest distance of the plate's perimeter nodes from the outline.
double BoundaryGap(const Result &r, const std::vector<Point2> &outline) {
  double gap = 0;
  // Nodes run row by row with 5 per row, so (i, j) is entry j * 5 + i; blank must hold all 25. The
  // test in the loop picks the 16 perimeter nodes.
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
      if (i == 0 || j == 0 || i == 4 || j == 4) gap = std::max(gap, ToPolygon(r.blank[j * 5 + i], outline));
  return gap;
}

// Lies 0.4 outside the plate on each side.
std::vector<Point2> Square() { return {{-0.4, -0.4}, {4.4, -0.4}, {4.4, 4.4}, {-0.4, 4.4}}; }

std::vector<Point2> Rounded() {
  std::vector<Point2> p;
  for (int i = 0; i < 48; ++i) {
    // Starts at -135 degrees, the direction of the plate's corner (0, 0), and runs
    // counter-clockwise. The plate's corners are 2.83 from the centre and its mid-sides 2, so with
    // radius 2.9 the sides have much further to move.
    const double a = 2 * M_PI * i / 48 - 3 * M_PI / 4;
    p.push_back({2 + 2.9 * std::cos(a), 2 + 2.9 * std::sin(a)});
  }
  return p;
}

}  // namespace

TEST(UdbSolve, BlankBoundaryMovesOntoTheOutline) {
  struct Case {
    const char *name;
    bool pan;
    std::vector<Point2> outline;
  };
  for (const Case &c : {Case{"flat square", false, Square()}, Case{"flat rounded", false, Rounded()},
                        Case{"pan square", true, Square()}, Case{"pan rounded", true, Rounded()}}) {
    SCOPED_TRACE(c.name);
    const Result plain = SolveUdb(Plate(c.pan, c.outline, false));
    const Result udb = SolveUdb(Plate(c.pan, c.outline, true));
    ASSERT_EQ(0, plain.status) << plain.summary;
    ASSERT_EQ(0, udb.status) << udb.summary;
    ASSERT_EQ(25u, udb.blank.size());
    const double before = BoundaryGap(plain, c.outline), after = BoundaryGap(udb, c.outline);
    std::printf("%s: boundary to outline %.4f without, %.4f with the option\n", c.name, before, after);
    // The limit is relative to the baseline: a gap of 0.4 without the option must fall below 0.1
    // with it.
    EXPECT_LT(after, 0.25 * before);
    // The option adds two output steps to those of the plain run.
    EXPECT_EQ(plain.outputs.size() + 2, udb.outputs.size());
    EXPECT_TRUE(Contains(udb.summary, " User Defined Blank Analysis is ON\n"));
    EXPECT_TRUE(Contains(udb.summary, "WARNING: Minimum Part Boundaries are not defined"));
  }
}

TEST(UdbSolve, MinimumPartNodesKeepTheirPartPositions) {
  TestKmi k = Plate(true, Square(), true);
  // Flag 0 puts an element in the minimum part, so after the next line just one corner cell lies
  // outside it.
  for (KmiElement &e : k.elements) e.flag = 0;
  k.elements[0].flag = 1;  // one corner cell may move
  const Result r = SolveUdb(k);
  ASSERT_EQ(0, r.status) << r.summary;
  EXPECT_FALSE(Contains(r.summary, "WARNING: Minimum Part Boundaries are not defined"));
  for (size_t n = 0; n < k.nodes.size(); ++n) {
    // The corner cell shares its other three nodes with neighbours in the minimum part, so those
    // are held as well.
    if (n == 0) continue;  // the only node outside the minimum part
    EXPECT_NEAR(k.nodes[n].x, r.part[n][0], 1e-6) << n;
    EXPECT_NEAR(k.nodes[n].y, r.part[n][1], 1e-6) << n;
    EXPECT_NEAR(k.nodes[n].z, r.part[n][2], 1e-6) << n;
  }
}
