// The example generator's part in draw position (nose up) and in the old
// form (nose down), as pfgen reads and prepares them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "meshgen_lib.h"
#include "model.h"
#include "nastran.h"
#include "quad_surface.h"

namespace {

meshgen::Options Small(bool nose_up) {
  meshgen::Options o;
  o.nx = 12, o.ny = 8, o.nz = 4, o.nfillet = 2, o.ncorner = 4, o.nring = 2, o.binderN = 10;
  o.noseUp = nose_up;
  return o;
}

// The edges of the outer boundary, each checked to lie at the rim's level.
int OuterEdgesAtTheRim(const Model *m) {
  int outer = 0;
  for (int e = 1; e <= m->num_edges; ++e) {
    const Edge *edge = ModelEdge(m, e);
    if (edge->loop != 2) continue;
    ++outer;
    EXPECT_EQ(ModelNode(m, edge->low)->coord[0][2], 0.0f);
    EXPECT_EQ(ModelNode(m, edge->high)->coord[0][2], 0.0f);
  }
  return outer;
}

TEST(MeshgenPart, NoseUpIsTheOldFormMirroredAboutItsRim) {
  const meshgen::Options up = Small(true), down = Small(false);
  const meshgen::Mesh a = meshgen::BuildPart(up), b = meshgen::BuildPart(down);
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  ASSERT_EQ(a.quads, b.quads);
  double lo = 1e30, hi = -1e30;
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    EXPECT_EQ(a.nodes[i].x, b.nodes[i].x);
    EXPECT_EQ(a.nodes[i].y, b.nodes[i].y);
    EXPECT_EQ(a.nodes[i].z, -b.nodes[i].z);
    lo = std::fmin(lo, a.nodes[i].z);
    hi = std::fmax(hi, a.nodes[i].z);
  }
  EXPECT_EQ(lo, 0.0);
  EXPECT_NEAR(hi, up.depth, 1e-12);
  // The prescribed-strain node: the middle of the punch face, for both forms.
  for (const meshgen::Options &o : {up, down}) {
    const meshgen::Mesh m = meshgen::BuildPart(o);
    const meshgen::Vec3 &c = m.nodes[meshgen::CentreNode(m, meshgen::FaceHeight(o)) - 1];
    EXPECT_NEAR(c.x, 0.0, 1e-6);
    EXPECT_NEAR(c.y, 0.0, 1e-6);
    EXPECT_EQ(c.z, o.noseUp ? o.depth : -o.depth);
  }
}

// pfgen's preparation flips nothing in either form: both face up, the face
// with +z, and the trim line is the outer boundary at the binder's level.
TEST(MeshgenPart, BothFormsFaceUpAndTrimAtTheBinderLevel) {
  for (bool nose_up : {true, false}) {
    SCOPED_TRACE(nose_up ? "nose up" : "nose down");
    const meshgen::Options o = Small(nose_up);
    const meshgen::Mesh mesh = meshgen::BuildPart(o);
    TempDir t;
    ASSERT_TRUE(meshgen::WriteNas(t.Path("part.nas"), {"part", "test"}, mesh));
    ASSERT_TRUE(meshgen::WriteNas(t.Path("binder.nas"), {"binder", "test"}, meshgen::BuildBinder(o)));
    PreparedModel part(LoadNASFile(t.Path("part.nas").c_str(), nullptr));
    PreparedModel binder(LoadNASFile(t.Path("binder.nas").c_str(), nullptr));
    ASSERT_NE(part.model, nullptr);
    ASSERT_NE(binder.model, nullptr);
    Model *m = part.model;
    ASSERT_EQ(m->num_elems, static_cast<int>(mesh.quads.size()));
    const float face = static_cast<float>(meshgen::FaceHeight(o));
    int face_elems = 0;
    for (int e = 1; e <= m->num_elems; ++e) {
      const Element *el = ModelElement(m, e);
      bool on_face = true;
      for (int k = 0; k < 4; ++k) {
        const Node *n = ModelNode(m, el->conn[k]);
        ASSERT_EQ(n->label, mesh.quads[el->label - 1][k] + 1) << "element " << el->label;
        on_face = on_face && n->coord[0][2] == face;
      }
      if (on_face) {
        ++face_elems;
        EXPECT_NEAR(el->normal[2], 1.0f, 1e-6f) << "element " << el->label;
      }
    }
    EXPECT_GT(face_elems, 0);
    EXPECT_EQ(OuterEdgesAtTheRim(m), 2 * (o.nx + o.ny) + 4 * o.ncorner);
    for (int n = 1; n <= binder.model->num_nodes; ++n) ASSERT_EQ(ModelNode(binder.model, n)->coord[0][2], 0.0f);
  }
}

// A binder radius bends rim and binder onto a cylinder about the y axis,
// rising away from x = 0, or falling when the radius is negative; it must
// leave room for the binder.
TEST(MeshgenBinder, CylinderRisingOrFalling) {
  for (double radius : {40.0, -40.0}) {
    SCOPED_TRACE(radius);
    meshgen::Options o = Small(true);
    o.binderRadius = radius;
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    const meshgen::Mesh flat = meshgen::BuildBinder(o);
    meshgen::Mesh bent = flat;
    meshgen::BendToBinder(o, &bent);
    for (std::size_t i = 0; i < flat.nodes.size(); ++i) {
      const double x = flat.nodes[i].x;
      EXPECT_EQ(bent.nodes[i].x, x);
      EXPECT_NEAR(bent.nodes[i].z, flat.nodes[i].z + (radius > 0 ? 1 : -1) * (40.0 - std::sqrt(1600.0 - x * x)), 1e-12);
    }
    o.binderRadius = radius / 4.0;  // smaller than the binder's half length
    EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
  }
}

// Both binder radii bend rim and binder onto the sum of a cylinder in x and
// one in y: a crown falling away both ways for negative radii, the rim on
// it. On the grid every binder quad is plane (z = f(x) + g(y) is linear
// along each side), and the y radius must leave room for the binder too.
TEST(MeshgenBinder, DoubleCrownThroughTheRim) {
  meshgen::Options o = Small(true);
  o.binderRadius = o.binderRadiusY = -60.0;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  meshgen::Mesh binder = meshgen::BuildBinder(o), part = meshgen::BuildPart(o);
  const meshgen::Mesh flat = binder, flat_part = part;
  meshgen::BendToBinder(o, &binder);
  meshgen::BendToBinder(o, &part);
  auto crown = [](double x, double y) { return -(60.0 - std::sqrt(3600.0 - x * x)) - (60.0 - std::sqrt(3600.0 - y * y)); };
  for (std::size_t i = 0; i < binder.nodes.size(); ++i)
    EXPECT_NEAR(binder.nodes[i].z, crown(flat.nodes[i].x, flat.nodes[i].y), 1e-12);
  int on_rim = 0;
  for (std::size_t i = 0; i < part.nodes.size(); ++i) {
    if (flat_part.nodes[i].z != 0.0) continue;
    ++on_rim;
    EXPECT_NEAR(part.nodes[i].z, crown(part.nodes[i].x, part.nodes[i].y), 1e-12);
  }
  EXPECT_EQ(on_rim, 2 * (o.nx + o.ny) + 4 * o.ncorner);
  for (const auto &q : binder.quads) {
    const meshgen::Vec3 &a = binder.nodes[q[0]], &b = binder.nodes[q[1]], &c = binder.nodes[q[2]], &d = binder.nodes[q[3]];
    // The fourth corner on the plane of the first three.
    EXPECT_NEAR(a.z + c.z, b.z + d.z, 1e-12);
  }
  o.binderRadiusY = -10.0;  // smaller than the binder's half width
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
}

// A rim fillet turns the drafted wall outwards until it falls at the rim
// angle below the horizontal. Through the middle of the +x side (y = 0) the
// section, at d beyond the face outline, has the straight wall on the line
// d = (depth - z) tan(draft) and then the fillet's levels on one circle:
// its centre lies the radius from the rim point square to the rim's
// slope, and it touches the wall line. The last chord of the fillet falls
// at the rim angle plus half a step of its turn.
TEST(MeshgenPart, RimFilletEndsAtTheRimAngle) {
  meshgen::Options o = Small(true);
  o.length = 20, o.width = 14, o.radius = 3, o.depth = 1.2, o.fillet = 0.3;
  o.rimFillet = 0.8, o.rimAngle = 20.0;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  const meshgen::Mesh mesh = meshgen::BuildPart(o);
  std::vector<meshgen::Vec3> cut;  // from the rim inwards
  for (const meshgen::Vec3 &p : mesh.nodes)
    if (std::fabs(p.y) < 1e-9 && p.x > 0.5 * o.length - 1e-9) cut.push_back({p.x - 0.5 * o.length, 0.0, p.z});
  std::sort(cut.begin(), cut.end(), [](const meshgen::Vec3 &a, const meshgen::Vec3 &b) { return a.x > b.x; });
  ASSERT_GE(cut.size(), std::size_t(o.nfillet + o.nz + 1));
  const double a = o.draft * M_PI / 180.0, rim = o.rimAngle * M_PI / 180.0;
  const meshgen::Vec3 &r = cut[0];
  EXPECT_EQ(r.z, 0.0);
  const double cx = r.x + o.rimFillet * std::sin(rim), cz = r.z + o.rimFillet * std::cos(rim);
  for (int k = 0; k <= o.nfillet; ++k)
    EXPECT_NEAR(std::hypot(cut[k].x - cx, cut[k].z - cz), o.rimFillet, 1e-9) << k;
  // The wall line through (0, depth) falling at the draft, as a x + b z = c.
  auto off_wall = [&](double x, double z) { return x * std::cos(a) + (z - o.depth) * std::sin(a); };
  EXPECT_NEAR(off_wall(cx, cz), o.rimFillet, 1e-9);
  for (int k = o.nfillet; k <= o.nfillet + o.nz; ++k) EXPECT_NEAR(off_wall(cut[k].x, cut[k].z), 0.0, 1e-9) << k;
  const double step = (M_PI / 2.0 - a - rim) / o.nfillet;
  EXPECT_NEAR(std::atan2(cut[1].z - r.z, r.x - cut[1].x), rim + step / 2.0, 1e-9);
  o.rimAngle = 80.0;  // beyond 90 - draft: the fillet would turn back
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
  o.rimAngle = 20.0, o.rimFillet = 3.0;  // no straight wall left
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
}

// The L-shaped face: the same mesh kinds and facing, the outer boundary
// (at the rim's level) one node per ring slot: 36 + 8 + 4 + 2 + 22 + 20
// side cells and 6 corners of 10; the rim round the concave corner lies
// r - depth tan(draft) from the corner's centre, and no node stands in the
// notch beyond the rim.
TEST(MeshgenPart, NotchedFaceMakesAnLShapedPan) {
  meshgen::Options o;
  o.notchLength = 4.0;
  o.notchWidth = 3.5;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  ASSERT_EQ(meshgen::CheckDensity(o), nullptr);
  const meshgen::Mesh mesh = meshgen::BuildPart(o);
  TempDir t;
  ASSERT_TRUE(meshgen::WriteNas(t.Path("part.nas"), {"part", "test"}, mesh));
  PreparedModel part(LoadNASFile(t.Path("part.nas").c_str(), nullptr));
  ASSERT_NE(part.model, nullptr);
  Model *m = part.model;
  std::vector<char> used(mesh.nodes.size(), 0);
  for (const auto &q : mesh.quads)
    for (int k : q) used[k] = 1;
  EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
  for (int e = 1; e <= m->num_elems; ++e) EXPECT_GT(ModelElement(m, e)->normal[2], 0.0f) << "element " << e;
  EXPECT_EQ(OuterEdgesAtTheRim(m), 152);
  const double d = o.depth * std::tan(o.draft * M_PI / 180.0);
  const double cx = 0.5 * o.length - o.notchLength + o.radius, cy = 0.5 * o.width - o.notchWidth + o.radius;
  int on_concave = 0;
  for (const meshgen::Vec3 &p : mesh.nodes) {
    const double r = std::hypot(p.x - cx, p.y - cy);
    // Beyond the rim's straight sides of the notch and its concave arc.
    const bool in_notch = p.x > cx - o.radius + d + 1e-9 && p.y > cy - o.radius + d + 1e-9 &&
                          (p.x > cx || p.y > cy || r < o.radius - d - 1e-9);
    EXPECT_FALSE(in_notch) << p.x << " " << p.y;
    if (p.z == 0.0 && p.x <= cx && p.y <= cy && std::fabs(r - (o.radius - d)) < 1e-9) ++on_concave;
  }
  EXPECT_EQ(on_concave, o.ncorner + 1);  // its arc's slots and the next side's first
}

// The binder alone takes its curvatures and tilt, each a closed form in x
// or y; the part's rim stays at 0.
TEST(MeshgenBinder, ShapedBinderUnderAFlatRim) {
  meshgen::Options o = Small(true);
  o.binderRx = 60.0;
  o.binderRy = -80.0;
  o.binderTilt = 5.0;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  meshgen::Mesh binder = meshgen::BuildBinder(o), part = meshgen::BuildPart(o);
  const meshgen::Mesh flat = binder;
  meshgen::BendToBinder(o, &part);
  meshgen::ShapeBinder(o, &binder);
  for (std::size_t i = 0; i < binder.nodes.size(); ++i) {
    const double x = flat.nodes[i].x, y = flat.nodes[i].y;
    const double z = (60.0 - std::sqrt(3600.0 - x * x)) - (80.0 - std::sqrt(6400.0 - y * y)) +
                     std::tan(5.0 * M_PI / 180.0) * x;
    EXPECT_NEAR(binder.nodes[i].z, z, 1e-12) << x << " " << y;
  }
  double lowest = 1e30;
  for (const meshgen::Vec3 &p : part.nodes) lowest = std::min(lowest, p.z);
  EXPECT_EQ(lowest, 0.0);
  o.binderTilt = 40.0;
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
}

// A skirt around the binder's edge: the plate inside as it was, the skirt
// rising at its angle with the distance beyond the edge in x and in y, the
// kink on grid lines, its cells about the plate's size.
TEST(MeshgenBinder, SkirtTurnsUpAtTheEdge) {
  meshgen::Options o = Small(true);
  const meshgen::Mesh flat = meshgen::BuildBinder(o);
  o.binderSkirt = 1.5;
  o.binderSkirtAngle = 30.0;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  ASSERT_EQ(meshgen::CheckDensity(o), nullptr);
  meshgen::Mesh binder = meshgen::BuildBinder(o);
  meshgen::ShapeBinder(o, &binder);
  double hx = 0.0, hy = 0.0, lx = 1e30, ly = 1e30;
  for (const meshgen::Vec3 &p : flat.nodes) hx = std::max(hx, p.x), hy = std::max(hy, p.y);
  for (const meshgen::Vec3 &p : flat.nodes) lx = std::min(lx, p.x), ly = std::min(ly, p.y);
  ASSERT_NEAR(lx, -hx, 1e-12);
  ASSERT_NEAR(ly, -hy, 1e-12);
  const double cell = 2.0 * hx / o.binderN, rise = std::tan(30.0 * M_PI / 180.0);
  const int skirt_cells = int(std::ceil(1.5 / cell));
  const int cols = o.binderN + 1 + 2 * skirt_cells;
  ASSERT_EQ(binder.nodes.size() % cols, 0u);
  const int rows = int(binder.nodes.size() / cols);
  EXPECT_EQ(binder.quads.size(), std::size_t(cols - 1) * (rows - 1));
  int on_edge_x = 0, on_edge_y = 0;
  for (const meshgen::Vec3 &p : binder.nodes) {
    EXPECT_LE(std::fabs(p.x), hx + 1.5 + 1e-12);
    EXPECT_LE(std::fabs(p.y), hy + 1.5 + 1e-12);
    const double beyond = std::max(0.0, std::fabs(p.x) - hx) + std::max(0.0, std::fabs(p.y) - hy);
    EXPECT_NEAR(p.z, rise * beyond, 1e-12) << p.x << " " << p.y;
    on_edge_x += std::fabs(std::fabs(p.x) - hx) < 1e-12 ? 1 : 0;
    on_edge_y += std::fabs(std::fabs(p.y) - hy) < 1e-12 ? 1 : 0;
  }
  EXPECT_EQ(on_edge_x, 2 * rows);
  EXPECT_EQ(on_edge_y, 2 * cols);
  for (const meshgen::Vec3 &p : flat.nodes) {
    const auto same = [&](const meshgen::Vec3 &q) { return q.x == p.x && q.y == p.y && q.z == 0.0; };
    EXPECT_TRUE(std::any_of(binder.nodes.begin(), binder.nodes.end(), same)) << p.x << " " << p.y;
  }
  const struct {
    double skirt, angle;
  } refused[] = {{-1.0, 30.0}, {0.0, 30.0}, {1.5, 0.0}, {1.5, 90.0}, {1.5, -10.0}};
  for (const auto &r : refused) {
    o.binderSkirt = r.skirt;
    o.binderSkirtAngle = r.angle;
    EXPECT_NE(meshgen::CheckGeometry(o), nullptr) << r.skirt << " " << r.angle;
  }
}

// A window in the face: no node inside it, every element facing up, the
// rim still the outer boundary, and the window's edge on its rectangle at
// the face with four nodes per core cell: more nodes than the rim has, on a
// shorter loop.
TEST(MeshgenPart, WindowEdgeFinerThanTheRim) {
  meshgen::Options o = Small(true);
  o.windowLength = 4.0;
  o.windowWidth = 2.0;
  o.windowRefine = 4;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  ASSERT_EQ(meshgen::CheckDensity(o), nullptr);
  const meshgen::Mesh mesh = meshgen::BuildPart(o);
  // Counter-clockwise seen from above, as written: the preparation need
  // flip none.
  for (const auto &tri : mesh.tris) {
    const meshgen::Vec3 &a = mesh.nodes[tri[0]], &b = mesh.nodes[tri[1]], &c = mesh.nodes[tri[2]];
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0);
  }
  TempDir t;
  ASSERT_TRUE(meshgen::WriteNas(t.Path("part.nas"), {"part", "test"}, mesh));
  PreparedModel part(LoadNASFile(t.Path("part.nas").c_str(), nullptr));
  ASSERT_NE(part.model, nullptr);
  Model *m = part.model;
  ASSERT_EQ(m->num_elems, static_cast<int>(mesh.quads.size() + mesh.tris.size()));
  for (int e = 1; e <= m->num_elems; ++e) EXPECT_GT(ModelElement(m, e)->normal[2], 0.0f) << "element " << e;
  const int rim = OuterEdgesAtTheRim(m);
  EXPECT_EQ(rim, 2 * (o.nx + o.ny) + 4 * o.ncorner);
  int window = 0;
  for (int e = 1; e <= m->num_edges; ++e) {
    const Edge *edge = ModelEdge(m, e);
    if (edge->num_elems != 1 || edge->loop == 2) continue;
    ++window;
    for (int id : {edge->low, edge->high}) {
      const float *p = ModelNode(m, id)->coord[0];
      EXPECT_EQ(p[2], static_cast<float>(o.depth));
      EXPECT_TRUE(std::fabs(std::fabs(p[0]) - 2.0f) < 1e-6f || std::fabs(std::fabs(p[1]) - 1.0f) < 1e-6f)
          << p[0] << " " << p[1];
    }
  }
  EXPECT_GT(window, rim);
  EXPECT_EQ(window % (2 * o.windowRefine), 0);
  for (const meshgen::Vec3 &p : mesh.nodes)
    EXPECT_FALSE(std::fabs(p.x) < 2.0 - 1e-9 && std::fabs(p.y) < 1.0 - 1e-9 && p.z == o.depth) << p.x << " " << p.y;
  o.notchLength = 4.0;
  o.notchWidth = 3.5;
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
}

// A binder shorter on its +x side: that edge stands where the margin puts
// it, inside the rim for a negative one, the other three as before.
TEST(MeshgenBinder, ShorterOnThePlusXSide) {
  meshgen::Options o = Small(true);
  const meshgen::Mesh even = meshgen::BuildBinder(o);
  o.marginPlusX = -1.0;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  const meshgen::Mesh short_side = meshgen::BuildBinder(o);
  const auto x_range = [](const meshgen::Mesh &b) {
    double lo = 1e30, hi = -1e30;
    for (const meshgen::Vec3 &p : b.nodes) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return std::make_pair(lo, hi);
  };
  const double rim = 0.5 * o.length + o.depth * std::tan(o.draft * M_PI / 180.0);
  EXPECT_NEAR(x_range(even).first, -(rim + o.margin), 1e-12);
  EXPECT_NEAR(x_range(even).second, rim + o.margin, 1e-12);
  EXPECT_NEAR(x_range(short_side).first, -(rim + o.margin), 1e-12);
  EXPECT_NEAR(x_range(short_side).second, rim - 1.0, 1e-12);
  o.marginPlusX = -(rim + 1.0);  // not past the face's middle
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
}

// The plate's half sizes and the binder's nodes shaped as the generator
// writes them.
struct Plate {
  double hx, hy;
};

Plate PlateOf(const meshgen::Options &o) {
  const double rim = o.depth * std::tan(o.draft * M_PI / 180.0);
  return {0.5 * o.length + rim + o.margin, 0.5 * o.width + rim + o.margin};
}

meshgen::Mesh ShapedBinder(const meshgen::Options &o) {
  meshgen::Mesh b = meshgen::BuildBinder(o);
  meshgen::ShapeBinder(o, &b);
  return b;
}

// Each element's edges by their two nodes, with how many elements share it.
std::map<std::pair<int, int>, int> EdgeUses(const meshgen::Mesh &m) {
  std::map<std::pair<int, int>, int> uses;
  auto add = [&](int a, int b) { ++uses[{std::min(a, b), std::max(a, b)}]; };
  for (const auto &q : m.quads)
    for (int k = 0; k < 4; ++k) add(q[k], q[(k + 1) % 4]);
  for (const auto &t : m.tris)
    for (int k = 0; k < 3; ++k) add(t[k], t[(k + 1) % 3]);
  return uses;
}

double Area3(const meshgen::Vec3 &a, const meshgen::Vec3 &b, const meshgen::Vec3 &c) {
  const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  return 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
}

// One mesh without a fold: each edge in one or two elements, the free ones
// all at the foot.
void ExpectFreeEdgesAtTheFoot(const meshgen::Mesh &b, double foot) {
  int free_edges = 0;
  for (const auto &e : EdgeUses(b)) {
    EXPECT_LE(e.second, 2);
    if (e.second != 1) continue;
    ++free_edges;
    EXPECT_EQ(b.nodes[e.first.first].z, foot);
    EXPECT_EQ(b.nodes[e.first.second].z, foot);
  }
  EXPECT_GT(free_edges, 0);
}

// The binder's edge turning down at its angle: beyond the plate every node
// lies as deep as the slope takes it from the nearest point of the plate's
// outline (a cone about a corner), down to the drop; straight down, every
// node stands on the outline and the faces add the outline's length times
// the drop to the area. Either way one mesh without a fold: each edge in
// one or two elements, the free ones all at the foot.
TEST(MeshgenBinder, EdgeTurningDown) {
  for (double angle : {90.0, 60.0, 30.0}) {
    SCOPED_TRACE(angle);
    meshgen::Options o = Small(true);
    o.margin = 3.0;
    o.edgeDrop = 2.0;
    o.edgeAngle = angle;
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    ASSERT_EQ(meshgen::CheckDensity(o), nullptr);
    const meshgen::Mesh b = ShapedBinder(o);
    const Plate plate = PlateOf(o);
    const double slope = std::tan(angle * M_PI / 180.0);
    for (const meshgen::Vec3 &p : b.nodes) {
      const double bx = std::max(0.0, std::fabs(p.x) - plate.hx), by = std::max(0.0, std::fabs(p.y) - plate.hy);
      if (angle == 90.0) {
        EXPECT_LT(std::hypot(bx, by), 1e-12) << p.x << " " << p.y;
        EXPECT_TRUE(p.z >= -2.0 && p.z <= 0.0) << p.z;
        EXPECT_TRUE(p.z == 0.0 || std::fabs(p.x) == plate.hx || std::fabs(p.y) == plate.hy) << p.x << " " << p.y;
      } else {
        EXPECT_NEAR(p.z, -std::min(2.0, slope * std::hypot(bx, by)), 1e-12) << p.x << " " << p.y;
      }
    }
    double area = 0.0;
    for (const auto &q : b.quads) {
      const double a = Area3(b.nodes[q[0]], b.nodes[q[1]], b.nodes[q[2]]) + Area3(b.nodes[q[2]], b.nodes[q[3]], b.nodes[q[0]]);
      EXPECT_GT(a, 1e-6);
      area += a;
    }
    if (angle == 90.0) {
      EXPECT_NEAR(area, 4.0 * plate.hx * plate.hy + 4.0 * (plate.hx + plate.hy) * 2.0, 1e-9);
    }
    ExpectFreeEdgesAtTheFoot(b, -2.0);
  }
  meshgen::Options o = Small(true);
  const struct {
    double drop, angle, skirt;
  } refused[] = {{-1.0, 90.0, 0.0}, {0.0, 60.0, 0.0}, {2.0, 0.0, 0.0}, {2.0, 95.0, 0.0}, {2.0, 60.0, 1.0}};
  for (const auto &r : refused) {
    o.edgeDrop = r.drop;
    o.edgeAngle = r.angle;
    o.binderSkirt = r.skirt;
    o.binderSkirtAngle = r.skirt > 0.0 ? 30.0 : 0.0;
    EXPECT_NE(meshgen::CheckGeometry(o), nullptr) << r.drop << " " << r.angle << " " << r.skirt;
  }
}

// The flange's inner rows moved along its sides: against the same binder
// unmoved, node for node, only the nodes between the fold and the foot
// move, each by the share of the cell to the next column along its side,
// off every column of the plate; the faces stay on the outline with their
// area, and the corners' columns stay.
TEST(MeshgenBinder, EdgeRowsShiftedAlongTheSides) {
  meshgen::Options o = Small(true);
  o.margin = 3.0;
  o.edgeDrop = 2.0;
  o.binderSize = 0.5;
  const meshgen::Mesh plain = ShapedBinder(o);
  o.edgeShift = 0.3;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  const meshgen::Mesh moved = ShapedBinder(o);
  const Plate plate = PlateOf(o);
  ASSERT_EQ(moved.nodes.size(), plain.nodes.size());
  std::set<double> columns, rows;
  for (const meshgen::Vec3 &p : plain.nodes)
    if (p.z == 0.0) columns.insert(p.x), rows.insert(p.y);
  int shifted = 0;
  for (std::size_t k = 0; k < plain.nodes.size(); ++k) {
    const meshgen::Vec3 &a = plain.nodes[k], &b = moved.nodes[k];
    EXPECT_EQ(a.z, b.z);
    const bool inner = a.z < 0.0 && a.z > -2.0;
    const bool on_y_side = std::fabs(a.y) == plate.hy, end_column = std::fabs(a.x) == plate.hx;
    const bool on_x_side = std::fabs(a.x) == plate.hx, end_row = std::fabs(a.y) == plate.hy;
    if (!inner || (on_y_side && end_column) || (on_x_side && end_row)) {
      EXPECT_TRUE(a.x == b.x && a.y == b.y) << a.x << " " << a.y << " " << a.z;
      continue;
    }
    ++shifted;
    const std::set<double> &line = on_y_side ? columns : rows;
    const double at = on_y_side ? a.x : a.y, now = on_y_side ? b.x : b.y;
    const auto next = line.upper_bound(at);
    ASSERT_NE(next, line.end());
    EXPECT_NEAR(now - at, 0.3 * (*next - at), 1e-12);
    EXPECT_EQ(on_y_side ? b.y : b.x, on_y_side ? a.y : a.x);
    for (double c : line) EXPECT_GT(std::fabs(now - c), 0.05) << now;
  }
  // Three inner rows along all four sides, less the sides' end columns.
  EXPECT_EQ(shifted, 3 * 2 * (int(columns.size()) - 2 + int(rows.size()) - 2));
  double area = 0.0;
  for (const auto &q : moved.quads)
    area += Area3(moved.nodes[q[0]], moved.nodes[q[1]], moved.nodes[q[2]]) +
            Area3(moved.nodes[q[2]], moved.nodes[q[3]], moved.nodes[q[0]]);
  EXPECT_NEAR(area, 4.0 * plate.hx * plate.hy + 4.0 * (plate.hx + plate.hy) * 2.0, 1e-9);
  for (double shift : {1.0, -1.0}) {
    o.edgeShift = shift;
    EXPECT_NE(meshgen::CheckGeometry(o), nullptr) << shift;
  }
  o.edgeShift = 0.3;
  o.edgeDrop = 0.0;
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
}

// The edge turning straight down through a fillet: every node on the plate
// at its level, on a fillet's quarter circle about the line the radius in
// from the outline and the radius down (about a corner, on the one of the
// two that falls further, as a box's filleted top edges meet), or on the
// face standing on the outline below the fillet. One mesh without a fold,
// the free edges at the foot. A fillet needs an edge straight down at
// least its radius deep, within the margin.
TEST(MeshgenBinder, EdgeTurningDownThroughAFillet) {
  meshgen::Options o = Small(true);
  o.margin = 3.0;
  o.edgeDrop = 2.0;
  o.edgeFillet = 0.5;
  o.binderSize = 0.1;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  ASSERT_EQ(meshgen::CheckDensity(o), nullptr);
  const meshgen::Mesh b = ShapedBinder(o);
  const Plate plate = PlateOf(o);
  const double r = 0.5;
  for (const meshgen::Vec3 &p : b.nodes) {
    const double bx = std::fabs(p.x) - (plate.hx - r), by = std::fabs(p.y) - (plate.hy - r);
    EXPECT_LE(std::max(bx, by), r + 1e-12) << p.x << " " << p.y;
    // The fall each fillet gives the node, the face below it at the outline.
    const auto fall = [&](double beyond, double z) {
      if (beyond <= 0.0) return 0.0;
      return beyond < r - 1e-12 ? r - std::sqrt(r * r - beyond * beyond) : std::max(-z, r);
    };
    EXPECT_NEAR(-p.z, std::max(fall(bx, p.z), fall(by, p.z)), 1e-9) << p.x << " " << p.y;
    EXPECT_TRUE(p.z >= -2.0 && p.z <= 0.0) << p.z;
  }
  ExpectFreeEdgesAtTheFoot(b, -2.0);
  const struct {
    double drop, angle, fillet, margin;
  } refused[] = {{2.0, 90.0, -0.5, 3.0}, {0.0, 90.0, 0.5, 3.0}, {0.4, 90.0, 0.5, 3.0}, {2.0, 60.0, 0.5, 3.0},
                 {2.0, 90.0, 3.0, 3.0}};
  for (const auto &c : refused) {
    o.edgeDrop = c.drop, o.edgeAngle = c.angle, o.edgeFillet = c.fillet, o.margin = c.margin;
    EXPECT_NE(meshgen::CheckGeometry(o), nullptr) << c.drop << " " << c.angle << " " << c.fillet;
  }
}

// The draw bead around the rim: through the middle of each side its ridge
// has the section of its cosine, H W / 2 (summed over the binder's nodes
// along the section by the trapezoid rule), its top no higher than H, and
// the binder flat away from it.
TEST(MeshgenBinder, BeadRidgeAroundTheRim) {
  meshgen::Options o = Small(true);
  o.binderSize = 0.05;
  o.beadHeight = 0.2, o.beadWidth = 0.5, o.beadDistance = 1.5;
  ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
  ASSERT_EQ(meshgen::CheckDensity(o), nullptr);
  const meshgen::Mesh b = ShapedBinder(o);
  const double rim = o.depth * std::tan(o.draft * M_PI / 180.0);
  const struct {
    double rim;
    bool along_x;
  } sides[] = {{0.5 * o.length + rim, true}, {0.5 * o.width + rim, false}};
  for (const auto &side : sides) {
    std::vector<std::pair<double, double>> section;  // distance beyond the rim, height
    for (const meshgen::Vec3 &p : b.nodes) {
      const double across = side.along_x ? p.y : p.x, along = side.along_x ? p.x : p.y;
      if (across == 0.0 && along > side.rim) section.push_back({along - side.rim, p.z});
    }
    std::sort(section.begin(), section.end());
    double area = 0.0;
    for (std::size_t k = 0; k + 1 < section.size(); ++k)
      area += 0.5 * (section[k].second + section[k + 1].second) * (section[k + 1].first - section[k].first);
    EXPECT_NEAR(area, 0.2 * 0.5 / 2.0, 2e-4);
    for (const auto &s : section) {
      EXPECT_LE(s.second, 0.2 + 1e-12);
      if (std::fabs(s.first - 1.5) >= 0.25) {
        EXPECT_EQ(s.second, 0.0) << s.first;
      }
    }
  }
  const struct {
    double height, width, distance, margin;
  } refused[] = {{0.2, 0.0, 1.5, 8.0}, {-0.2, 0.5, 1.5, 8.0}, {0.2, 0.5, 0.25, 8.0}, {0.2, 0.5, 1.5, 1.7}};
  for (const auto &r : refused) {
    meshgen::Options bad = o;
    bad.beadHeight = r.height, bad.beadWidth = r.width, bad.beadDistance = r.distance, bad.margin = r.margin;
    EXPECT_NE(meshgen::CheckGeometry(bad), nullptr) << r.height << " " << r.width << " " << r.distance;
  }
  o.notchLength = 4.0, o.notchWidth = 3.5;
  EXPECT_NE(meshgen::CheckGeometry(o), nullptr);
}

// A binder of its own cell size: its grid lines run through the rim nodes
// of the straight sides, every m-th where m rim spacings come nearest the
// size, and through both ends of each side; no cell much larger than the
// size nor a sliver.
TEST(MeshgenBinder, SizedGridThroughTheRimSections) {
  for (double size : {1.0 / 3.0, 1.0, 2.0}) {
    SCOPED_TRACE(size);
    meshgen::Options o = Small(true);
    o.binderSize = size;
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    ASSERT_EQ(meshgen::CheckDensity(o), nullptr);
    const meshgen::Mesh b = meshgen::BuildBinder(o), part = meshgen::BuildPart(o);
    const struct {
      double half;
      int cells;
      bool x;
    } sides[] = {{0.5 * o.length - o.radius, o.nx, true}, {0.5 * o.width - o.radius, o.ny, false}};
    for (const auto &side : sides) {
      std::vector<double> lines, rim;
      for (const meshgen::Vec3 &p : b.nodes) lines.push_back(side.x ? p.x : p.y);
      std::sort(lines.begin(), lines.end());
      lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
      // The rim nodes of the -y side (for x) and of the +x side (for y).
      for (const meshgen::Vec3 &p : part.nodes)
        if (p.z == 0.0 && (side.x ? p.y < 0.0 && std::fabs(p.x) <= side.half : p.x > 0.0 && std::fabs(p.y) <= side.half))
          rim.push_back(side.x ? p.x : p.y);
      std::sort(rim.begin(), rim.end());
      ASSERT_EQ(rim.size(), std::size_t(side.cells + 1));
      const double pitch = 2.0 * side.half / side.cells;
      const int m = std::max(1, int(std::lround(size / pitch)));
      for (int k = 0; k <= side.cells; ++k)
        if (k % m == 0 || k == side.cells) {
          EXPECT_TRUE(std::binary_search(lines.begin(), lines.end(), rim[k])) << "rim node " << k;
        }
      for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        EXPECT_LE(lines[k + 1] - lines[k], 1.5 * std::max(size, m * pitch));
        EXPECT_GE(lines[k + 1] - lines[k], 0.2 * std::min(size, m * pitch));
      }
    }
  }
}

// The binder's mesh kinds over one set of nodes: triangles two to a cell,
// counter-clockwise seen from above and covering what the cells cover;
// warped quadrilaterals whose corners leave the plate by the warp in turn;
// a cone about the z axis.
TEST(MeshgenBinder, TrianglesWarpedQuadsAndCone) {
  meshgen::Options o = Small(true);
  o.binderSize = 1.0;
  const meshgen::Mesh quads = ShapedBinder(o);
  o.binderTriangles = true;
  const meshgen::Mesh tris = ShapedBinder(o);
  ASSERT_EQ(tris.nodes.size(), quads.nodes.size());
  ASSERT_EQ(tris.tris.size(), 2 * quads.quads.size());
  EXPECT_TRUE(tris.quads.empty());
  auto top_area = [](const meshgen::Vec3 &a, const meshgen::Vec3 &b, const meshgen::Vec3 &c) {
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  };
  double quad_area = 0.0, tri_area = 0.0;
  for (const auto &q : quads.quads)
    quad_area += top_area(quads.nodes[q[0]], quads.nodes[q[1]], quads.nodes[q[2]]) +
                 top_area(quads.nodes[q[2]], quads.nodes[q[3]], quads.nodes[q[0]]);
  for (const auto &t : tris.tris) {
    const double a = top_area(tris.nodes[t[0]], tris.nodes[t[1]], tris.nodes[t[2]]);
    EXPECT_GT(a, 0.0);
    tri_area += a;
  }
  const Plate plate = PlateOf(o);
  EXPECT_NEAR(quad_area, 4.0 * plate.hx * plate.hy, 1e-9);
  EXPECT_NEAR(tri_area, quad_area, 1e-9);
  o.binderTriangles = false;
  o.binderWarp = 0.05;
  const meshgen::Mesh warped = ShapedBinder(o);
  for (const auto &q : warped.quads) {
    const double z[4] = {warped.nodes[q[0]].z, warped.nodes[q[1]].z, warped.nodes[q[2]].z, warped.nodes[q[3]].z};
    EXPECT_NEAR(std::fabs(z[0] - z[1] + z[2] - z[3]), 0.2, 1e-12);
    for (double h : z) EXPECT_EQ(std::fabs(h), 0.05);
  }
  o.binderWarp = 0.0;
  for (double cone : {5.0, -5.0}) {
    o.binderCone = cone;
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    const meshgen::Mesh cells = ShapedBinder(o);
    for (const meshgen::Vec3 &p : cells.nodes)
      EXPECT_NEAR(p.z, std::tan(cone * M_PI / 180.0) * std::hypot(p.x, p.y), 1e-12);
    // In triangles each warped cell splits on its fold, the diagonal that
    // stands higher where the two cross: on the cone both ways.
    o.binderTriangles = true;
    const meshgen::Mesh split = ShapedBinder(o);
    o.binderTriangles = false;
    ASSERT_EQ(split.tris.size(), 2 * cells.quads.size());
    int folds[3] = {0, 0, 0};
    for (std::size_t k = 0; k < cells.quads.size(); ++k) {
      const auto &q = cells.quads[k];
      double x[4], y[4], z[4];
      for (int c = 0; c < 4; ++c) x[c] = cells.nodes[q[c]].x, y[c] = cells.nodes[q[c]].y, z[c] = cells.nodes[q[c]].z;
      const QuadFold fold = QuadFoldOf(x, y, z);
      ++folds[fold];
      const int a = q[fold == kQuadFold13 ? 1 : 0], b = q[fold == kQuadFold13 ? 3 : 2];
      const double mid = 0.5 * (z[fold == kQuadFold13 ? 1 : 0] + z[fold == kQuadFold13 ? 3 : 2]);
      const double across = 0.5 * (z[fold == kQuadFold13 ? 0 : 1] + z[fold == kQuadFold13 ? 2 : 3]);
      if (fold != kQuadPlane) {
        EXPECT_GT(mid, across);  // a square cell's diagonals cross at their middles
      }
      for (const auto &t : {split.tris[2 * k], split.tris[2 * k + 1]}) {
        EXPECT_NE(std::find(t.begin(), t.end(), a), t.end());
        EXPECT_NE(std::find(t.begin(), t.end(), b), t.end());
      }
    }
    EXPECT_GT(folds[kQuadFold02], 0);
    EXPECT_GT(folds[kQuadFold13], 0);
  }
  for (double bad : {-0.1, 40.0}) {
    meshgen::Options r = o;
    (bad < 0 ? r.binderWarp : r.binderCone) = bad;
    EXPECT_NE(meshgen::CheckGeometry(r), nullptr) << bad;
  }
}

}  // namespace

// Corner lists started elsewhere: every element keeps its corners in their
// cyclic order (the same element, the same orientation), about half of them
// start at another corner, the same ones for the same seed and others for
// another; seed 0 changes nothing. The option text names the seeds.
TEST(MeshgenCorners, RandomHalfStartsAtAnotherCorner) {
  meshgen::Options o = Small(true);
  o.binderTriangles = true;
  const meshgen::Mesh part = meshgen::BuildPart(o);
  meshgen::Mesh shaped = meshgen::BuildBinder(o);
  meshgen::ShapeBinder(o, &shaped);  // where its cells are split into triangles
  const meshgen::Mesh &binder = shaped;
  auto shifts = [](const meshgen::Mesh &from, const meshgen::Mesh &to) {
    std::vector<int> shift;
    auto one = [&](const auto &a, const auto &b) {
      int found = -1;
      for (std::size_t k = 0; k < a.size(); ++k) {
        auto r = a;
        std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(k), r.end());
        if (r == b) found = static_cast<int>(k);
      }
      shift.push_back(found);
    };
    for (std::size_t e = 0; e < from.quads.size(); ++e) one(from.quads[e], to.quads[e]);
    for (std::size_t e = 0; e < from.tris.size(); ++e) one(from.tris[e], to.tris[e]);
    return shift;
  };
  for (const meshgen::Mesh *m : {&part, &binder}) {
    meshgen::Mesh a = *m, b = *m, c = *m, none = *m;
    meshgen::RotateCorners(7, &a);
    meshgen::RotateCorners(7, &b);
    meshgen::RotateCorners(8, &c);
    meshgen::RotateCorners(0, &none);
    const std::vector<int> sa = shifts(*m, a), sc = shifts(*m, c), s0 = shifts(*m, none);
    EXPECT_EQ(sa, shifts(*m, b));
    EXPECT_NE(sa, sc);
    EXPECT_EQ(std::count(s0.begin(), s0.end(), 0), static_cast<long>(s0.size()));
    EXPECT_EQ(std::count(sa.begin(), sa.end(), -1), 0);  // each the same cycle
    const double moved = static_cast<double>(sa.size() - static_cast<std::size_t>(std::count(sa.begin(), sa.end(), 0)));
    EXPECT_NEAR(moved / static_cast<double>(sa.size()), 0.5, 0.1);
    EXPECT_EQ(a.nodes.size(), m->nodes.size());
  }
  EXPECT_TRUE(binder.tris.size() > 0);
  o.rotateCorners = 7, o.rotateBinderCorners = 3;
  EXPECT_NE(meshgen::OptionText(o).find(" --rotate-corners 7 --rotate-binder-corners 3"), std::string::npos);
}
