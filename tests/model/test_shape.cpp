/*
 * Tests the shape functions against properties an interpolation must have, then the mapping
 * between natural and real coordinates built on them. ShapeAt evaluates all blocks at one point
 * and Block picks single values out. Position tests use elements whose geometry can be worked out
 * by hand, and the inverse is checked by round trip: natural to real and back. Where the thickness
 * direction matters, node normals must be computed before the mapping. The error tests use
 * DamagedModel, which breaks one part of a model and repairs it before release.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "normals.h"
#include "shape.h"

namespace {

// The node table must have at least n rows. The flag selects how the second-derivative blocks are
// checked: against differences when set, as exact zeros otherwise.
struct Kind {
  int n;
  const double (*nodes)[2];  // natural coordinates of the nodes
  bool second;               // second derivatives filled
};

// The 8-node kind reads the first eight rows of node9, the outer ring without the centre, so both
// kinds share one numbering.
const Kind kKinds[] = {
    {3, node3, false}, {4, node4, false}, {6, node6, true}, {8, node9, false}, {9, node9, true},
};

// Interior sample points valid for triangles and quadrilaterals alike.
const double kSamples[][2] = {{0.1, 0.2}, {0.3, 0.05}, {0.25, 0.6}, {0.0, 0.0}, {0.45, 0.15}};

// Shape writes SHAPE_BLOCKS values for each node, so the buffer has to grow with n.
std::vector<double> ShapeAt(double r, double s, int n) {
  std::vector<double> out(SHAPE_BLOCKS * n);
  Shape(r, s, n, out.data());
  return out;
}

// Values lie block after block with n entries each: for n = 4, entry 2 of block 1 is at 1 * 4 + 2
// = 6.
double Block(const std::vector<double> &v, int n, int block, int i) { return v[block * n + i]; }

// Function i must be 1 at node i and 0 at the others, so that interpolation returns the nodal
// values at the nodes.
TEST(Shape, KroneckerAtEveryNode) {
  for (const Kind &k : kKinds) {
    for (int j = 0; j < k.n; ++j) {
      std::vector<double> v = ShapeAt(k.nodes[j][0], k.nodes[j][1], k.n);
      for (int i = 0; i < k.n; ++i)
        EXPECT_NEAR(Block(v, k.n, SHAPE_N, i), i == j ? 1.0 : 0.0, 1e-14)
            << "n=" << k.n << " node " << j + 1 << " function " << i + 1;
    }
  }
}

// The functions must add up to 1 everywhere, so their derivatives must add up to 0. Weighting the
// nodes' own r and s with them must return the sample point, which shows that linear fields are
// reproduced.
TEST(Shape, PartitionOfUnityAndLinearCompleteness) {
  for (const Kind &k : kKinds) {
    for (const auto &p : kSamples) {
      std::vector<double> v = ShapeAt(p[0], p[1], k.n);
      double sum[SHAPE_BLOCKS] = {0}, r = 0, s = 0;
      for (int i = 0; i < k.n; ++i) {
        for (int b = 0; b < SHAPE_BLOCKS; ++b) sum[b] += Block(v, k.n, b, i);
        r += Block(v, k.n, SHAPE_N, i) * k.nodes[i][0];
        s += Block(v, k.n, SHAPE_N, i) * k.nodes[i][1];
      }
      EXPECT_NEAR(sum[SHAPE_N], 1.0, 1e-14) << "n=" << k.n;
      // The loop counts on SHAPE_N being the first block and the derivatives following it.
      for (int b = SHAPE_DR; b < SHAPE_BLOCKS; ++b) EXPECT_NEAR(sum[b], 0.0, 1e-13) << "n=" << k.n;
      EXPECT_NEAR(r, p[0], 1e-14) << "n=" << k.n;
      EXPECT_NEAR(s, p[1], 1e-14) << "n=" << k.n;
    }
  }
}

TEST(Shape, DerivativesMatchFiniteDifferences) {
  // Central differences have an error of order h squared, about 1e-10, and rounding adds roughly
  // 1e-16 / 1e-5 = 1e-11. Both stay well below the tolerances of 1e-8 and 1e-7.
  const double h = 1e-5;
  for (const Kind &k : kKinds) {
    const int n = k.n;
    for (const auto &p : kSamples) {
      std::vector<double> v = ShapeAt(p[0], p[1], n);
      std::vector<double> rp = ShapeAt(p[0] + h, p[1], n), rm = ShapeAt(p[0] - h, p[1], n);
      std::vector<double> sp = ShapeAt(p[0], p[1] + h, n), sm = ShapeAt(p[0], p[1] - h, n);
      for (int i = 0; i < n; ++i) {
        auto fd = [&](const std::vector<double> &a, const std::vector<double> &b, int block) {
          return (Block(a, n, block, i) - Block(b, n, block, i)) / (2 * h);
        };
        EXPECT_NEAR(Block(v, n, SHAPE_DR, i), fd(rp, rm, SHAPE_N), 1e-8) << "n=" << n << " i=" << i;
        EXPECT_NEAR(Block(v, n, SHAPE_DS, i), fd(sp, sm, SHAPE_N), 1e-8) << "n=" << n << " i=" << i;
        if (k.second) {
          // Second derivatives are differenced from the first-derivative blocks. Differencing the
          // functions twice would divide rounding errors by h squared and swamp the result.
          EXPECT_NEAR(Block(v, n, SHAPE_DRR, i), fd(rp, rm, SHAPE_DR), 1e-7) << "n=" << n << " i=" << i;
          EXPECT_NEAR(Block(v, n, SHAPE_DRS, i), fd(sp, sm, SHAPE_DR), 1e-7) << "n=" << n << " i=" << i;
          // The mixed derivative is reached both ways, r then s and s then r, and has to agree
          // with both.
          EXPECT_NEAR(Block(v, n, SHAPE_DRS, i), fd(rp, rm, SHAPE_DS), 1e-7) << "n=" << n << " i=" << i;
          EXPECT_NEAR(Block(v, n, SHAPE_DSS, i), fd(sp, sm, SHAPE_DS), 1e-7) << "n=" << n << " i=" << i;
        } else {
          for (int b = SHAPE_DRR; b < SHAPE_BLOCKS; ++b) EXPECT_EQ(Block(v, n, b, i), 0.0) << "n=" << n;
        }
      }
    }
  }
}

TEST(Shape, UnsupportedCountsOnlyZeroFill) {
  for (int n : {5, 7}) {
    // The fill value 7 shows that an unsupported count clears the whole buffer and leaves no old
    // data behind.
    std::vector<double> v(SHAPE_BLOCKS * n, 7.0);
    Shape(0.2, 0.3, n, v.data());
    for (double x : v) EXPECT_EQ(x, 0.0) << "n=" << n;
  }
}

// ---- positions and natural coordinates ----

struct ModelDeleter {
  void operator()(Model *m) const { DestroyModel(m); }
};
using ModelPtr = std::unique_ptr<Model, ModelDeleter>;

// A flat, non-parallelogram quadrilateral in the plane z = 1.
ModelPtr FlatQuad() {
  // Opposite sides are not parallel, so position is not a linear function of r and s and the
  // inverse has a real equation to solve.
  return ModelPtr(BuildModel({{0, 0, 1}, {3, 0, 1}, {2.5f, 2, 1}, {0.5f, 1.5f, 1}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}));
}

float CurvedZ(float x, float y) { return 0.2f * (x * x - 0.5f * y * y); }

// A 9-node element with x = r, y = s and its nodes on the surface z(x, y).
ModelPtr Quad9OnSurface(float (*z)(float, float)) {
  std::vector<std::array<float, 3>> xyz;
  std::vector<int> conn;
  for (int i = 0; i < 9; ++i) {
    float x = static_cast<float>(node9[i][0]), y = static_cast<float>(node9[i][1]);
    // Placing the node with natural coordinates (r, s) at x = r, y = s makes the expected position
    // of a surface point readable straight from its natural coordinates.
    xyz.push_back({x, y, z(x, y)});
    conn.push_back(i + 1);
  }
  return ModelPtr(BuildModel(xyz, {{ELEM_QUAD9, conn}}));
}

// On z = 0.2 (x^2 - 0.5 y^2), which the biquadratic interpolation
// reproduces exactly.
ModelPtr CurvedQuad9() { return Quad9OnSurface(CurvedZ); }

// At (0, 0) the four quad functions are 1/4 each: x = (0 + 4 + 5 + 1) / 4 = 2.5. For a triangle
// the same point is the first node in its connectivity, here node 5 at (7, 7, 7).
TEST(RealCoordinates, CentreOfQuadAndFirstNodeOfTriangle) {
  ModelPtr m(BuildModel({{0, 0, 0}, {4, 0, 0}, {5, 3, 1}, {1, 2, 3}, {7, 7, 7}},
                        {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_TRIA3, {5, 1, 2}}}));
  double x, y, z;
  ASSERT_EQ(GetRealCoordinatesRS(0, 0, 1, m.get(), 0, &x, &y, &z), 0);
  EXPECT_DOUBLE_EQ(x, 2.5);
  EXPECT_DOUBLE_EQ(y, 1.25);
  EXPECT_DOUBLE_EQ(z, 1.0);
  ASSERT_EQ(GetRealCoordinatesRS(0, 0, 2, m.get(), 0, &x, &y, &z), 0);
  EXPECT_DOUBLE_EQ(x, 7.0);
  EXPECT_DOUBLE_EQ(y, 7.0);
  EXPECT_DOUBLE_EQ(z, 7.0);
}

TEST(RealCoordinates, ThicknessMovesHalfAlongTheNodeVectors) {
  ModelPtr m = FlatQuad();
  for (int i = 0; i < 4; ++i) m->nodes[i]->normal[3][2] = 2.0f;  // set 3: node force slot
  // Coordinates and vectors are both read from set 3, so the set needs positions as well.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) m->nodes[i]->coord[3][k] = m->nodes[i]->coord[0][k];
  double x, y, z;
  ASSERT_EQ(GetRealCoordinatesRST(0, 0, 0.5, 1, m.get(), 3, &x, &y, &z), 0);
  // Half of t times the vector is added to the surface: 1 + 0.5 * 0.5 * 2 = 1.5.
  EXPECT_DOUBLE_EQ(z, 1.0 + 0.5 * 0.5 * 2.0);
}

TEST(NaturalCoordinates, FlatQuadNodesAndInteriorRoundTrip) {
  ModelPtr m = FlatQuad();
  // The inverse also solves for t, whose direction comes from the node normals, so these must
  // exist before the first call.
  CalculateAllNormalsStriped(m.get());
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < 4; ++i) points.push_back({node4[i][0], node4[i][1]});
  points.push_back({0.3, -0.7});
  points.push_back({-0.9, 0.4});
  for (const auto &p : points) {
    // The start value 9 lies far outside the element, so outputs left unwritten would fail the
    // comparison.
    double x, y, z, r = 9, s = 9, t = 9;
    ASSERT_EQ(GetRealCoordinatesRS(p[0], p[1], 1, m.get(), 0, &x, &y, &z), 0);
    ASSERT_EQ(GetNaturalCoordinates(x, y, z, 1, m.get(), 0, &r, &s, &t), 0);
    EXPECT_NEAR(r, p[0], 1e-3);
    EXPECT_NEAR(s, p[1], 1e-3);
    EXPECT_NEAR(t, 0.0, 1e-3);
  }
}

TEST(NaturalCoordinates, CurvedQuad9RoundTrip) {
  ModelPtr m = CurvedQuad9();
  CalculateAllNormalsStriped(m.get());
  const double cases[][3] = {{0.3, -0.4, 0.0}, {-0.8, 0.6, 0.0}, {0.9, 0.9, 0.0}, {0.2, 0.5, 0.1}, {-0.5, -0.2, -0.2}};
  for (const auto &c : cases) {
    double x, y, z, r, s, t;
    // The forward call supplies the target point. With t different from 0 the point leaves the
    // surface along the interpolated normals, so no closed formula is used for it and the round
    // trip alone decides.
    ASSERT_EQ(GetRealCoordinatesRST(c[0], c[1], c[2], 1, m.get(), 0, &x, &y, &z), 0);
    if (c[2] == 0.0) {  // on the surface the position is known exactly
      EXPECT_NEAR(x, c[0], 1e-6);
      EXPECT_NEAR(y, c[1], 1e-6);
      EXPECT_NEAR(z, CurvedZ(static_cast<float>(c[0]), static_cast<float>(c[1])), 1e-6);
    }
    ASSERT_EQ(GetNaturalCoordinates(x, y, z, 1, m.get(), 0, &r, &s, &t), 0) << c[0] << "," << c[1];
    EXPECT_NEAR(r, c[0], 2e-3);
    EXPECT_NEAR(s, c[1], 2e-3);
    EXPECT_NEAR(t, c[2], 2.5e-3);  // t converges by halving
  }
}

TEST(NaturalCoordinates, PointAtTheStartConvergesAtOnceEvenOnDegenerateElement) {
  // All nodes on one line and no node normals: the Jacobian is singular.
  ModelPtr m(BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}));
  double x, y, z, r = 5, s = 5, t = 5;
  ASSERT_EQ(GetRealCoordinatesRST(0, 0, 0, 1, m.get(), 0, &x, &y, &z), 0);
  // The search starts at r = s = t = 0, whose image is x = 1.5 on the line. The error is zero
  // before a step is needed, so the singular Jacobian does no harm.
  EXPECT_EQ(GetNaturalCoordinates(x, y, z, 1, m.get(), 0, &r, &s, &t), 0);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(t, 0.0);
  // Another target needs a step, which the singular matrix cannot give: code 5, with all outputs
  // set to -10, outside the natural range.
  EXPECT_EQ(GetNaturalCoordinates(1, 1, 0, 1, m.get(), 0, &r, &s, &t), 5);
  EXPECT_EQ(r, -10.0);
  EXPECT_EQ(s, -10.0);
  EXPECT_EQ(t, -10.0);
}

TEST(NaturalCoordinates, FarAboveACurvedElementGivesUpAtTheIterationLimit) {
  // Newton leaves out how the node normals turn with r and s, which far
  // from a strongly curved surface keeps it from settling.
  ModelPtr m = Quad9OnSurface([](float x, float) { return x * x; });
  CalculateAllNormalsStriped(m.get());
  double r = 5, s = 5, t = 5;
  // The surface reaches z = 1 at most and the point lies at 10. Running out of iterations has its
  // own code, 6, but the same -10 outputs as the singular case.
  EXPECT_EQ(GetNaturalCoordinates(0.8, 0.3, 10.0, 1, m.get(), 0, &r, &s, &t), 6);
  EXPECT_EQ(r, -10.0);
  EXPECT_EQ(s, -10.0);
  EXPECT_EQ(t, -10.0);
}

// Damage done to a model for one case and undone before it is destroyed.
enum Damage { NONE, NULL_ELEMENT, NODE_COUNT, NODE_ID, NULL_NODE };

// Starts from a valid one-quad model and applies one kind of damage. The pointers taken out of the
// arrays are kept here, since the model must get them back to be released completely.
struct DamagedModel {
  ModelPtr m = FlatQuad();
  Damage damage;
  Element *saved_element = nullptr;
  Node *saved_node = nullptr;
  explicit DamagedModel(Damage d) : damage(d) {
    Element *e = m->elements[0];
    switch (d) {
      case NULL_ELEMENT: saved_element = e; m->elements[0] = nullptr; break;
      // Neither 5 nodes nor node id 99 is possible here: the first is no supported element, the
      // second lies beyond the four nodes of the model.
      case NODE_COUNT: e->nodes = 5; break;
      case NODE_ID: e->conn[1] = 99; break;
      case NULL_NODE: saved_node = m->nodes[1]; m->nodes[1] = nullptr; break;
      case NONE: break;
    }
  }
  // This body runs before the member m is destroyed, so DestroyModel sees a whole model. The
  // element pointer must be put back first because the last two lines write through it; for
  // undamaged models they rewrite the same values.
  ~DamagedModel() {
    if (saved_element) m->elements[0] = saved_element;
    if (saved_node) m->nodes[1] = saved_node;
    m->elements[0]->nodes = 4;
    m->elements[0]->conn[1] = 2;
  }
};

// Code 1 leaves the outputs untouched, while the later failures clear them to 0. The flat version
// accepts sets 0 to 2, the one with thickness also set 3.
TEST(RealCoordinates, ErrorCodes) {
  struct Case {
    const char *name;
    Damage damage;
    bool null_model;
    int elem, set;
    bool rst;
    int expected;
    double expected_x;  // 99 = untouched
  };
  // Node 2 lies at x = 3; at (r, s) = (1, -1) only node 2 contributes.
  const Case cases[] = {
      {"null model", NONE, true, 1, 0, false, 1, 99},
      {"set 3 rejected", NONE, false, 1, 3, false, 1, 99},
      {"negative set", NONE, false, 1, -1, true, 1, 99},
      {"set 4 rejected", NONE, false, 1, 4, true, 1, 99},
      {"set 3 accepted", NONE, false, 1, 3, true, 0, 0},
      {"element 0", NONE, false, 0, 0, false, 2, 0},
      {"element too high", NONE, false, 2, 0, false, 2, 0},
      {"null element", NULL_ELEMENT, false, 1, 0, false, 3, 0},
      {"node count", NODE_COUNT, false, 1, 0, true, 4, 0},
      {"node id", NODE_ID, false, 1, 0, false, 5, 0},
      {"null node", NULL_NODE, false, 1, 0, true, 6, 0},
  };
  for (const Case &c : cases) {
    DamagedModel d(c.damage);
    const Model *model = c.null_model ? nullptr : d.m.get();
    double x = 99, y = 99, z = 99;
    // With a bad or missing node 2 its share is dropped, and as no other node counts at this point
    // x stays 0.
    int rc = c.rst ? GetRealCoordinatesRST(1, -1, 0, c.elem, model, c.set, &x, &y, &z)
                   : GetRealCoordinatesRS(1, -1, c.elem, model, c.set, &x, &y, &z);
    EXPECT_EQ(rc, c.expected) << c.name;
    EXPECT_EQ(x, c.expected_x) << c.name;
  }
  double x, y;
  // The temporary model lives until the end of the full expression, so the pointer is valid
  // throughout the call.
  EXPECT_EQ(GetRealCoordinatesRS(0, 0, 1, FlatQuad().get(), 0, &x, &y, nullptr), 1);
}

TEST(RealCoordinates, BadNodeIsSkippedAndTheOthersStillCount) {
  DamagedModel d(NODE_ID);
  double x, y, z;
  ASSERT_EQ(GetRealCoordinatesRS(0, 0, 1, d.m.get(), 0, &x, &y, &z), 5);
  // The remaining nodes keep their weight of 1/4 and are not rescaled: x = 3 / 4 = 0.75, and z
  // becomes 0.75 although the element lies at z = 1.
  EXPECT_DOUBLE_EQ(x, 0.25 * (0 + 2.5 + 0.5));
  EXPECT_DOUBLE_EQ(z, 0.75);
}

// The outputs tell how far the call got: untouched for bad arguments (1 and 2), 0 for a bad
// element (3 and 4), and -10 once the search has failed. A bad node, reported as 5 or 6 by the
// position functions, comes back as 7 here.
TEST(NaturalCoordinates, ErrorCodes) {
  struct Case {
    const char *name;
    Damage damage;
    bool null_model;
    int elem, set;
    int expected;
    double expected_out;
  };
  const double untouched = 42.0;
  const Case cases[] = {
      {"null model", NONE, true, 1, 0, 1, untouched},
      {"set 3", NONE, false, 1, 3, 2, untouched},
      {"negative set", NONE, false, 1, -1, 2, untouched},
      {"element 0", NONE, false, 0, 0, 2, untouched},
      {"element too high", NONE, false, 2, 0, 2, untouched},
      {"null element", NULL_ELEMENT, false, 1, 0, 3, 0.0},
      {"node count", NODE_COUNT, false, 1, 0, 4, 0.0},
      {"node id", NODE_ID, false, 1, 0, 7, -10.0},
      {"null node", NULL_NODE, false, 1, 0, 7, -10.0},
  };
  for (const Case &c : cases) {
    DamagedModel d(c.damage);
    const Model *model = c.null_model ? nullptr : d.m.get();
    double r = untouched, s = untouched, t = untouched;
    EXPECT_EQ(GetNaturalCoordinates(1, 1, 1, c.elem, model, c.set, &r, &s, &t), c.expected) << c.name;
    EXPECT_EQ(r, c.expected_out) << c.name;
    EXPECT_EQ(s, c.expected_out) << c.name;
    EXPECT_EQ(t, c.expected_out) << c.name;
  }
  double r, s;
  EXPECT_EQ(GetNaturalCoordinates(1, 1, 1, 1, FlatQuad().get(), 0, &r, &s, nullptr), 1);
}

}  // namespace
