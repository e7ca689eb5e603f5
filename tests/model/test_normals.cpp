/*
 * Runs the orientation and normal routines on small hand-built meshes and compares connectivity
 * and vectors with values worked out by hand. Meshes come from BuildModel or BuildGrid and are
 * owned by ModelPtr; node and element ids count from 1 while the arrays behind them count from 0,
 * hence the many "- 1" offsets. The first half covers winding order and flipping, then come area
 * and the plane rotation. The rest checks how corner normals feed set, facet and node normals,
 * which are read after CalculateAllNormalsStriped has filled them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "normals.h"
#include "shape.h"

namespace {

// Lets unique_ptr hand the model back through DestroyModel, so a test that leaves early on a
// failed ASSERT still releases it.
struct ModelDeleter {
  void operator()(Model *m) const { DestroyModel(m); }
};
using ModelPtr = std::unique_ptr<Model, ModelDeleter>;
using Vec = std::array<float, 3>;

// Takes a 1-based element id, which must lie in 1..num_elems. The result is a copy of the first
// e->nodes entries, so a list taken before a flip keeps the old order for comparison.
std::vector<int> Conn(const Model *m, int elem_id) {
  const Element *e = m->elements[elem_id - 1];
  return std::vector<int>(e->conn, e->conn + e->nodes);
}

// Reads three floats from v. A failure is recorded without ending the test, and a tolerance of 0
// demands exact values, which the tests of unloaded sets rely on.
void ExpectVecNear(const float *v, const Vec &expected, const char *what, float tol = 1e-5f) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], expected[k], tol) << what << " component " << k;
}

// The input must have a non-zero length, since the division has no guard. Example: (3, 0, 4) has
// length 5 and gives (0.6, 0, 0.8).
Vec Unit(Vec v) {
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / len, v[1] / len, v[2] / len};
}

// ---- consistent orientation ----

// Two rows of nodes at y = 0 and y = 1: 1 2 3 / 4 5 6 (x = 0, 1, 2).
const std::vector<Vec> kStrip = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
// 3 x 3 nodes of a 2 x 2 square, numbered row by row.
const std::vector<Vec> kSquare9 = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                   {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}};

// The first list is taken by value, so the shared kStrip constant stays as it is. Points of b get
// the ids after those of a: two points added to the six of kStrip become nodes 7 and 8.
std::vector<Vec> Concat(std::vector<Vec> a, const std::vector<Vec> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Moving kStrip by 10 in x and appending it gives nodes 7 to 12 with no node in common with 1 to
// 6. The two patches therefore share no edge and must be oriented independently.
std::vector<Vec> Shifted(const std::vector<Vec> &a, Vec d) {
  std::vector<Vec> out;
  for (const Vec &p : a) out.push_back({p[0] + d[0], p[1] + d[1], p[2] + d[2]});
  return out;
}

// The lists expected and normal_z are indexed by element id - 1 and need one entry per entry of
// elems.
struct OrientationCase {
  const char *name;
  std::vector<Vec> xyz;
  std::vector<FixtureElement> elems;
  std::vector<std::vector<int>> expected;  // connectivity after CheckAndFlip
  std::vector<float> normal_z;             // facet normal z after CheckAndFlip
};

// Neighbours agree when they run along their shared edge in opposite directions. In the first case
// both quads run 2 to 5, so the second is reversed: its first node stays and the others turn
// round, 2 5 6 3 becoming 2 3 6 5, which runs 5 to 2.
TEST(CheckAndFlip, MakesEveryRegionAgreeWithItsLowestElement) {
  // The lowest element sets the sense even when it faces down: 1 4 5 2 runs 5 to 2, as does 2 3 6
  // 5, so element 2 turns to 2 5 6 3 and both normals have z = -1. With separate patches each has
  // its own leader, elements 1 and 2, giving z = 1 and -1. The fin stands in the plane x = 1, so
  // its expected z is 0.
  const OrientationCase cases[] = {
      {"second quad reversed",
       kStrip,
       {{ELEM_QUAD4, {1, 2, 5, 4}}, {ELEM_QUAD4, {2, 5, 6, 3}}},
       {{1, 2, 5, 4}, {2, 3, 6, 5}},
       {1, 1}},
      {"same sense",
       kStrip,
       {{ELEM_QUAD4, {1, 2, 5, 4}}, {ELEM_QUAD4, {2, 3, 6, 5}}},
       {{1, 2, 5, 4}, {2, 3, 6, 5}},
       {1, 1}},
      {"first element decides",
       kStrip,
       {{ELEM_QUAD4, {1, 4, 5, 2}}, {ELEM_QUAD4, {2, 3, 6, 5}}},
       {{1, 4, 5, 2}, {2, 5, 6, 3}},
       {-1, -1}},
      {"triangles",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
       {{ELEM_TRIA3, {1, 2, 4}}, {ELEM_TRIA3, {1, 3, 4}}},
       {{1, 2, 4}, {1, 4, 3}},
       {1, 1}},
      {"quadratic triangles",
       kSquare9,
       {{ELEM_TRIA6, {1, 2, 3, 6, 9, 5}}, {ELEM_TRIA6, {1, 4, 7, 8, 9, 5}}},
       {{1, 2, 3, 6, 9, 5}, {1, 5, 9, 8, 7, 4}},
       {1, 1}},
      {"two separate patches",
       Concat(kStrip, Shifted(kStrip, {10, 0, 0})),
       {{ELEM_QUAD4, {1, 2, 5, 4}},
        {ELEM_QUAD4, {7, 10, 11, 8}},
        {ELEM_QUAD4, {2, 5, 6, 3}},
        {ELEM_QUAD4, {8, 9, 12, 11}}},
       {{1, 2, 5, 4}, {7, 10, 11, 8}, {2, 3, 6, 5}, {8, 11, 12, 9}},
       {1, -1, 1, -1}},
      // Only the first other element of an edge is reached through it: the
      // fin (element 3) starts a region of its own and keeps its order.
      {"bifurcation edge",
       Concat(kStrip, {{1, 0, 1}, {1, 1, 1}}),
       {{ELEM_QUAD4, {1, 2, 5, 4}}, {ELEM_QUAD4, {2, 5, 6, 3}}, {ELEM_QUAD4, {2, 5, 8, 7}}},
       {{1, 2, 5, 4}, {2, 3, 6, 5}, {2, 5, 8, 7}},
       {1, 1, 0}},
  };
  for (const OrientationCase &c : cases) {
    ModelPtr m(BuildModel(c.xyz, c.elems));
    // The model is dereferenced right below, so a failed build has to end the test here.
    ASSERT_TRUE(m) << c.name;
    CheckAndFlip(m.get());
    for (int id = 1; id <= m->num_elems; ++id) {
      EXPECT_EQ(Conn(m.get(), id), c.expected[id - 1]) << c.name << " element " << id;
      // No normal pass is called in this test, so the facet normal has to match the final node
      // order as soon as CheckAndFlip returns.
      EXPECT_NEAR(m->elements[id - 1]->normal[2], c.normal_z[id - 1], 1e-6) << c.name << " element " << id;
    }
  }
}

// A 9-node quad lists its outer ring in positions 0 to 7 and the centre in position 8. Reversal
// must turn positions 1 to 7 round and leave 0 and 8, or the centre would end up on the ring.
TEST(CheckAndFlip, QuadraticQuadReversalKeepsNodeOneAndCentre) {
  // Two 9-node quads side by side; the second is numbered clockwise.
  std::vector<Vec> xyz;
  // x runs fastest with five nodes per row, which is the numbering the id helper below assumes:
  // id(2, 1) = 1 * 5 + 2 + 1 = 8.
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 4; ++i) xyz.push_back({float(i), float(j), 0});
  auto id = [](int i, int j) { return j * 5 + i + 1; };
  std::vector<int> first = {id(0, 0), id(1, 0), id(2, 0), id(2, 1), id(2, 2), id(1, 2), id(0, 2), id(0, 1), id(1, 1)};
  // In numbers this is 3 8 13 14 15 10 5 4 9. The shared side is 3 8 13, and the first quad also
  // runs up it, so the two disagree. The reversed order expected below is 3 4 5 10 15 14 13 8 9.
  std::vector<int> second = {id(2, 0), id(2, 1), id(2, 2), id(3, 2), id(4, 2), id(4, 1), id(4, 0), id(3, 0), id(3, 1)};
  ModelPtr m(BuildModel(xyz, {{ELEM_QUAD9, first}, {ELEM_QUAD9, second}}));
  CheckAndFlip(m.get());
  EXPECT_EQ(Conn(m.get(), 1), first);
  std::vector<int> expected = {id(2, 0), id(3, 0), id(4, 0), id(4, 1), id(4, 2), id(3, 2), id(2, 2), id(2, 1), id(3, 1)};
  EXPECT_EQ(Conn(m.get(), 2), expected);
  EXPECT_NEAR(m->elements[1]->normal[2], 1.0f, 1e-6);
}

// Builds the four cells of kSquare9. Both windings of a cell start at the same node, so reversing
// an element about its first node turns the clockwise grid exactly into the other one.
std::vector<FixtureElement> Grid2x2(bool clockwise) {
  std::vector<FixtureElement> elems;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      // Lower-left node of the cell, with three nodes per row. For i = j = 1 it is 5, giving 5 6 9
      // 8, or 5 8 9 6 clockwise.
      int a = j * 3 + i + 1;
      if (clockwise)
        elems.push_back({ELEM_QUAD4, {a, a + 3, a + 4, a + 1}});
      else
        elems.push_back({ELEM_QUAD4, {a, a + 1, a + 4, a + 3}});
    }
  return elems;
}

TEST(FlipNormalIfNecessary, TurnsADownwardPatchAndLeavesAnUpwardOne) {
  for (bool down : {true, false}) {
    ModelPtr m(BuildModel(kSquare9, Grid2x2(down)));
    EXPECT_EQ(DownwardOpenModelNormal(m.get()), down ? 1 : 0);
    FlipNormalIfNecessary(m.get());
    // The counterclockwise grid is the right answer for both passes: the downward patch must be
    // turned into it and the upward one must come through unchanged.
    std::vector<FixtureElement> up = Grid2x2(false);
    for (int id = 1; id <= 4; ++id) {
      EXPECT_EQ(Conn(m.get(), id), up[id - 1].conn) << "down=" << down << " element " << id;
      ExpectVecNear(m->elements[id - 1]->normal, {0, 0, 1}, "facet normal");
    }
    // Asking again shows that the turned patch no longer counts as downward.
    EXPECT_EQ(DownwardOpenModelNormal(m.get()), 0);
  }
}

// ---- element area and the plane rotation ----

// One element of the given kind whose connectivity is 1..n.
ModelPtr OneElement(int kind, const std::vector<Vec> &xyz) {
  // The list is as long as xyz, so the caller must pass as many points as the element kind has
  // nodes.
  std::vector<int> conn;
  for (std::size_t i = 0; i < xyz.size(); ++i) conn.push_back(static_cast<int>(i) + 1);
  return ModelPtr(BuildModel(xyz, {{kind, conn}}));
}

// The area comes from the corner polygon and is positive for either winding, as the clockwise
// square shows. Mid-side and centre nodes are displaced in the quadratic cases so that using them
// would change the result.
TEST(ElementArea, CornerPolygonInTheElementPlane) {
  // (0.6, 0, 0.8) has length 1, so the tilted rectangle has sides 2 and 3 and an area of 6,
  // whereas its projection onto the xy plane would give only 3.6.
  const float c = 0.6f, s = 0.8f;  // tilted plane spanned by (c, 0, s) and (0, 1, 0)
  struct Case {
    const char *name;
    int kind;
    std::vector<Vec> xyz;
    double area;
  };
  // Quadratic elements have their corners at even positions. The 6-node triangle reduces to (0,
  // 0), (2, 0), (0, 2) with area 2, and the 9-node quad to a square of side 2 with area 4.
  const Case cases[] = {
      {"unit square", ELEM_QUAD4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0},
      {"unit square clockwise", ELEM_QUAD4, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 1.0},
      {"triangle", ELEM_TRIA3, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1.0},
      {"tilted rectangle",
       ELEM_QUAD4,
       {{1, 1, 1}, {1 + 2 * c, 1, 1 + 2 * s}, {1 + 2 * c, 4, 1 + 2 * s}, {1, 4, 1}},
       6.0},
      {"quadratic triangle, mid-side nodes ignored",
       ELEM_TRIA6,
       {{0, 0, 0}, {1, -0.5f, 0}, {2, 0, 0}, {1.2f, 1.2f, 0}, {0, 2, 0}, {-0.3f, 1, 0}},
       2.0},
      {"9-node quadrilateral, corners only",
       ELEM_QUAD9,
       {{0, 0, 0}, {1, 0.3f, 0}, {2, 0, 0}, {2.4f, 1, 0}, {2, 2, 0}, {1, 2.2f, 0}, {0, 2, 0}, {0.1f, 1, 0}, {1.3f, 0.8f, 0}},
       4.0},
  };
  for (const Case &cs : cases) {
    ModelPtr m = OneElement(cs.kind, cs.xyz);
    EXPECT_NEAR(ElementArea(m.get(), m->elements[0]), cs.area, 1e-5) << cs.name;
  }
}

// For a normal along y, of either sign, the routine writes nothing, so a caller has to fill the
// matrix beforehand. The values 1 to 16 would reveal a write to any entry.
TEST(MatrixGen, NormalAlongYLeavesTheMatrix) {
  for (float ny : {1.0f, -1.0f}) {
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
    MatrixGen(m, 0, ny, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], static_cast<float>(i + 1));
  }
}

TEST(MatrixGen, ZAxisGivesTheIdentity) {
  float m[16];
  // Starting from 5 proves that all sixteen entries are written, zeros included.
  for (int i = 0; i < 16; ++i) m[i] = 5.0f;
  MatrixGen(m, 0, 0, 1);
  // The diagonal of a 4 x 4 matrix sits at 0, 5, 10 and 15; that of the 3 x 3 one below at 0, 4
  // and 8.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  double r[9];
  // Length 2 instead of 1 shows that the result does not depend on the length of the normal.
  const float z[3] = {0, 0, 2};
  Matrix33DblM(r, z);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r[i], (i % 4 == 0) ? 1.0 : 0.0) << i;
}

TEST(MatrixGen, RotationWhoseThirdRowIsTheUnitNormal) {
  // The table mixes tiny x components of both signs, axis directions, a vector of length 5 and one
  // close to the y axis. None lies exactly along y, because that input leaves the matrix
  // unwritten.
  const Vec normals[] = {
      {1e-11f, 0, 1},  {-1e-11f, 0, 1}, {-1e-11f, 0.6f, -0.8f}, {0.6f, 0, 0.8f}, {0.36f, 0.48f, 0.8f},
      {0, -0.6f, -0.8f}, {-1, 0, 0},    {3, 0, 4},              {0.1f, 0.99f, 0.05f},
  };
  for (const Vec &v : normals) {
    float m[16];
    MatrixGen(m, v[0], v[1], v[2]);
    Vec n = Unit(v);
    ExpectVecNear(&m[8], n, "third row", 1e-6f);
    // Rows are four floats wide, so row i starts at 4 * i. Unit rows at right angles would also
    // describe a mirror image, which is why the handedness check follows the dot products.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(m[4 * i + 3], 0.0f);
      EXPECT_EQ(m[12 + i], 0.0f);
      for (int j = 0; j < 3; ++j) {
        float dot = m[4 * i] * m[4 * j] + m[4 * i + 1] * m[4 * j + 1] + m[4 * i + 2] * m[4 * j + 2];
        EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-6f) << "rows " << i << ", " << j;
      }
    }
    EXPECT_EQ(m[15], 1.0f);
    // Right-handed: row 0 x row 1 = row 2.
    EXPECT_NEAR(m[1] * m[6] - m[2] * m[5], m[8], 1e-6f);
    EXPECT_NEAR(m[2] * m[4] - m[0] * m[6], m[9], 1e-6f);
    EXPECT_NEAR(m[0] * m[5] - m[1] * m[4], m[10], 1e-6f);
  }
}

// ---- corner, element and node normals ----

// Element of each supported node count laid out on the tilted plane
// origin + r A + s B (natural coordinates mapped affinely).
TEST(CalculateAllNormalsStriped, FlatElementOfEveryKindHasThePlaneNormalEverywhere) {
  const Vec o = {1, 2, 3}, a = {1.5f, 0.2f, 0.5f}, b = {-0.3f, 1.2f, 0.4f};
  // The cross product A x B points to the side from which the natural coordinates run
  // counterclockwise. Before scaling it is (-0.52, -0.75, 1.86).
  const Vec n = Unit({a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
  struct Kind {
    int kind, n;
    const double (*nat)[2];
  };
  const Kind kinds[] = {{ELEM_TRIA3, 3, node3}, {ELEM_QUAD4, 4, node4}, {ELEM_TRIA6, 6, node6}, {ELEM_QUAD9, 9, node9}};
  for (const Kind &k : kinds) {
    std::vector<Vec> xyz;
    for (int i = 0; i < k.n; ++i) {
      float r = static_cast<float>(k.nat[i][0]), s = static_cast<float>(k.nat[i][1]);
      // An affine map keeps mid-side and centre nodes in the plane too, so one vector is the right
      // answer at each node of each kind.
      xyz.push_back({o[0] + r * a[0] + s * b[0], o[1] + r * a[1] + s * b[1], o[2] + r * a[2] + s * b[2]});
    }
    ModelPtr m = OneElement(k.kind, xyz);
    CalculateAllNormalsStriped(m.get());
    const Element *e = m->elements[0];
    SCOPED_TRACE(k.n);
    for (int j = 0; j < k.n; ++j) {
      ExpectVecNear(e->corner_normal[0][j], n, "corner normal");
      // Connectivity is 1..n here, so local node j of the element is also entry j of the node
      // array.
      ExpectVecNear(m->nodes[j]->normal[0], n, "node normal");
    }
    ExpectVecNear(e->set_normal[0], n, "element set normal");
    ExpectVecNear(e->normal, n, "facet normal");
  }
}

TEST(CalculateAllNormalsStriped, NodeSharedByFourElementsAndAnEmptySet) {
  // 2 x 2 patch on the plane z = 0.5 x + 0.25 y; set 2 is set 0 moved, set 1
  // was never loaded (all zero).
  std::vector<Vec> xyz;
  for (const Vec &p : kSquare9) xyz.push_back({p[0], p[1], 0.5f * p[0] + 0.25f * p[1]});
  ModelPtr m(BuildModel(xyz, Grid2x2(false)));
  // The same offset on all three coordinates moves the patch without turning it, so set 2 must
  // give the same normals as set 0.
  for (int i = 0; i < m->num_nodes; ++i)
    for (int k = 0; k < 3; ++k) m->nodes[i]->coord[2][k] = m->nodes[i]->coord[0][k] + 5.0f;
  CalculateAllNormalsStriped(m.get());
  // The plane written as z - 0.5 x - 0.25 y = 0 has the coefficients (-0.5, -0.25, 1) as its
  // upward normal.
  const Vec plane = Unit({-0.5f, -0.25f, 1});
  const Node *centre = m->nodes[4];
  ASSERT_EQ(centre->num_elems, 4);
  ExpectVecNear(centre->normal[0], plane, "set 0");
  ExpectVecNear(centre->normal[2], plane, "set 2");
  // Coincident points have no direction. The tolerance of 0 demands exact zeros, and a NaN from
  // dividing by a zero length would fail as well.
  ExpectVecNear(centre->normal[1], {0, 0, 0}, "set 1", 0.0f);
  for (int id = 1; id <= 4; ++id) {
    ExpectVecNear(m->elements[id - 1]->set_normal[1], {0, 0, 0}, "element set 1", 0.0f);
    ExpectVecNear(m->elements[id - 1]->normal, plane, "facet normal");
  }
}

// Copies normals into one flat list so that two states can be compared value by value. The order
// is fixed: nine floats per node, then 3 + 9 + 81 per element. A mesh of nine nodes and four
// elements gives 81 + 372 = 453 values.
struct NormalSnapshot {
  std::vector<float> values;
  explicit NormalSnapshot(const Model *m) {
    for (int i = 0; i < m->num_nodes; ++i)
      for (int set = 0; set < 3; ++set) values.insert(values.end(), m->nodes[i]->normal[set], m->nodes[i]->normal[set] + 3);
    for (int id = 1; id <= m->num_elems; ++id) {
      const Element *e = m->elements[id - 1];
      values.insert(values.end(), e->normal, e->normal + 3);
      values.insert(values.end(), &e->set_normal[0][0], &e->set_normal[0][0] + 9);
      // Three sets of nine corners with three components each. The full block is taken for
      // triangles and 4-node quads too, so their unused corner slots must also stay the same
      // between runs.
      values.insert(values.end(), &e->corner_normal[0][0][0], &e->corner_normal[0][0][0] + 81);
    }
  }
};

// A curved 2 x 2 patch of two quads and two triangles.
ModelPtr CurvedMixedPatch() {
  std::vector<Vec> xyz;
  // A bowl that rises to 0.8 at node 9. The elements all run counterclockwise seen from above, so
  // their normals add up at shared nodes instead of cancelling.
  for (const Vec &p : kSquare9) xyz.push_back({p[0], p[1], 0.1f * (p[0] * p[0] + p[1] * p[1])});
  return ModelPtr(BuildModel(xyz, {{ELEM_QUAD4, {1, 2, 5, 4}},
                                   {ELEM_QUAD4, {2, 3, 6, 5}},
                                   {ELEM_TRIA3, {4, 5, 8}},
                                   {ELEM_TRIA3, {4, 8, 7}},
                                   {ELEM_QUAD4, {5, 6, 9, 8}}}));
}

TEST(CalculateAllNormalsStriped, SecondRunChangesNothing) {
  ModelPtr m = CurvedMixedPatch();
  CalculateAllNormalsStriped(m.get());
  NormalSnapshot once(m.get());
  CalculateAllNormalsStriped(m.get());
  // Exact equality is intended: node sums left over from the first run would shift the second
  // result.
  EXPECT_EQ(NormalSnapshot(m.get()).values, once.values);
  for (int i = 0; i < m->num_nodes; ++i) {
    const float *v = m->nodes[i]->normal[0];
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-6f) << "node " << i + 1;
    // The steepest spot is node 9, used by one quad with slopes of 0.3 both ways: z = 1 /
    // sqrt(1.18), about 0.92.
    EXPECT_GT(v[2], 0.9f) << "node " << i + 1;
  }
}

// One flip has to update the element's own normals and those of the nodes it touches, and a second
// flip has to bring everything back.
TEST(FlipOneNormal, RecomputesTheElementAndItsNodes) {
  ModelPtr m(BuildGrid(2, 2));
  // The whole mesh needs its normals first, both for the snapshot and because the nodes of element
  // 1 are shared with neighbours.
  CalculateAllNormalsStriped(m.get());
  NormalSnapshot before(m.get());
  std::vector<int> conn = Conn(m.get(), 1);

  FlipOneNormal(m.get(), 1);
  EXPECT_EQ(Conn(m.get(), 1), (std::vector<int>{conn[0], conn[3], conn[2], conn[1]}));
  const Element *e = m->elements[0];
  ExpectVecNear(e->normal, {0, 0, -1}, "facet normal");
  ExpectVecNear(e->set_normal[0], {0, 0, -1}, "set normal");
  for (int j = 0; j < 4; ++j) ExpectVecNear(e->corner_normal[0][j], {0, 0, -1}, "corner normal");
  // Node normals combine the surrounding corner normals. Node 1 sees one down and gives -1; node 2
  // sees one up and one down, which cancel to zero; node 5 sees three up and one down, a sum of 2
  // that is scaled back to 1.
  ExpectVecNear(m->nodes[0]->normal[0], {0, 0, -1}, "corner node, element 1 only");
  ExpectVecNear(m->nodes[1]->normal[0], {0, 0, 0}, "edge node, one element each way");
  ExpectVecNear(m->nodes[4]->normal[0], {0, 0, 1}, "centre node, three of four up");

  FlipOneNormal(m.get(), 1);
  EXPECT_EQ(Conn(m.get(), 1), conn);
  NormalSnapshot after(m.get());
  // The loop below indexes both lists, so their lengths must match before it runs.
  ASSERT_EQ(after.values.size(), before.values.size());
  for (std::size_t i = 0; i < after.values.size(); ++i) EXPECT_NEAR(after.values[i], before.values[i], 1e-6f) << i;
}

}  // namespace

namespace {

// ---- what no other test pins ----

Vec UnitCross(const double *a, const double *b) {
  // Works in double and narrows at the end. The two vectors must not be parallel, or the length is
  // zero.
  double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  return {float(c[0] / len), float(c[1] / len), float(c[2] / len)};
}

// Unit cross product of the vectors from a node to two sample points.
Vec SampleNormal(const Model *m, int elem_id, int local, double r1, double s1, double r2, double s2) {
  const float *node = m->nodes[m->elements[elem_id - 1]->conn[local] - 1]->coord[0];
  double p[2][3], d[2][3];
  GetRealCoordinatesRS(r1, s1, elem_id, m, 0, &p[0][0], &p[0][1], &p[0][2]);
  GetRealCoordinatesRS(r2, s2, elem_id, m, 0, &p[1][0], &p[1][1], &p[1][2]);
  // The order of the sample points fixes the sign: swapping them would reverse the normal.
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 3; ++c) d[k][c] = p[k][c] - node[c];
  return UnitCross(d[0], d[1]);
}

// A 9-node element bulged into a dome, with a lopsided centre.
ModelPtr CurvedNineNode() {
  const std::vector<Vec> xyz = {{-1, -1, 0},    {0, -1, 0.3f}, {1, -1, 0},   {1, 0, 0.5f}, {1, 1, 0},
                                {0, 1, 0.2f},   {-1, 1, 0},    {-1, 0, 0.1f}, {0.2f, 0.1f, 0.8f}};
  return ModelPtr(BuildModel(xyz, {{ELEM_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}));
}

// Node 8 sits at index 7. Its normal must come from its own pair of sample points, not from the
// pair that the pattern of the other mid-side nodes would give.
TEST(CornerNormals, NodeEightOfTheNineNodeElementUsesItsOwnSamplePoints) {
  ModelPtr m = CurvedNineNode();
  CalculateAllNormalsStriped(m.get());
  const Element *e = m->elements[0];
  const Vec own = SampleNormal(m.get(), 1, 7, -0.9, -0.5, -0.5, 0.1);
  const Vec pattern = SampleNormal(m.get(), 1, 7, -1.0, 0.5, -0.5, -0.5);
  ExpectVecNear(e->corner_normal[0][7], own, "node 8");
  // The two candidates must differ by more than 1e-3 in total. A result within 1e-5 per component
  // of both could differ by at most 6e-5, so matching one rules out the other.
  float apart = 0.0f;
  for (int k = 0; k < 3; ++k) apart += std::fabs(own[k] - pattern[k]);
  EXPECT_GT(apart, 1e-3f);  // the element is curved enough to tell them apart
  // The other mid-side nodes follow the pattern, e.g. node 4.
  ExpectVecNear(e->corner_normal[0][3], SampleNormal(m.get(), 1, 3, 0.5, 0.5, 0.5, -0.5), "node 4");
}

// Diagonal cross product of a quadrilateral's corners (positions given).
Vec DiagonalNormal(const Model *m, const Element *e, int step) {
  // The step skips mid-side nodes: with 2 the corners are positions 0, 2, 4 and 6 of a 9-node
  // element, with 1 they are the four nodes in turn.
  auto P = [&](int i) { return m->nodes[e->conn[i * step] - 1]->coord[0]; };
  double a[3], b[3];
  for (int c = 0; c < 3; ++c) {
    a[c] = P(2)[c] - P(0)[c];
    b[c] = P(3)[c] - P(1)[c];
  }
  // First diagonal times second gives the upward side for counterclockwise corners: for a unit
  // square (1, 1) x (-1, 1) = +2 along z.
  return UnitCross(a, b);
}

// The facet normal has two sources. The full pass copies the normal of set 0 into it, while
// SingleElementNormalFormation uses the corner diagonals and leaves the set normal alone.
TEST(ElementNormals, AllNormalsTakeTheSetNormalOneElementTakesTheDiagonals) {
  struct Case {
    const char *name;
    ModelPtr model;
    int step;
  };
  Case cases[] = {
      {"curved 9-node", CurvedNineNode(), 2},
      {"warped quad", ModelPtr(BuildModel({{0, 0, 0}, {2, 0, 0.6f}, {2.5f, 2, 0}, {0, 1.5f, 0.9f}},
                                          {{ELEM_QUAD4, {1, 2, 3, 4}}})),
       1},
  };
  // Taken by reference because each case owns its model through a ModelPtr, which cannot be
  // copied.
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    Model *m = c.model.get();
    Element *e = m->elements[0];
    CalculateAllNormalsStriped(m);
    const Vec set0 = {e->set_normal[0][0], e->set_normal[0][1], e->set_normal[0][2]};
    const Vec diagonal = DiagonalNormal(m, e, c.step);
    ExpectVecNear(e->normal, set0, "facet after all normals");
    // Both sources must differ clearly on this shape, or the checks could not tell which one was
    // used.
    float apart = 0.0f;
    for (int k = 0; k < 3; ++k) apart += std::fabs(set0[k] - diagonal[k]);
    EXPECT_GT(apart, 1e-3f);
    SingleElementNormalFormation(m, 1);
    ExpectVecNear(e->normal, diagonal, "facet of one element");
    ExpectVecNear(e->set_normal[0], set0, "set normal kept");
  }
}

TEST(DownwardOpenModelNormal, AVerticalWallIsNotDownward) {
  // Facing -x, and facing +x: no z component either way.
  for (bool reversed : {false, true}) {
    // Reversing about node 1 swaps the side the wall faces but keeps it in the plane x = 0.
    std::vector<int> conn = reversed ? std::vector<int>{1, 4, 3, 2} : std::vector<int>{1, 2, 3, 4};
    ModelPtr m(BuildModel({{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{ELEM_QUAD4, conn}}));
    // Confirms the premise with an exact zero, so that the next check really tests the boundary
    // between up and down.
    EXPECT_EQ(m->elements[0]->normal[2], 0.0f);
    EXPECT_EQ(DownwardOpenModelNormal(m.get()), 0) << reversed;
  }
}

}  // namespace
