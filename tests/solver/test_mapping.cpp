#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "solver_fixture.h"
#include "solver_mapping.h"
#include "solver_ops.h"
#include "solver_run.h"

namespace {

struct Pt {
  double x, y;
};

// Natural coordinates of P in the element of the given corners (or all
// nodes when nn > corners: corners at 1, 3, 5, 7).
struct Natural {
  double r = 0, s = 0;
  int found = -1, status = 0;
};

Natural Locate(const std::vector<Pt> &corners, Pt P, int nn = 0) {
  const int nlin = static_cast<int>(corners.size());
  if (nn == 0) nn = nlin;
  double coords[27] = {0};
  for (int k = 1; k <= nlin; ++k) {
    const int pos = nn > nlin ? 2 * k - 1 : k;
    coords[(pos - 1)] = corners[k - 1].x;
    coords[9 + pos - 1] = corners[k - 1].y;
  }
  const double point[3] = {P.x, P.y, 0};
  Natural n;
  get_natural_coordinates(point, nn, coords, nlin, &n.r, &n.s, &n.found, &n.status);
  return n;
}

Pt Bilinear(const std::vector<Pt> &c, double u, double v) {
  const double N[4] = {(1 - u) * (1 - v) / 4, (1 + u) * (1 - v) / 4, (1 + u) * (1 + v) / 4, (1 - u) * (1 + v) / 4};
  Pt p{0, 0};
  for (int k = 0; k < 4; ++k) {
    p.x += N[k] * c[k].x;
    p.y += N[k] * c[k].y;
  }
  return p;
}

// A plan mesh: search positions, target positions and elements.
struct Mesh {
  SolverArray<double> search{}, target{};
  SolverArray<int> types{}, conn{}, labels{};
  Mesh(const std::vector<std::array<double, 3>> &nodes, const std::vector<std::pair<int, std::vector<int>>> &els) {
    const int n = static_cast<int>(nodes.size()), ne = static_cast<int>(els.size());
    solver_array_create(search, {3, n});
    solver_array_create(target, {3, n});
    solver_array_create(types, {ne});
    solver_array_create(conn, {9, ne});
    solver_array_create(labels, {ne});
    for (int i = 1; i <= n; ++i)
      for (int d = 1; d <= 3; ++d) search(d, i) = target(d, i) = nodes[static_cast<std::size_t>(i - 1)][d - 1];
    for (int e = 1; e <= ne; ++e) {
      types(e) = els[static_cast<std::size_t>(e - 1)].first;
      labels(e) = 100 + e;
      const std::vector<int> &c = els[static_cast<std::size_t>(e - 1)].second;
      for (std::size_t k = 0; k < c.size(); ++k) conn(static_cast<int>(k) + 1, e) = c[k];
    }
  }
  ~Mesh() {
    solver_array_release(search);
    solver_array_release(target);
    solver_array_release(types);
    solver_array_release(conn);
    solver_array_release(labels);
  }
  solver_mesh_view View() const { return {search.size(2), types.size(1), &target, &search, &types, &conn, &labels}; }
};

struct MapRun {
  TempDir dir;
  solver_run *run = create_solver_run();
  MapRun() { chan_open(run, SOLVER_SUMMARY, dir.Path("m.sum"), CHAN_UNKNOWN); }
  ~MapRun() { destroy_solver_run(run); }
  std::string Summary() {
    chan_close(run, SOLVER_SUMMARY, CHAN_KEEP);
    return dir.Read("m.sum");
  }
};

}  // namespace

TEST(PlanNaturalCoordinates, TrianglesAndQuadrilaterals) {
  const std::vector<Pt> tri = {{0, 0}, {1, 0}, {0, 1}};
  const std::vector<Pt> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<Pt> trapezoid = {{0, 0}, {2, 0}, {1.5, 1}, {0.5, 1}};
  struct Case {
    const char *what;
    std::vector<Pt> corners;
    Pt P;
    int found, status;
    double r, s;
  };
  const Case cases[] = {
      {"across side 2-3 within 1.001", tri, {0.5005, 0.5}, 1, 0, 0.5005, 0.5},
      {"below side 1-2", tri, {0.5, -1e-9}, 0, 0, 0.5, -1e-9},
      {"collinear triangle", {{0, 0}, {1, 0}, {2, 0}}, {0.5, 0}, 0, 100, 0, 0},
      {"unit square", square, {0.75, 0.25}, 1, 0, 0.5, -0.5},
      {"outside the square", square, {2, 0.5}, 0, 0, 3, 0},
      {"square within 1.001", square, {1.0004, 0.5}, 1, 0, 1.0008, 0},
      {"trapezoid inside", trapezoid, {1, 0.5}, 1, 0, 0, 0},
      {"trapezoid below B = 0", trapezoid, {1, 1.5}, 0, 0, 0, 2},
      {"trapezoid at B = 0", trapezoid, {1, 2}, 0, 0, 0, 0},
      {"trapezoid above B = 0", trapezoid, {1, 2.5}, 0, 0, 0, 4},
      {"flat quadrilateral", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {1, 0}, 0, 100, 0, 0},
  };
  for (const Case &c : cases) {
    Natural n = Locate(c.corners, c.P);
    EXPECT_EQ(c.status, n.status) << c.what;
    EXPECT_EQ(c.found, n.found) << c.what;
    EXPECT_NEAR(c.r, n.r, 1e-12) << c.what;
    EXPECT_NEAR(c.s, n.s, 1e-12) << c.what;
  }
  // A general quadrilateral: the root inside is taken whichever comes first.
  const std::vector<Pt> general = {{0, 0}, {2, 0}, {1.5, 1.5}, {0, 1}};
  for (Pt uv : {Pt{0.3, -0.2}, Pt{-0.9, 0.8}, Pt{0.95, 0.95}, Pt{-1, -1}}) {
    Natural n = Locate(general, Bilinear(general, uv.x, uv.y));
    EXPECT_EQ(1, n.found);
    EXPECT_NEAR(uv.x, n.r, 1e-9);
    EXPECT_NEAR(uv.y, n.s, 1e-9);
  }
  Natural out = Locate(general, Bilinear(general, 1.5, 0.2));
  EXPECT_EQ(0, out.found);
  EXPECT_NEAR(1.5, out.r, 1e-9);  // the root nearer the element
  // A quadratic element is searched by its corners only.
  Natural six = Locate(tri, {0.25, 0.25}, 6);
  EXPECT_EQ(1, six.found);
  EXPECT_DOUBLE_EQ(0.25, six.s);
}

TEST(PointMapping, FirstElementLinearFieldAndCorners) {
  // Two squares side by side without shared nodes: z tells the element.
  Mesh two({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 0, 2}, {2, 0, 2}, {2, 1, 2}, {1, 1, 2}},
           {{1, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}});
  MapRun m;
  double res[3];
  int found = 0, status = 0;
  const double shared[3] = {1, 0.5, 0};
  point_mapping(m.run, shared, two.View(), res, &found, &status);
  EXPECT_EQ(1, found);
  EXPECT_DOUBLE_EQ(1.0, res[2]);
  Mesh swapped({{1, 0, 2}, {2, 0, 2}, {2, 1, 2}, {1, 1, 2}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
               {{1, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}});
  point_mapping(m.run, shared, swapped.View(), res, &found, &status);
  EXPECT_DOUBLE_EQ(2.0, res[2]);
  const double away[3] = {5, 5, 0};
  point_mapping(m.run, away, two.View(), res, &found, &status);
  EXPECT_EQ(0, found);
  EXPECT_EQ(0.0, res[0]);

  // A linear field is reproduced exactly on a distorted quad and a triangle.
  Mesh mixed({{0, 0, 0}, {2, 0.2, 0}, {2.3, 1.8, 0}, {-0.1, 1.2, 0}, {3.5, 0.5, 0}},
             {{1, {1, 2, 3, 4}}, {2, {2, 5, 3}}});
  for (int i = 1; i <= 5; ++i) {
    const double x = mixed.search(1, i), y = mixed.search(2, i);
    mixed.target(1, i) = 2 * x + 3 * y + 1;
    mixed.target(2, i) = x - 4 * y;
    mixed.target(3, i) = 7 * y;
  }
  for (Pt p : {Pt{1, 0.7}, Pt{0.2, 1}, Pt{2.6, 0.6}, Pt{2.3, 1.4}}) {
    const double P[3] = {p.x, p.y, 0};
    point_mapping(m.run, P, mixed.View(), res, &found, &status);
    ASSERT_EQ(1, found) << p.x << " " << p.y;
    EXPECT_NEAR(2 * p.x + 3 * p.y + 1, res[0], 1e-12);
    EXPECT_NEAR(p.x - 4 * p.y, res[1], 1e-12);
    EXPECT_NEAR(7 * p.y, res[2], 1e-12);
  }

  // A 6-node triangle with bowed sides: only its corner triangle counts.
  Mesh curved({{0, 0, 0}, {0.5, -0.3, 0}, {1, 0, 0}, {0.7, 0.7, 0}, {0, 1, 0}, {-0.3, 0.5, 0}},
              {{5, {1, 2, 3, 4, 5, 6}}});
  const double bulge[3] = {0.5, -0.1, 0}, inside[3] = {0.25, 0.5, 0};
  point_mapping(m.run, bulge, curved.View(), res, &found, &status);
  EXPECT_EQ(0, found);
  point_mapping(m.run, inside, curved.View(), res, &found, &status);
  EXPECT_EQ(1, found);
  EXPECT_DOUBLE_EQ(0.25, res[0]);

  // An element without plan area (a face standing vertical) is passed
  // over; a point no element holds then names it with its label.
  Mesh flat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, {1, 2, 3}}, {2, {4, 5, 6}}});
  for (int d = 1; d <= 3; ++d) flat.target(3, d + 3) = 4;
  const double q[3] = {0.2, 0.2, 0}, off[3] = {0.8, 0.8, 0};
  point_mapping(m.run, q, flat.View(), res, &found, &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(1, found);
  EXPECT_DOUBLE_EQ(4.0, res[2]);
  point_mapping(m.run, off, flat.View(), res, &found, &status);
  EXPECT_EQ(100, status);
  EXPECT_EQ(0, found);
  EXPECT_EQ(" ERROR:Failure detected in mapping routines\n Elem 101 is probably distorted\n", m.Summary());
}

TEST(MappingToPart, FoundExtrapolatedAndKeptNodes) {
  SolverFixture fx = SolverGridMesh(1, 2, 1);
  for (auto &p : fx.part) p[2] = 2 * p[0] + p[1];
  fx.blank.clear();
  for (auto &p : fx.part) fx.blank.push_back({p[0] * 1.1, p[1] * 0.9, 0});
  SolverRunPtr run = BuildSolverRun(fx);
  ASSERT_TRUE(run);
  solver_user_defined_blank &u = run->user_defined_blank;
  const int np = run->commons.npoin;
  ASSERT_EQ(0, solver_array_create(u.minimum_part_node_flag, {np}));
  ASSERT_EQ(0, solver_array_create(u.nodes_on_new_blank, {3, np}));
  ASSERT_EQ(0, solver_array_create(u.nodes_on_new_part, {3, np}));
  const Pt blank[3] = {{0.55, 0.45}, {2.75, 0.45}, {0.1, 0.1}};
  for (int i = 1; i <= np; ++i) {
    const Pt b = blank[i <= 2 ? i - 1 : 2];
    u.nodes_on_new_blank(1, i) = b.x;
    u.nodes_on_new_blank(2, i) = b.y;
    u.nodes_on_new_part(3, i) = -7;
    u.minimum_part_node_flag(i) = i > 2 ? 1 : 0;
  }
  int status = 0;
  mapping_to_part(run.get(), &status);
  ASSERT_EQ(0, status);
  // Blank (1.1 x, 0.9 y) back to the part (x, y, 2x + y), inside and outside.
  EXPECT_NEAR(0.5, u.nodes_on_new_part(1, 1), 1e-12);
  EXPECT_NEAR(1.5, u.nodes_on_new_part(3, 1), 1e-12);
  EXPECT_NEAR(2.5, u.nodes_on_new_part(1, 2), 1e-12);
  EXPECT_NEAR(0.5, u.nodes_on_new_part(2, 2), 1e-12);
  EXPECT_NEAR(5.5, u.nodes_on_new_part(3, 2), 1e-12);
  EXPECT_EQ(-7.0, u.nodes_on_new_part(3, 3));
  EXPECT_EQ(0.0, u.nodes_on_new_part(1, 3));
}

TEST(PointMapping, IndexGivesTheSearchInOrder) {
  // A distorted grid of quads and triangles, overlapped by a second layer
  // of elements so that the order decides; then with a flat element inside.
  for (bool flat : {false, true}) {
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::pair<int, std::vector<int>>> els;
    const int n = 12;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        nodes.push_back({i + 0.3 * std::sin(i * 1.7 + j), j + 0.3 * std::cos(i + 2.1 * j), double(i * j)});
    auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if ((i + j) % 3 == 0) {
          els.push_back({2, {id(i, j), id(i + 1, j), id(i + 1, j + 1)}});
          els.push_back({2, {id(i, j), id(i + 1, j + 1), id(i, j + 1)}});
        } else {
          els.push_back({1, {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}});
        }
        if (flat && i == 6 && j == 6) els.push_back({2, {id(i, j), id(i, j), id(i + 1, j)}});
      }
    for (int j = 0; j + 2 <= n; j += 2)  // coarse layer over the fine one
      els.push_back({1, {id(0, j), id(n, j), id(n, j + 2), id(0, j + 2)}});
    Mesh m(nodes, els);
    for (int i = 1; i <= m.target.size(2); ++i) m.target(3, i) = i;
    solver_mesh_index index;
    solver_mesh_index_build(&index, m.View());
    MapRun run;
    int differ = 0;
    for (int k = 0; k < 2000; ++k) {
      const double P[3] = {-2 + 16 * std::fmod(k * 0.6180339887, 1.0), -2 + 16 * std::fmod(k * 0.4142135623, 1.0), 0};
      double a[3], b[3];
      int fa = 0, fb = 0, sa = 0, sb = 0;
      point_mapping(run.run, P, m.View(), a, &fa, &sa);
      point_mapping_indexed(run.run, P, index, b, &fb, &sb);
      if (fa != fb || sa != sb || a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++differ;
    }
    EXPECT_EQ(0, differ) << flat;
  }
}

// Part nodes on a binder's node rows: points on the sides and corners of a
// grid of triangles (cells of 0.7 cut from their first to their third
// corner, as a binder meshed in triangles comes) can round outside every
// triangle that shares them; each is found, in order and through the index,
// and the field interpolated there is the linear field. A point 1e-5 off
// the grid's left edge (the sides 1-3 of its triangles) is not in it; one
// 1e-7 off, within the rounding of the solver files' coordinates, is.
TEST(PointMapping, PointsOnSidesAndCornersOfTriangles) {
  const int n = 8;
  const double h = 0.7, x0 = -2.45, y0 = 1.05;
  std::vector<std::array<double, 3>> nodes;
  std::vector<std::pair<int, std::vector<int>>> els;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) nodes.push_back({x0 + h * i, y0 + h * j, 0});
  auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      els.push_back({2, {id(i, j), id(i + 1, j), id(i + 1, j + 1)}});
      els.push_back({2, {id(i, j), id(i + 1, j + 1), id(i, j + 1)}});
    }
  Mesh m(nodes, els);
  auto field = [](double x, double y) { return 3 * x - 2 * y + 0.5; };
  for (int i = 1; i <= m.target.size(2); ++i) m.target(3, i) = field(m.search(1, i), m.search(2, i));
  solver_mesh_index index;
  solver_mesh_index_build(&index, m.View());
  MapRun run;
  int lost = 0, wrong = 0;
  auto locate = [&](double x, double y, int *found_in_order, int *found_indexed) {
    const double P[3] = {x, y, 0};
    double a[3], b[3];
    int sa = 0, sb = 0;
    point_mapping(run.run, P, m.View(), a, found_in_order, &sa);
    point_mapping_indexed(run.run, P, index, b, found_indexed, &sb);
    if (*found_in_order && std::fabs(a[2] - field(x, y)) > 1e-9) ++wrong;
    if (*found_indexed && std::fabs(b[2] - field(x, y)) > 1e-9) ++wrong;
  };
  // Every corner, and points along every side and diagonal between them.
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      for (const auto &to : {std::array<int, 2>{1, 0}, std::array<int, 2>{0, 1}, std::array<int, 2>{1, 1}}) {
        if (i + to[0] > n || j + to[1] > n) continue;
        const double *a = nodes[static_cast<std::size_t>(id(i, j) - 1)].data();
        const double *b = nodes[static_cast<std::size_t>(id(i + to[0], j + to[1]) - 1)].data();
        for (int k = 0; k < 10; ++k) {
          const double t = k / 10.0;
          int fa = 0, fb = 0;
          locate(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), &fa, &fb);
          lost += !fa + !fb;
        }
      }
  EXPECT_EQ(0, lost);
  EXPECT_EQ(0, wrong);
  int fa = 0, fb = 0;
  locate(x0 - 1e-5, y0 + 2.5 * h, &fa, &fb);
  EXPECT_EQ(0, fa + fb);
  locate(x0 - 1e-7, y0 + 2.5 * h, &fa, &fb);
  EXPECT_EQ(2, fa + fb);
  locate(x0 - 1e-7, y0 - 1e-7, &fa, &fb);
  EXPECT_EQ(2, fa + fb);
  EXPECT_EQ(0, wrong);
}

// The grid gives the node a scan in node order gives: on a lattice, with
// many equally near nodes (repeated positions too), near, far and outside.
TEST(NearestNode, GridAgreesWithTheScanInOrder) {
  SolverArray<double> xy{};
  const int side = 30, np = side * side + 50;
  ASSERT_EQ(0, solver_array_create(xy, {3, np}));
  for (int n = 1; n <= np; ++n) {
    const int k = (n - 1) % (side * side);
    xy(1, n) = 0.5 * (k % side);
    xy(2, n) = 0.5 * (k / side);
    xy(3, n) = 0;
  }
  solver_node_grid grid;
  solver_node_grid_build(&grid, xy, np);
  auto scan = [&](const double P[3]) {
    int best = 0;
    double best_d = 0;
    for (int n = 1; n <= np; ++n) {
      const double dx = xy(1, n) - P[0], dy = xy(2, n) - P[1], d = dx * dx + dy * dy;
      if (best == 0 || d < best_d) best = n, best_d = d;
    }
    return best;
  };
  int differ = 0, checked = 0;
  for (int i = -20; i <= 80; ++i)
    for (int j = -20; j <= 80; ++j) {
      const double P[3] = {0.25 * i, 0.25 * j, 0};
      differ += solver_nearest_node(grid, P) != scan(P);
      ++checked;
    }
  const double far[3] = {-1000.0, 3.3, 0};
  EXPECT_EQ(scan(far), solver_nearest_node(grid, far));
  EXPECT_EQ(0, differ) << checked;
  // A node without finite position: the grid falls back to the scan.
  xy(1, 7) = std::nan("");
  solver_node_grid_build(&grid, xy, np);
  const double P[3] = {3.1, 2.2, 0};
  EXPECT_EQ(scan(P), solver_nearest_node(grid, P));
  solver_node_grid_build(&grid, xy, 0);
  EXPECT_EQ(0, solver_nearest_node(grid, P));
  solver_array_release(xy);
}
