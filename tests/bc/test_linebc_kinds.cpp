/*
 * Runs line boundary conditions from drawn points to the mesh data derived from them. A typical
 * test prepares a grid, adds a line, adds a condition that names the line by id, attaches the data
 * block its kind needs and calls UpdateBoundaryCondition. The update looks up the line and fills
 * the lists of segments or nodes, so blocks and flags must be set before it. Other tests call the
 * helpers directly: node choice, edge angles, free edge loops, opening of a condition set and its
 * destruction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"
#include "linebc_test_util.h"
#include "mmodel.h"
#include "outline.h"
#include "linebc_internal.h"
#include "trace.h"

namespace {

const double kPi = 3.14159265358979323846;

TEST(LineKinds, FeatureLineClosingInItsFirstElement) {
  PreparedModel pm(BuildGrid(2, 2), true);
  AddLine(pm.model, 1, {{0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {1.5f, 1.5f, 0}, {0.5f, 1.5f, 0}}, true);
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_FEATURE_LINE, 1);
  UpdateBoundaryCondition(bc, pm.model);
  auto segs = Cells(bc->segments);
  // The path runs through elements 1, 2, 4 and 3 and ends in element 1 again. The first and the
  // closing piece share one cell, so there are 4 segments and not 5.
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(segs[0]->elem, 1);
  EXPECT_EQ(segs[1]->elem, 2);
  EXPECT_EQ(segs[3]->elem, 3);
  // Entry from the closing piece (top side of element 1), exit from the first.
  EXPECT_NEAR(segs[0]->entry_r, 0.0, 1e-5);
  EXPECT_NEAR(segs[0]->entry_s, 1.0, 1e-5);
  EXPECT_NEAR(segs[0]->exit_r, 1.0, 1e-5);
  EXPECT_NEAR(segs[0]->exit_s, 0.0, 1e-5);
  EXPECT_EQ(bc->line->type, LBC_FEATURE_LINE);
  // Updates can be repeated; a line id naming no line empties the list.
  UpdateBoundaryCondition(bc, pm.model);
  EXPECT_EQ(Cells(bc->segments).size(), 4u);
  bc->line_id = 9;
  UpdateBoundaryCondition(bc, pm.model);
  EXPECT_EQ(bc->segments, nullptr);
  EXPECT_EQ(bc->line, nullptr);
}

// Line ids need not be unique. The two lines lie in different elements, so the segment's element
// confirms which one was traced.
TEST(LineKinds, SameIdTakesTheLastLine) {
  PreparedModel pm(BuildGrid(2, 2), true);
  AddLine(pm.model, 1, {{0.2f, 0.5f, 0}, {0.8f, 0.5f, 0}});
  BCLine *second = AddLine(pm.model, 1, {{1.2f, 0.5f, 0}, {1.8f, 0.5f, 0}});
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_FEATURE_LINE2, 1);
  UpdateBoundaryCondition(bc, pm.model);
  EXPECT_EQ(bc->line, second);
  ASSERT_EQ(Cells(bc->segments).size(), 1u);
  EXPECT_EQ(bc->segments->elem, 2);
}

// Nodes 1 to 8 run around the rim, alternating corner and mid-side, and node 9 is the centre. This
// is a local order different from that of separate corners followed by mid-sides.
Model *NineNodeElement() {
  return BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {1, 1, 0}},
                    {{ELEM_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
}

Model *SixNodeElement() {
  return BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 0}},
                    {{ELEM_TRIA6, {1, 2, 3, 4, 5, 6}}});
}

// Takes the whole route through the line and the update. The lockbead block is attached first
// because the update stores the node list in it.
std::vector<int> LockbeadNodes(Model *model, const std::vector<LinePoint> &pts) {
  PreparedModel pm(model, true);
  AddLine(pm.model, 1, pts);
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_LOCKBEAD, 1);
  bc->lockbead = QenNew<BCLockbeadData>();
  UpdateBoundaryCondition(bc, pm.model);
  return NodesOf(bc->lockbead->nodes);
}

// One piece across the element between the natural points.
std::vector<int> PieceNodes(Model *m, double r0, double s0, double r1, double s1) {
  // Setting the natural coordinates directly skips the tracing, so the nodes chosen depend on
  // these two points alone. The numbers are copied out before the cells and the model are freed.
  TraceElement piece = {};
  piece.elem = 1;
  piece.element = m->elements[0];
  piece.entry_rs[0] = r0;
  piece.entry_rs[1] = s0;
  piece.exit_rs[0] = r1;
  piece.exit_rs[1] = s1;
  BCNodeCell *cells = BCNodesFromPieces(m, &piece);
  std::vector<int> nodes = NodesOf(cells);
  BCDestroyNodeList(cells);
  DestroyModel(m);
  return nodes;
}

TEST(LineKinds, LockbeadNodesAcrossElements) {
  // 9 nodes, corner 0 to corner 4: local nodes 0, 8 (centre), 4.
  EXPECT_EQ(PieceNodes(NineNodeElement(), -0.95, -0.9, 0.95, 0.9), (std::vector<int>{1, 9, 5}));
  // 6 nodes, corner 0 to corner 2: the mid-side node between them.
  EXPECT_EQ(PieceNodes(SixNodeElement(), 0.02, 0.1, 0.85, 0.1), (std::vector<int>{1, 2, 3}));
  // 4 nodes: only the two nearest corners, through the whole update.
  EXPECT_EQ(LockbeadNodes(BuildGrid(1, 1), {{0.1f, 0.2f, 0}, {0.8f, 0.9f, 0}}), (std::vector<int>{1, 4}));  // (0, 0), (1, 1)
  // Along two quadrilaterals the shared corner is not repeated.
  EXPECT_EQ(LockbeadNodes(BuildGrid(2, 1), {{0.1f, 0.1f, 0}, {1.9f, 0.2f, 0}}), (std::vector<int>{1, 2, 3}));
}

// The result is a zero-based local index: (0.9, 0.8) is nearest to corner (1, 1), index 2, and the
// centre of 9 nodes is index 8. An unsupported node count also gives 0, so callers cannot tell it
// from the first node.
TEST(LineKinds, CloseNodeIndex) {
  EXPECT_EQ(CloseNodeElementNaturalCoords(4, 0.9, 0.8), 2);
  EXPECT_EQ(CloseNodeElementNaturalCoords(9, 0.1, -0.1), 8);
  EXPECT_EQ(CloseNodeElementNaturalCoords(4, 0.0, 0.0), 0);  // equals: the first
  EXPECT_EQ(CloseNodeElementNaturalCoords(8, 0.9, 0.9), 0);  // unknown count
}

struct OrderCase {
  std::vector<int> values;
  std::vector<int> nodes;
};

// A value of -1 marks a gap and adds nothing. A node is dropped if it is among the last three
// steps, and a dropped value still counts as a step. In 4, 5, 9, 9, 4 the window before the final
// 4 is therefore 5, 9, 9, and the 4 is accepted; in 4, 5, 6, 4 it is still inside.
TEST(LineKinds, SymmetryNodeOrderRule) {
  const std::vector<OrderCase> cases = {
      {{1, -1, 2, 2, -1, 3}, {1, 2, 3}},
      {{1, -1, 2, 3, -1, 2}, {1, 2, 3}},              // the list's end when 3 came up
      {{1, 2, 3, 4, 5, 1}, {1, 2, 3, 4, 5, 1}},       // three values back is allowed
      {{5, 6, 5, 6, 7}, {5, 6, 7}},
      {{4, 5, 6, 4}, {4, 5, 6}},                     // the last three nodes
      {{4, 5, 9, 9, 4}, {4, 5, 9, 4}},               // the skipped 9 still shifts the window
      {{-1, -1}, {}},
  };
  for (const OrderCase &c : cases) EXPECT_EQ(BCSymmetryNodeOrder(c.values), c.nodes);
}

TEST(LineKinds, SymmetryAlongTheBottomEdge) {
  PreparedModel pm(BuildGrid(2, 2), true);
  // The line runs 0.1 above the edge, so its points are not on nodes; the update has to bring them
  // to nodes 1, 2 and 3. The symmetry query afterwards reads the list that the update filled.
  AddLine(pm.model, 1, {{0.1f, 0.1f, 0}, {1.9f, 0.1f, 0}});
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_DISPLACEMENT, 1);
  bc->displacement = QenNew<BCDisplacementData>();
  bc->direction = QenNew<BCDirectionData>();
  bc->displacement->symmetry = 1;
  UpdateBoundaryCondition(bc, pm.model);
  EXPECT_EQ(NodesOf(bc->displacement->nodes), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(IsSymmetryInBoudaryCondition(pm.model), 1);
}

// Attaches both blocks and selects point mode, in which nodes come from the line's own points.
// Callers set the remaining options and then run the update themselves.
LineBoundaryCondition *PointModeDisplacement(Model *m, const std::vector<LinePoint> &pts) {
  AddLine(m, 1, pts);
  LineBoundaryCondition *bc = AddCondition(m, LBC_DISPLACEMENT, 1);
  bc->displacement = QenNew<BCDisplacementData>();
  bc->direction = QenNew<BCDirectionData>();
  bc->displacement->point_mode = 1;
  return bc;
}

TEST(LineKinds, FixedVectorDisplacement) {
  PreparedModel pm(BuildGrid(2, 2), true);
  // The points at (1.9, 0.2) and (2.0, 0.0) both lead to node 3, which is kept once.
  LineBoundaryCondition *bc =
      PointModeDisplacement(pm.model, {{0.1f, 0.1f, 0}, {0.6f, 0.1f, 0, true}, {1.9f, 0.2f, 0}, {2.0f, 0.0f, 0}});
  for (int k = 0; k < 3; ++k) bc->displacement->restraint[k] = 1;
  UpdateBoundaryCondition(bc, pm.model);
  auto cells = Cells(bc->displacement->nodes);
  ASSERT_EQ(cells.size(), 2u);  // the automatic point and the repeat drop out
  EXPECT_EQ(cells[1]->node, 3);
  for (const BCNodeCell *c : cells)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c->vec[k], 0.25f);
  // The second update must rebuild the vectors from the current settings: a direction without
  // restraint gives 0, and the changed value replaces the default.
  bc->displacement->restraint[1] = 0;
  bc->displacement->values[2].value = -2.0;
  UpdateBoundaryCondition(bc, pm.model);
  EXPECT_EQ(bc->displacement->nodes->vec[1], 0.0f);
  EXPECT_EQ(bc->displacement->nodes->vec[2], -2.0f);
}

TEST(LineKinds, EdgeNormalDisplacement) {
  PreparedModel pm(BuildGrid(2, 2), true);
  LineBoundaryCondition *bc = PointModeDisplacement(pm.model, {{0, 0, 0}, {1.0f, 1.0f, 0}, {1.0f, 0.05f, 0}});
  bc->displacement->edge_normal_mode = 1;
  bc->direction->normal_magnitude.value = 2.0;
  UpdateBoundaryCondition(bc, pm.model);
  // The test leaves the restraints unset, so the update itself must switch on x and y in edge
  // normal mode.
  EXPECT_EQ(bc->displacement->restraint[0], 1);
  EXPECT_EQ(bc->displacement->restraint[1], 1);
  auto cells = Cells(bc->displacement->nodes);
  ASSERT_EQ(cells.size(), 2u);  // the centre node has no free edge
  EXPECT_EQ(cells[0]->node, 1);
  // At the corner two free edges meet, and the direction is midway between their outward normals.
  // A length of 2 split evenly gives 2 / sqrt(2), about 1.414, on each axis. Node 2 lies on the
  // straight bottom edge and takes the full -2 in y.
  const float d = static_cast<float>(2.0 / std::sqrt(2.0));
  EXPECT_NEAR(cells[0]->vec[0], -d, 1e-5);  // outward at the corner
  EXPECT_NEAR(cells[0]->vec[1], -d, 1e-5);
  EXPECT_EQ(cells[1]->node, 2);
  EXPECT_NEAR(cells[1]->vec[0], 0.0, 1e-5);
  EXPECT_NEAR(cells[1]->vec[1], -2.0, 1e-5);
}

TEST(LineKinds, DirectedDisplacementAngle) {
  PreparedModel pm(BuildGrid(2, 2), true);
  AddLine(pm.model, 1, {{0, 0, 0}, {2, 0, 0}});
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_DIRECTED_DISPLACEMENT, 1);
  bc->displacement = QenNew<BCDisplacementData>();
  bc->direction = QenNew<BCDirectionData>();
  bc->displacement->point_mode = 1;
  // The line runs along x, so a right angle turns the displacement to plus y. Its nodes go into
  // the direction block, and the list in the displacement block stays empty.
  bc->direction->angle.value = kPi / 2;
  UpdateBoundaryCondition(bc, pm.model);
  EXPECT_EQ(bc->displacement->nodes, nullptr);
  auto cells = Cells(bc->direction->nodes);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_NEAR(cells[0]->vec[0], 0.0, 1e-7);
  EXPECT_NEAR(cells[0]->vec[1], 0.25, 1e-7);
}

TEST(EdgeGeometry, VectorAngles) {
  EXPECT_LT(std::fabs(CompVectorAngles(0.0, kPi)), kPi / 2);
  EXPECT_NEAR(CompVectorAngles(0.3, 0.1), 0.2, 1e-12);
  EXPECT_NEAR(std::fabs(CompVectorAngles(0.0, 3 * kPi + 0.1)), 0.1, 1e-6);
  EXPECT_TRUE(std::isnan(CompVectorAngles(NAN, 0.0)));
  EXPECT_LE(std::fabs(CompVectorAngles(1e30, 0.0)), 3.15);  // returns at all
}

TEST(EdgeGeometry, InteriorPointWithEveryNodeExcluded) {
  Model *m = BuildModel({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{ELEM_TRIA3, {1, 2, 3}}});
  double p[3] = {9, 9, 9};
  // All three nodes are excluded, so the point falls back to the centroid, (0 + 3 + 0) / 3 = 1.
  // With node 3 left over, the next call gives that node's own position. The starting value of 9
  // shows that the output was written.
  BCCalcInteriorPoint(m, m->elements[0], 0, p, 1, 2, 3);
  EXPECT_DOUBLE_EQ(p[0], 1.0);
  EXPECT_DOUBLE_EQ(p[1], 1.0);
  BCCalcInteriorPoint(m, m->elements[0], 0, p, 1, 2, 0);
  EXPECT_DOUBLE_EQ(p[1], 3.0);
  DestroyModel(m);
}

// Six quadrilaterals closing a unit cube: no free edge.
Model *Cube() {
  std::vector<std::array<float, 3>> xyz;
  // The three lowest bits of k are x, y and z, so node k + 1 is a cube corner: k = 5 gives node 6
  // at (1, 0, 1).
  for (int k = 0; k < 8; ++k) xyz.push_back({float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1)});
  return BuildModel(xyz, {{ELEM_QUAD4, {1, 3, 4, 2}},
                          {ELEM_QUAD4, {5, 6, 8, 7}},
                          {ELEM_QUAD4, {1, 2, 6, 5}},
                          {ELEM_QUAD4, {3, 7, 8, 4}},
                          {ELEM_QUAD4, {1, 5, 7, 3}},
                          {ELEM_QUAD4, {2, 4, 8, 6}}});
}

int LoopLength(const BCEdgeLoop *l) { return static_cast<int>(Cells(l->first).size()); }

TEST(EdgeGeometry, FreeEdgeLoops) {
  Model *plate = PlateWithHole(false, 0);
  BCEdgeLoop *loops = BCGenerateAllEdgeLists(plate);
  ASSERT_NE(loops, nullptr);
  ASSERT_NE(loops->next, nullptr);
  EXPECT_EQ(loops->next->next, nullptr);
  // The second loop points back to the head of the list. This is what lets the destroy call below
  // start from any loop.
  EXPECT_EQ(loops->next->first_loop, loops);
  // The hole contributes 8 edges and the outer rim the other 16. The order of the two loops is
  // left open, hence the sum and the minimum.
  EXPECT_EQ(LoopLength(loops) + LoopLength(loops->next), 24);
  EXPECT_EQ(std::min(LoopLength(loops), LoopLength(loops->next)), 8);
  // Each loop is a chain: consecutive edges share a node.
  for (const BCEdgeLoop *l = loops; l; l = l->next) {
    auto cells = Cells(l->first);
    for (std::size_t i = 1; i < cells.size(); ++i) {
      const Edge *a = cells[i - 1]->edge, *b = cells[i]->edge;
      // An edge stores its ends as low and high, not in walking order, so a shared node can appear
      // in any of four pairings.
      EXPECT_TRUE(a->low == b->low || a->low == b->high || a->high == b->low || a->high == b->high);
    }
  }
  BCDestroyAllEdgeLists(loops->next);  // any loop of the result
  DestroyModel(plate);
  Model *cube = Cube();
  EXPECT_EQ(BCGenerateAllEdgeLists(cube), nullptr);
  DestroyModel(cube);
  BCDestroyAllEdgeLists(nullptr);
}

TEST(LineConditionSet, OpenMakesOneConditionAndLine) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  EXPECT_EQ(BCIgesOpen(m), 0);
  EXPECT_EQ(GetModelState(m, STATE_BC_OPENED), 1);
  ASSERT_NE(m->line_bcs, nullptr);
  EXPECT_EQ(m->line_bcs->kind, LBC_FEATURE_LINE);
  EXPECT_EQ(m->line_bcs->active, 1);
  EXPECT_EQ(m->line_bcs->line_id, 1);
  ASSERT_NE(m->line_state, nullptr);
  EXPECT_EQ(m->line_state->display, 1);
  EXPECT_EQ(m->line_state->count, 1);
  EXPECT_EQ(m->line_bcs->line, m->line_state->first);
  EXPECT_EQ(m->line_state->first->display, 3);
  LineBoundaryCondition *first = m->line_bcs;
  SetModelState(m, STATE_BC_OPENED, 0);
  EXPECT_EQ(BCIgesOpen(m), 0);
  EXPECT_EQ(m->line_bcs, first);  // only the bits
  EXPECT_EQ(GetModelState(m, STATE_BC_OPENED), 1);
  EXPECT_EQ(BCIgesOpen(nullptr), 1);
  DestroyModel(m);
  Model *with_set = CreateModel(nullptr, 0, 0, 0);
  // A line set already exists but is empty. Opening still makes a condition, yet adds no line, so
  // the id stays 0 and the pointer null.
  with_set->line_state = CreateBCLineState();
  BCIgesOpen(with_set);
  EXPECT_EQ(with_set->line_bcs->line_id, 0);
  EXPECT_EQ(with_set->line_bcs->line, nullptr);
  DestroyModel(with_set);
}

TEST(LineConditionSet, OutlineIntoDesignLine) {
  Outline *square = UnitSquareOutline();
  PreparedModel part(BuildGrid(2, 2));
  BCConvertOutlineToBC(part.model, square, 3);  // no window: nothing
  EXPECT_EQ(part.model->line_bcs, nullptr);
  PreparedModel binder(BuildGrid(2, 2), true);
  BCLine *line = AddLine(binder.model, 4, {});
  LineBoundaryCondition *design = AddCondition(binder.model, LBC_DESIGN_LINE, 0);
  design->capmx = QenNew<BCCapmxData>();
  // This kind equals the 3 passed to the conversion. The condition starts with line id 0 and must
  // take over the id of its line, 4.
  design->capmx->kind = 3;
  design->line = line;
  BCConvertOutlineToBC(binder.model, square, 3);
  EXPECT_EQ(design->line_id, 4);
  // A chain of n segments needs n + 1 points, so the closing point repeats the first.
  EXPECT_EQ(line->count, SegmentCount(square) + 1);
  DeleteOutLineList(square);
}

// The answers differ by state: -1 for a null model or one without conditions, 0 when the symmetry
// condition has fewer than two nodes, and 1 from two nodes on.
TEST(LineConditionSet, SymmetryQuery) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  EXPECT_EQ(IsSymmetryInBoudaryCondition(m), -1);
  EXPECT_EQ(IsSymmetryInBoudaryCondition(nullptr), -1);
  LineBoundaryCondition *bc = AddCondition(m, LBC_DISPLACEMENT, 0);
  bc->displacement = QenNew<BCDisplacementData>();
  bc->displacement->symmetry = 1;
  bc->displacement->nodes = QenNew<BCNodeCell>();
  EXPECT_EQ(IsSymmetryInBoudaryCondition(m), 0);  // one node
  BCNodeCell *second = QenNew<BCNodeCell>();
  second->prev = bc->displacement->nodes;
  bc->displacement->nodes->next = second;
  EXPECT_EQ(IsSymmetryInBoudaryCondition(m), 1);
  DestroyModel(m);
}

// Every kind with every block and list filled; the destroyers free all of it.
TEST(LineConditionSet, AllKindsWithFullBlocksAreFreed) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  // Each condition gets the blocks of all kinds, not just its own. Freeing must therefore go by
  // which pointers are set rather than by the kind, or blocks would be left over.
  for (int kind = 0; kind <= 13; ++kind) {
    LineBoundaryCondition *bc = AddCondition(m, kind, 0);
    bc->trace = QenNew<BCTraceSettings>();
    bc->segments = QenNew<LineSegment>();
    bc->drawbead = QenNew<BCDrawbeadData>();
    bc->drawbead->segments = QenNew<LineSegment>();
    bc->lockbead = QenNew<BCLockbeadData>();
    bc->lockbead->nodes = QenNew<BCNodeCell>();
    bc->bendline = QenNew<BCBendlineData>();
    bc->bendline->segments = QenNew<LineSegment>();
    bc->blankholder = QenNew<BCBlankholderData>();
    bc->blankholder->edges = QenNew<BCEdgeEntry>();
    bc->displacement = QenNew<BCDisplacementData>();
    bc->displacement->nodes = QenNew<BCNodeCell>();
    bc->tailor = QenNew<BCTailorBlankData>();
    bc->tailor->segments = QenNew<LineSegment>();
    bc->minimum_part = QenNew<BCMinimumPartData>();
    bc->minimum_part->segments = QenNew<LineSegment>();
    bc->udb = QenNew<BCUDBData>();
    bc->udb->segments = QenNew<LineSegment>();
    bc->direction = QenNew<BCDirectionData>();
    bc->direction->nodes = QenNew<BCNodeCell>();
    bc->pressure_pad = QenNew<BCPressurePadData>();
    bc->pressure_pad->elements = QenNew<BCElementCell>();
    bc->capmx = QenNew<BCCapmxData>();
    bc->capmx->segments = QenNew<LineSegment>();
    // The line is handed over with the block and is not freed here, so the destroyer has to
    // release it too.
    bc->capmx->line = MakeLine({{0, 0, 0}, {1, 0, 0}});
  }
  // The head now points at the second condition. Destruction has to walk back to the first one, or
  // that one would leak.
  m->line_bcs = m->line_bcs->next;  // any condition of the list
  EXPECT_EQ(BCDestroyAllBoundaryConditions(m), 0);
  EXPECT_EQ(m->line_bcs, nullptr);
  DestroyModel(m);  // LeakSanitizer checks the rest
}

}  // namespace
