#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "A_PMX_lib.h"
#include "bc.h"
#include "fixtures.h"
#include "model.h"
#include "qalloc.h"
#include "result.h"
#include "vellbc.h"

namespace {

const double kPi = 3.14159265358979323846;

// Major, minor (engineering percent) and angle (radians) of each point.
void SetPoints(Model *m, int elem, const std::vector<std::array<float, 3>> &pts) {
  Element *el = m->elements[elem - 1];
  el->ips = QenNew<IntPoint>(pts.size() + 1);  // room for an element record
  el->num_ips = static_cast<unsigned char>(pts.size());
  el->ip_records = static_cast<int>(pts.size()) + 1;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    el->ips[i].slot[2] = pts[i][0];
    el->ips[i].slot[1] = pts[i][1];
    el->ips[i].slot[5] = pts[i][2];
  }
  el->ips[pts.size()].slot[2] = 500.0f;  // the element record is no point
}

// A 2 x 2 patch whose result coordinates, on the binder and on the flat
// blank, are its mesh coordinates, node 5 the centre, raised by the given
// height.
Model *Patch(float centre_z = 0.0f) {
  Model *m = BuildGrid(2, 2);
  m->nodes[4]->coord[0][2] = centre_z;
  for (int i = 0; i < m->num_nodes; ++i)
    for (int k = 0; k < 3; ++k) m->nodes[i]->coord[1][k] = m->nodes[i]->coord[3][k] = m->nodes[i]->coord[0][k];
  return m;
}

// Points around the centre: both principal directions along x, along y and
// at 45 degrees; the mean combined true strain is returned.
std::array<double, 3> PointsAroundCentre(Model *m) {
  const float q = static_cast<float>(kPi / 4);
  SetPoints(m, 1, {{10.0f, 5.0f, 0.0f}});
  SetPoints(m, 2, {{10.0f, 5.0f, static_cast<float>(kPi / 2)}});
  SetPoints(m, 3, {{10.0f, 5.0f, q}, {10.0f, 5.0f, q}});
  const double M = std::log(1.1), mi = std::log(1.05);
  const double mean = (M + mi) / 2, half = (M - mi) / 2;
  // Points: (M, mi, 0), (mi, M, 0), twice (mean, mean, half).
  return {(M + mi + 2 * mean) / 4, (mi + M + 2 * mean) / 4, (2 * half) / 4};
}

TEST(VellBCForms, RoundTrips) {
  double xx, yy, xy;
  VBPrincipalToCombined(2, 1, 0, &xx, &yy, &xy);
  EXPECT_NEAR(xx, 2, 1e-12);
  EXPECT_NEAR(yy, 1, 1e-12);
  EXPECT_NEAR(xy, 0, 1e-12);
  VBPrincipalToCombined(2, 1, kPi / 4, &xx, &yy, &xy);
  EXPECT_NEAR(xx, 1.5, 1e-7);
  EXPECT_NEAR(yy, 1.5, 1e-7);
  EXPECT_NEAR(xy, 0.5, 1e-7);
  double major, minor, angle;
  VBCombinedToPrincipal(xx, yy, xy, &major, &minor, &angle);
  EXPECT_NEAR(major, 2, 1e-7);
  EXPECT_NEAR(minor, 1, 1e-7);
  EXPECT_NEAR(angle, kPi / 4, 1e-7);
  VBCombinedToPrincipal(1, 2, 3, nullptr, &minor, &angle);  // nothing happens
}

TEST(VellBCForms, PrincipalDirection) {
  EXPECT_NEAR(VBPrincipalDirection(3 * kPi / 2), -kPi / 2, 1e-6);
  double far = VBPrincipalDirection(1e30);
  EXPECT_LE(std::fabs(far), 3.1415927410125732);
  EXPECT_TRUE(std::isnan(VBPrincipalDirection(NAN)));
}

// The solver writes a point's angle from the element's first side on the
// flat blank: the flat blank's side turns it, the side on the binder does not.
TEST(VellBCForms, FixAngleFromTheFirstSideOnTheFlatBlank) {
  Model *m = Patch();
  // Element 1's first side (nodes 1, 2) turned to +y on the flat blank.
  m->nodes[1]->coord[3][0] = m->nodes[0]->coord[3][0];
  m->nodes[1]->coord[3][1] = 1.0f;
  m->nodes[3]->coord[1][1] = 1.0f;  // element 3's first side on the binder only
  EXPECT_NEAR(VBFixAngle(m, 1, 0.25), kPi / 2 + 0.25, 1e-6);
  EXPECT_NEAR(VBFixAngle(m, 3, 0.25), 0.25, 1e-12);
  EXPECT_EQ(VBFixAngle(m, 5, 0.25), 0.25);
  EXPECT_EQ(VBFixAngle(nullptr, 1, 0.25), 0.25);
  DestroyModel(m);
}

// One strain, major 20 % and minor 5 % at 30 degrees on the flat blank, at
// every point around the centre of a skewed patch, each point's angle
// written as the solver writes it: from its element's first side on the
// flat blank. The blank lies on a binder tilted 30 degrees, so that in top
// view the sides turn by different angles. Wherever each element's corner
// list starts, the local strains are that strain.
TEST(VellBCLocal, TheSameWhereverTheCornerListsStart) {
  const double angle = kPi / 6, major = std::log(1.2), minor = std::log(1.05);
  double want[3];
  VBPrincipalToCombined(major, minor, angle, &want[0], &want[1], &want[2]);
  for (int start = 0; start < 4; ++start) {
    Model *m = Patch();
    for (int i = 0; i < m->num_nodes; ++i) {
      float *flat = m->nodes[i]->coord[3], *on_binder = m->nodes[i]->coord[1];
      flat[0] += 0.4f * flat[1] + (i == 4 ? 0.2f : 0.0f);  // skewed, the centre moved
      on_binder[0] = flat[0] * static_cast<float>(std::cos(kPi / 6));
      on_binder[1] = flat[1];
    }
    for (int e = 0; e < m->num_elems; ++e) {
      int *c = m->elements[e]->conn;
      std::rotate(c, c + (start + e) % 4, c + 4);
      const float *a = m->nodes[c[0] - 1]->coord[3], *b = m->nodes[c[1] - 1]->coord[3];
      const float written = static_cast<float>(angle - std::atan2(double(b[1]) - a[1], double(b[0]) - a[0]));
      const float major_eng = static_cast<float>((std::exp(major) - 1) * 100);
      const float minor_eng = static_cast<float>((std::exp(minor) - 1) * 100);
      SetPoints(m, e + 1, {{major_eng, minor_eng, written}, {major_eng, minor_eng, written}});
    }
    VellBC vb = {};
    vb.target_node = 5;
    VBGetLocalStrains(m, &vb);
    EXPECT_NEAR(vb.local_xx, want[0], 1e-6) << start;
    EXPECT_NEAR(vb.local_yy, want[1], 1e-6) << start;
    EXPECT_NEAR(vb.local_xy, want[2], 1e-6) << start;
    DestroyModel(m);
  }
}

TEST(VellBCLocal, MeanOfPointsAroundTarget) {
  Model *m = Patch();
  std::array<double, 3> want = PointsAroundCentre(m);
  VellBC *vb = CreateVellBC();
  vb->target_node = 5;
  VBGetLocalStrains(m, vb);
  EXPECT_NEAR(vb->local_xx, want[0], 1e-6);
  EXPECT_NEAR(vb->local_yy, want[1], 1e-6);
  EXPECT_NEAR(vb->local_xy, want[2], 1e-6);
  // Node 9 lies only in element 4, which has no points; node 99 is no node.
  for (int target : {9, 99, 0}) {
    vb->target_node = target;
    vb->local_xx = vb->local_yy = vb->local_xy = 1.0;
    VBGetLocalStrains(m, vb);
    EXPECT_EQ(vb->local_xx, 0.0);
    EXPECT_EQ(vb->local_yy, 0.0);
    EXPECT_EQ(vb->local_xy, 0.0);
  }
  DestroyVellBC(vb);
  DestroyModel(m);
  Model *lone = BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 5}}, {{ELEM_TRIA3, {1, 2, 3}}});
  SetPoints(lone, 1, {{10, 5, 0}});
  VellBC at_lone = {};
  at_lone.target_node = 4;  // in no element
  VBGetLocalStrains(lone, &at_lone);
  EXPECT_EQ(at_lone.local_xx, 0.0);
  DestroyModel(lone);
}

// The run driver's set-up after the first load, with a mode-2 request.
TEST(VellBCSetUp, AfterFirstLoad) {
  Model *m = Patch();
  std::array<double, 3> local = PointsAroundCentre(m);
  m->result = CreateResult();
  SetModelState(m, STATE_RESULTS, 2);
  const VellBCRequest req = {2, 5, 3, 20.0f, 8.0f};
  m->vellbc = CreateVellBC();
  VellBC *vb = m->vellbc;
  vb->active = 1;
  vb->target_node = req.node1;
  vb->ref_node = req.node2;
  vb->req_major = req.major;
  vb->req_minor = req.minor;
  VBGetLocalStrains(m, vb);
  VBCheck(m, vb, 0);
  VBCalculateDeltaStrains(m, vb);
  EXPECT_EQ(vb->active, 1);
  EXPECT_EQ(vb->target_node, 5);
  EXPECT_EQ(vb->ref_node, 3);
  EXPECT_EQ(vb->req_angle, 0.0);
  EXPECT_NEAR(vb->local_xx, local[0], 1e-6);
  EXPECT_NEAR(vb->local_yy, local[1], 1e-6);
  EXPECT_NEAR(vb->local_xy, local[2], 1e-6);
  EXPECT_NEAR(vb->delta_xx, std::log(1.2f) - local[0], 1e-6);
  EXPECT_NEAR(vb->delta_yy, std::log(1.08f) - local[1], 1e-6);
  EXPECT_NEAR(vb->delta_xy, -local[2], 1e-6);
  DestroyModel(m);
}

TEST(VellBCDelta, WithoutResultsSwitchesOff) {
  Model *m = Patch();
  VellBC vb = {};
  vb.active = 1;
  vb.target_node = 5;
  vb.delta_xx = 0.5;
  VBCalculateDeltaStrains(m, &vb);
  EXPECT_EQ(vb.active, 0);
  EXPECT_EQ(vb.delta_xx, 0.5);
  DestroyModel(m);
}

TEST(VellBCNodes, DeepestNode) {
  Model *raised = Patch(2.0f);
  VellBC vb = {};
  EXPECT_EQ(VBChooseNode(raised, &vb), 5);
  const int list[] = {0, 50, 4, 5};
  EXPECT_EQ(VBFindDeepestNode(raised, list, 4), 5);
  EXPECT_EQ(VBFindDeepestNode(raised, list, 3), 4);  // first valid candidate
  EXPECT_EQ(VBFindDeepestNode(raised, list, 2), 1);
  Model *flat = Patch();
  EXPECT_EQ(VBChooseNode(flat, &vb), 1);
  flat->nodes[6]->coord[0][2] = -1.0f;  // below the free-edge mean
  EXPECT_EQ(VBChooseNode(flat, &vb), 1);
  EXPECT_EQ(VBChooseNode(nullptr, &vb), 1);
  EXPECT_EQ(VBFindDeepestNode(nullptr, nullptr, 0), 1);
  DestroyModel(raised);
  DestroyModel(flat);
}

// Appends an active symmetry displacement condition holding the nodes.
LineBoundaryCondition *AddSymmetry(Model *m, std::vector<int> nodes, bool x, bool y, int symmetry = 1) {
  LineBoundaryCondition *bc = QenNew<LineBoundaryCondition>();
  bc->kind = LBC_DISPLACEMENT;
  bc->active = 1;
  bc->displacement = QenNew<BCDisplacementData>();
  bc->displacement->restraint[0] = x;
  bc->displacement->restraint[1] = y;
  bc->displacement->symmetry = symmetry;
  BCNodeCell *last = nullptr;
  for (int n : nodes) {
    BCNodeCell *c = QenNew<BCNodeCell>();
    c->node = n;
    c->prev = last;
    if (last) last->next = c; else bc->displacement->nodes = c;
    last = c;
  }
  LineBoundaryCondition *tail = m->line_bcs;
  while (tail && tail->next) tail = tail->next;
  if (tail) { tail->next = bc; bc->prev = tail; } else m->line_bcs = bc;
  return bc;
}

TEST(VellBCNodes, ChooseFromSymmetryLists) {
  Model *m = Patch();
  m->nodes[3]->coord[0][2] = 1.0f;  // node 4
  AddSymmetry(m, {1, 4, 7}, true, false);
  VellBC vb = {};
  vb.ref_node = 8;
  EXPECT_EQ(VBChooseNode(m, &vb), 4);  // highest of X only
  AddSymmetry(m, {7, 8, 9}, false, true);
  EXPECT_EQ(VBChooseNode(m, &vb), 7);  // the node both lists hold
  AddSymmetry(m, {9, 1, 2}, true, false);
  EXPECT_EQ(VBChooseNode(m, &vb), 9);  // the last of Y that X holds
  DestroyModel(m);
  Model *apart = Patch();
  AddSymmetry(apart, {1, 2}, true, false);
  AddSymmetry(apart, {8, 9}, false, true);
  EXPECT_EQ(VBChooseNode(apart, &vb), 8);  // no common node: the reference node
  DestroyModel(apart);
}

TEST(VellBCNodes, SymmetryEnd) {
  Model *m = Patch();
  LineBoundaryCondition *bottom = AddSymmetry(m, {1, 2, 3}, false, true);
  const BCNodeCell *list = bottom->displacement->nodes;
  EXPECT_EQ(VBNodeAtSymmetryEnd(m, list, 3), 1);
  EXPECT_EQ(VBNodeAtSymmetryEnd(m, list, 2), 0);  // both neighbours on the list
  EXPECT_EQ(VBNodeAtSymmetryEnd(m, list, 5), 0);  // no free edge
  EXPECT_EQ(VBNodeAtSymmetryEnd(m, list, 10), 0);
  LineBoundaryCondition *right = AddSymmetry(m, {3, 6, 9}, true, false);
  EXPECT_EQ(VBNodeAtSymmetryEnd(m, list, 3), 0);  // held by another condition
  EXPECT_EQ(VBNodeAtSymmetryEnd(m, right->displacement->nodes, 9), 1);  // the last node
  DestroyModel(m);
}

TEST(VellBCCheck, TargetAboveNodeCount) {
  Model *m = Patch(2.0f);
  std::array<double, 3> local = PointsAroundCentre(m);
  m->result = CreateResult();
  VellBC vb = {};
  vb.target_node = 10;
  vb.ref_node = 3;
  vb.req_major = 10;
  vb.req_minor = 5;
  VBCheck(m, &vb, 0);
  EXPECT_EQ(vb.target_node, 5);
  EXPECT_EQ(vb.ref_node, 3);
  EXPECT_NEAR(vb.local_xx, local[0], 1e-6);
  EXPECT_NEAR(vb.local_xy, local[2], 1e-6);
  DestroyModel(m);
}

TEST(VellBCCheck, SymmetryMovesReferenceAndZeroesShearChange) {
  Model *m = Patch();
  PointsAroundCentre(m);
  m->result = CreateResult();
  AddSymmetry(m, {1, 2, 3}, false, true);
  VellBC vb = {};
  vb.target_node = 5;
  vb.ref_node = 5;  // not on the symmetry line
  vb.req_major = 20;
  vb.req_minor = 5;
  VBCheck(m, &vb, 0);
  EXPECT_EQ(vb.ref_node, 1);  // the deepest node of the line
  EXPECT_NEAR(vb.delta_xy, 0.0, 1e-9);
  EXPECT_NE(vb.req_angle, 0.0);
  DestroyModel(m);
}

struct SolveCase {
  double major, minor;
  double local[3];
  double want_major, want_minor, want_angle;  // NAN: not checked
};

TEST(VellBCCheck, SolveAngleTable) {
  const double s = std::log(1.2);
  const std::vector<SolveCase> cases = {
      // Major below minor is raised; d = 0, so the strains widen at +45 degrees.
      {10, 20, {0, 0, 0.03}, (std::exp(s + 0.03) - 1) * 100, (std::exp(s - 0.03) - 1) * 100, 45},
      {20, 20, {0.1, 0.1, -0.03}, (std::exp(s - 0 + 0.03) - 1) * 100, (std::exp(s - 0.03) - 1) * 100, -45},
      // Shear within reach: the strains stay, the angle turns.
      {20, 5, {0.1, 0.05, 0.02}, 20, 5, NAN},
      {20, 5, {0.1, 0.05, -0.02}, 20, 5, NAN},
  };
  for (const SolveCase &c : cases) {
    VellBC vb = {};
    vb.req_major = c.major;
    vb.req_minor = c.minor;
    vb.local_xx = c.local[0];
    vb.local_yy = c.local[1];
    vb.local_xy = c.local[2];
    VBSolveAngle(&vb);
    EXPECT_NEAR(vb.req_major, c.want_major, 1e-9);
    EXPECT_NEAR(vb.req_minor, c.want_minor, 1e-9);
    if (!std::isnan(c.want_angle)) EXPECT_DOUBLE_EQ(vb.req_angle, c.want_angle);
    else EXPECT_LT(std::fabs(vb.req_angle), 45.0);
    EXPECT_NEAR(vb.delta_xy, 0.0, 1e-9);
  }
  VBSolveAngle(nullptr);
}

TEST(VellBCCheck, StrainGradient) {
  Model *m = Patch();
  VellBC vb = {};
  vb.target_node = 5;
  EXPECT_EQ(VBCheckStrainGradient(m, &vb), 1);  // no points
  SetPoints(m, 1, {{10, 5, 0}, {10, 5, 0}});
  EXPECT_EQ(VBCheckStrainGradient(m, &vb), 0);
  SetPoints(m, 2, {{40, 5, 0}});
  EXPECT_EQ(VBCheckStrainGradient(m, &vb), 2);
  vb.target_node = 0;
  EXPECT_EQ(VBCheckStrainGradient(m, &vb), 0);
  DestroyModel(m);
}

TEST(VellBCRecord, TemporaryCopy) {
  VellBC *vb = CreateVellBC();
  vb->target_node = 4;
  VBSetupTempCopy(vb);
  ASSERT_NE(vb->saved, nullptr);
  vb->target_node = 9;
  VBSetupTempCopy(vb);  // keeps the first copy
  VBDiscardChanges(vb);
  EXPECT_EQ(vb->target_node, 4);
  EXPECT_EQ(vb->saved, nullptr);
  VBSetupTempCopy(vb);
  vb->target_node = 7;
  VBKeepChanges(vb);
  EXPECT_EQ(vb->target_node, 7);
  EXPECT_EQ(vb->saved, nullptr);
  DestroyVellBC(vb);
}

}  // namespace
