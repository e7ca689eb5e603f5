/*
 * Checks how a Result is created, filled from control text, widened over a model's data and
 * destroyed, together with the strain and angle formulas that work beside it. The record tests
 * handle a Result directly. The limit, upgrade and fix-angle tests start from a small model made
 * by BuildModel and write values straight into its nodes and integration points before they call
 * the function under test. GenerateResultLimits succeeds here once a Result is attached and the
 * elements have points, so the tests set these up in that order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fixtures.h"
#include "kmi_control.h"
#include "material.h"
#include "model.h"
#include "qalloc.h"
#include "result.h"

namespace {

// Lets unique_ptr release a Model through DestroyModel, also when a failed ASSERT leaves the test
// early. unique_ptr does not call it for a null pointer.
struct ModelDeleter {
  void operator()(Model *m) const { DestroyModel(m); }
};
using ModelPtr = std::unique_ptr<Model, ModelDeleter>;

// One unit square. The connectivity counts nodes from 1, while m->nodes is indexed from 0, so node
// 1 of the element is m->nodes[0].
ModelPtr OneQuad() {
  return ModelPtr(BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}));
}

}  // namespace

TEST(ResultRecord, CreateSetsFlagsAndInvertedLimits) {
  Result *r = CreateResult();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, 1);
  EXPECT_EQ(r->flag, 1);
  EXPECT_NE(r->idblock, nullptr);
  EXPECT_NE(r->control, nullptr);
  EXPECT_NE(r->bc, nullptr);
  EXPECT_EQ(*KMILineValue(r->control, 22), 1);  // control defaults are set
  // The limits start inverted, maximum at the lowest float and minimum at the highest, so that the
  // first value met moves both. The lowest float is -FLT_MAX; FLT_MIN would be the smallest
  // positive one.
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s) {
    EXPECT_EQ(r->slot_flags[s], 1);
    EXPECT_EQ(r->max.slot[s], -FLT_MAX);
    EXPECT_EQ(r->min.slot[s], FLT_MAX);
  }
  // The first two integer slots start inverted as well, but at -20 and 20; the third starts at 0
  // in both records.
  EXPECT_EQ(r->max.islot[0], -20);
  EXPECT_EQ(r->max.islot[1], -20);
  EXPECT_EQ(r->min.islot[0], 20);
  EXPECT_EQ(r->min.islot[1], 20);
  EXPECT_EQ(r->max.islot[2], 0);
  EXPECT_EQ(r->min.islot[2], 0);
  EXPECT_EQ(DestroyResult(r), 0);
  EXPECT_EQ(DestroyResult(nullptr), 0);
}

// The KMO reader leaves the counts at 0; the owned blocks must still go
// (the leak checker of the sanitizer build watches this).
TEST(ResultRecord, DestroyFreesBlocksWhateverTheCounts) {
  Result *r = CreateResult();
  ASSERT_NE(r, nullptr);
  r->materials = gfCreateMatPrpBlk();
  ASSERT_NE(CreateMaterial(r->materials, 1), nullptr);
  r->geometries = CreateGeometry(nullptr, 0, 1, nullptr);
  r->mapped = QenNew<ResultMappedPoint>(2);
  r->title = static_cast<char *>(std::calloc(8, 1));
  EXPECT_EQ(r->num_materials, 0);
  EXPECT_EQ(r->num_geometries, 0);
  EXPECT_EQ(DestroyResult(r), 0);
}

// One control text and what must be in the Result after it is read. The numbers stand in the order
// return code, node count, element line count, copy, step, version, mapped count, third
// coordinate.
struct ControlCase {
  const char *name;
  const char *text;
  int rc, nodes, elem_lines, copy, step, version, mapped, third;
};

TEST(ResultControl, ReadsTitleCountsAndExtraLine) {
  // Six values fill every count, and a sixth value of 1 announces one more line: "12 1" gives 12
  // mapped points and third coordinate 1. With five values just the first two are kept, while copy
  // and step are 0 and version is 7. A text that ends without a separator returns 255, though its
  // values are already stored.
  const ControlCase cases[] = {
      {"six values", " input\n     100     400       1       3       8       0\n*** kmi\nnext\n", 0, 100, 400, 1, 3,
       8, 0, 0},
      {"five values", " input\n100 400 1 3 8\n*** kmi\nnext\n", 0, 100, 400, 0, 0, 7, 0, 0},
      {"extra line", " input\n100,400,1,3,8,1\n12 1\n*** kmi\nnext\n", 0, 100, 400, 1, 3, 8, 12, 1},
      {"unterminated", " input\n100 400 1 3 8 0\n", 255, 100, 400, 1, 3, 8, 0, 0},
  };
  for (const ControlCase &c : cases) {
    SCOPED_TRACE(c.name);
    Result *r = CreateResult();
    ASSERT_NE(r, nullptr);
    File f = TextStream(c.text);
    EXPECT_EQ(LoadResultControl(r, f.get()), c.rc);
    ASSERT_NE(r->title, nullptr);
    EXPECT_STREQ(r->title, " input\n");
    EXPECT_EQ(r->num_nodes, c.nodes);
    EXPECT_EQ(r->num_elem_lines, c.elem_lines);
    EXPECT_EQ(r->control_copy, c.copy);
    EXPECT_EQ(r->step, c.step);
    EXPECT_EQ(r->version, c.version);
    EXPECT_EQ(r->num_mapped, c.mapped);
    EXPECT_EQ(r->third_coord, c.third);
    // After a successful read the stream must stand just behind the separator, where the next
    // block is read from.
    if (c.rc == 0) {
      EXPECT_EQ(NextLine(f.get()), "next\n");
    }
    DestroyResult(r);
  }
  EXPECT_EQ(LoadResultControl(nullptr, nullptr), 0);
}

TEST(ResultFormulas, ThicknessStrainAndStrainRadius) {
  // Strains are in percent. With constant volume the thickness strain is 1 / (1.1 * 1.2) - 1 =
  // -0.242424, so -24.2424; the radius is the root of 10^2 + 20^2 = 500, so 22.3607.
  IntPoint p{};
  p.slot[1] = 10.0f;
  p.slot[2] = 20.0f;
  EXPECT_NEAR(CalcThicknessStrain(&p), -24.2424f, 1e-3f);
  EXPECT_NEAR(CalcStrainRadius(&p), 22.3607f, 1e-3f);
  EXPECT_EQ(CalcMargin(nullptr, &p), 0.0f);
}

TEST(ResultFormulas, PrincipalDirectionFoldsIntoPlusMinusPi) {
  const struct {
    double in, out;
  } cases[] = {{7.0, 0.7168145}, {-4.0, 2.2831855}, {1.0, 1.0}, {3.1415927410125732, 3.1415927410125732}};
  // One turn is added or taken off: 7 - 6.2831855 = 0.7168145 and -4 + 6.2831855 = 2.2831855. The
  // bound is pi rounded to float, and an angle equal to it stays as it is.
  for (const auto &c : cases) EXPECT_NEAR(RSPrincipalDirection(c.in), c.out, 1e-6) << c.in;
  // Huge and infinite angles must come back, not loop.
  double big = RSPrincipalDirection(1.0e30);
  EXPECT_LE(std::fabs(big), 3.1415927410125732);
  EXPECT_TRUE(std::isinf(RSPrincipalDirection(INFINITY)));
}

TEST(ResultFormulas, PrincipalAndCombinedRoundTrip) {
  double x, y, xy, major, minor, angle;
  // At angle 0 the principal axes are the x and y axes, so x takes the major strain, y the minor
  // one, and xy is 0. The second set, at angle 0.4, checks that the two conversions undo each
  // other.
  RSPrincipalToCombined(0.2, 0.1, 0.0, &x, &y, &xy);
  EXPECT_NEAR(x, 0.2, 1e-12);
  EXPECT_NEAR(y, 0.1, 1e-12);
  EXPECT_NEAR(xy, 0.0, 1e-12);
  RSCombinedToPrincipal(x, y, xy, &major, &minor, &angle);
  EXPECT_NEAR(major, 0.2, 1e-12);
  EXPECT_NEAR(minor, 0.1, 1e-12);
  EXPECT_NEAR(angle, 0.0, 1e-12);

  RSPrincipalToCombined(0.3, -0.1, 0.4, &x, &y, &xy);
  RSCombinedToPrincipal(x, y, xy, &major, &minor, &angle);
  EXPECT_NEAR(major, 0.3, 1e-7);
  EXPECT_NEAR(minor, -0.1, 1e-7);
  EXPECT_NEAR(angle, 0.4, 1e-7);
}

TEST(ResultFormulas, FixAngleUsesFirstFlatEdgeAndTubeSeam) {
  ModelPtr m = OneQuad();
  ASSERT_TRUE(m);
  // First edge along +y on the flat blank.
  m->nodes[0]->coord[3][0] = 0.0f;
  m->nodes[0]->coord[3][1] = 0.0f;
  m->nodes[1]->coord[3][0] = 0.0f;
  m->nodes[1]->coord[3][1] = 1.0f;
  // The edge from node 1 to node 2 points along +y, which is pi / 2 from the x axis, and the given
  // 0.25 is added to it.
  EXPECT_NEAR(RSFixAngle(m.get(), 1, 0.25), 1.5707963 + 0.25, 1e-6);
  // Elements count from 1, so 0 and 2 are out of range in this model of one element. Then, as
  // without a model, the angle comes back unchanged.
  EXPECT_EQ(RSFixAngle(m.get(), 0, 0.25), 0.25);
  EXPECT_EQ(RSFixAngle(m.get(), 2, 0.25), 0.25);
  EXPECT_EQ(RSFixAngle(nullptr, 1, 0.25), 0.25);

  // An unrolled tube of value 1000: dy = -5 crosses the seam.
  *KMILineValue(m->control, 10) = 1000;
  m->nodes[1]->coord[3][0] = 1.0f;
  m->nodes[1]->coord[3][1] = -5.0f;
  // The edge is taken the short way round the tube: -5 + 6.28318531 = 1.28318531, so the angle is
  // that of (1, 1.28318531).
  EXPECT_NEAR(RSFixAngle(m.get(), 1, 0.0), std::atan2(-5.0 + 6.28318531, 1.0), 1e-9);
}

TEST(ResultLimits, WidenOverNodesPointsAndElementRecord) {
  ModelPtr m = OneQuad();
  ASSERT_TRUE(m);
  EXPECT_EQ(GenerateResultLimits(m.get()), 1);  // no Result yet
  m->result = CreateResult();
  ASSERT_NE(m->result, nullptr);
  EXPECT_EQ(GenerateResultLimits(m.get()), 1);  // element without points

  // A fresh Result brings back the inverted starting limits, whatever the failed call left in the
  // old one. The old one is destroyed before its pointer is overwritten.
  Result *r = CreateResult();
  ASSERT_NE(r, nullptr);
  DestroyResult(m->result);
  m->result = r;
  for (int i = 0; i < 4; ++i) {
    m->nodes[i]->result[0] = 1.0f + i;  // thickness 1..4
    m->nodes[i]->result[7] = 3.0f + (i % 2) * 2.0f;  // draw class 3 or 5
    m->nodes[i]->iresult[0] = i;
  }
  Element *el = m->elements[0];
  el->num_ips = 1;
  // The array holds one record more than num_ips. ip_records tells that it is there, and the 99
  // and -7 placed in it below must show up in the limits.
  el->ips = QenNew<IntPoint>(2);  // the point and the element record
  el->ip_records = 2;
  for (int p = 0; p < 2; ++p) {
    el->ips[p].slot[0] = 0.5f + p;
    el->ips[p].slot[7] = 4.0f;
  }
  el->ips[1].slot[3] = 99.0f;  // only in the element record
  el->ips[1].islot[2] = -7;

  ASSERT_EQ(GenerateResultLimits(m.get()), 0);
  // Slot 0 runs over both sources: the nodes hold 1 to 4 and the records 0.5 and 1.5, so the
  // lowest value comes from the point and the highest from a node.
  EXPECT_EQ(r->data_max.slot[0], 4.0f);
  EXPECT_EQ(r->data_min.slot[0], 0.5f);
  EXPECT_EQ(r->data_max.slot[3], 99.0f);
  EXPECT_EQ(r->data_min.slot[7], 3.0f);
  EXPECT_EQ(r->data_max.slot[7], 5.0f);
  // Slot 7 keeps a fixed range of 0 to 10 in min and max, although its data run from 3 to 5. Slot
  // 0 takes its maximum over from the data.
  EXPECT_EQ(r->min.slot[7], 0.0f);
  EXPECT_EQ(r->max.slot[7], 10.0f);
  EXPECT_EQ(r->max.slot[0], 4.0f);
  EXPECT_EQ(r->data_max.islot[0], 3);
  EXPECT_EQ(r->data_min.islot[0], 0);
  EXPECT_EQ(r->data_min.islot[2], -7);
  EXPECT_EQ(GenerateResultLimits(nullptr), 1);
}

TEST(ResultLimits, ExtremesAtTheFirstNode) {
  // Node 1 holds the lowest or the highest value of a float slot and of an
  // integer slot; nodes 2 to 4 hold 4, 5, 6 (integers 2, 3, 4), the point 4 (1).
  struct Case {
    // A scan that moved just one limit per value would fail here. From inverted limits, -50 would
    // raise the maximum and then be lost as the minimum; 80 does the same with the roles
    // exchanged.
    int slot, islot;
    float node1, min, max;
    int inode1, imin, imax;
  } cases[] = {{2, 0, -50.0f, -50.0f, 6.0f, -9, -9, 4}, {4, 1, 80.0f, 4.0f, 80.0f, 9, 1, 9}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slot);
    ModelPtr m = OneQuad();
    ASSERT_TRUE(m);
    m->result = CreateResult();
    for (int i = 0; i < 4; ++i) {
      m->nodes[i]->result[c.slot] = i == 0 ? c.node1 : 3.0f + i;
      m->nodes[i]->iresult[c.islot] = i == 0 ? c.inode1 : 1 + i;
    }
    Element *el = m->elements[0];
    el->num_ips = 1;
    el->ips = QenNew<IntPoint>(1);
    el->ips[0].slot[c.slot] = 4.0f;
    el->ips[0].islot[c.islot] = 1;
    ASSERT_EQ(GenerateResultLimits(m.get()), 0);
    const Result *r = m->result;
    EXPECT_EQ(r->data_min.slot[c.slot], c.min);
    EXPECT_EQ(r->data_max.slot[c.slot], c.max);
    EXPECT_EQ(r->data_min.islot[c.islot], c.imin);
    EXPECT_EQ(r->data_max.islot[c.islot], c.imax);
  }
}

// The 2 by 2 points become a 3 by 3 grid, row by row. The old points 1, 2, 3, 4 go to places 0, 2,
// 6 and 8, an edge place gets the mean of its two neighbours, such as (1 + 2) / 2 = 1.5, and the
// centre gets the mean of the four, 2.5.
TEST(ResultFormulas, UpgradeSpreadsFourPointsOfNineNodeQuad) {
  ModelPtr m(BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {1, 1, 0},
                         {3, 0, 0}, {3, 1, 0}},
                        {{ELEM_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {ELEM_QUAD4, {3, 10, 11, 4}}}));
  ASSERT_TRUE(m);
  for (int e = 0; e < 2; ++e) {
    Element *el = m->elements[e];
    el->num_ips = 4;
    el->ips = QenNew<IntPoint>(4);
    for (int p = 0; p < 4; ++p) {
      el->ips[p].slot[0] = 1.0f + p;
      el->ips[p].islot[0] = 10 + p;
    }
  }
  m->elements[0]->material = 3;
  // The upgrade comes first so that the material number written to slot 9 also reaches the five
  // added points.
  IntPointUpgrade(m.get());
  MaterialTypeResult(m.get());

  const Element *nine = m->elements[0];
  ASSERT_EQ(nine->num_ips, 9);
  const float expect[9] = {1, 1.5f, 2, 2, 2.5f, 3, 3, 3.5f, 4};
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(nine->ips[p].slot[0], expect[p]) << p;
    EXPECT_EQ(nine->ips[p].slot[9], 3.0f) << p;
  }
  EXPECT_EQ(nine->ips[8].islot[0], 13);  // corners keep their whole record
  // Integer slots are not averaged: the centre point has 0.
  EXPECT_EQ(nine->ips[4].islot[0], 0);
  EXPECT_EQ(m->elements[1]->num_ips, 4);  // other kinds are left alone
  EXPECT_EQ(m->elements[1]->ips[3].slot[0], 4.0f);
  EXPECT_EQ(m->elements[1]->ips[0].slot[9], 1.0f);
}
