/*
 * Runs line boundary conditions against small element grids and checks what each kind leaves on
 * the elements and on its own data record. A test adds a line, adds a condition that names the
 * line by id, hangs the record for its kind on the condition and then calls
 * UpdateBoundaryCondition. Where materials matter, the reset calls come first, since an update
 * builds on the values the elements already have. The remaining tests cover design-line refills
 * and the mean material thickness.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "PmxRecord.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "linebc_test_util.h"
#include "material.h"

namespace {

// A vertical line through the middle column of a 3 x 3 grid, running +y.
LineBoundaryCondition *MiddleLine(Model *m, int kind) {
  // At x = 1.5 the line halves elements 2, 5 and 8, with 1, 4, 7 wholly on its left and 3, 6, 9
  // wholly on its right. Each call adds another line with id 1, so a model can hold several.
  AddLine(m, 1, {{1.5f, 0.05f, 0}, {1.5f, 2.95f, 0}});
  return AddCondition(m, kind, 1);
}

// Maps each element id to its four inside flags, so comparisons do not depend on list order. A
// second cell for the same element would overwrite the first.
std::map<int, std::vector<int>> PadCells(const BCElementCell *list) {
  std::map<int, std::vector<int>> out;
  for (const BCElementCell *c : Cells(list)) out[c->elem] = std::vector<int>(c->inside, c->inside + 4);
  return out;
}

TEST(Regions, PadSidesFollowTheFlip) {
  PreparedModel pm(BuildGrid(3, 3), true);
  LineBoundaryCondition *bc = MiddleLine(pm.model, LBC_PRESSURE_PAD);
  bc->pressure_pad = QenNew<BCPressurePadData>();
  UpdateBoundaryCondition(bc, pm.model);
  // Points 0 and 3 of a crossed element lie at the lower x, points 1 and 2 at the higher x, so the
  // two half patterns are complements.
  const std::vector<int> all = {1, 1, 1, 1}, left = {1, 0, 0, 1}, right = {0, 1, 1, 0};
  // Flip 0: the left of the line (x < 1.5) is inside.
  std::map<int, std::vector<int>> want = {{1, all}, {4, all}, {7, all}, {2, left}, {5, left}, {8, left}};
  EXPECT_EQ(PadCells(bc->pressure_pad->elements), want);
  // The other side through a minimum part whose subtype flips.
  LineBoundaryCondition *mp = MiddleLine(pm.model, LBC_MINIMUM_PART);
  mp->line_id = 1;
  mp->minimum_part = QenNew<BCMinimumPartData>();
  mp->minimum_part->subtype = 1;
  // No reset runs before this update. Element 1 starts from 7 and must end at 1, so the update has
  // to write the flag of elements outside the region as well.
  pm.model->elements[0]->geom_flag = 7;
  UpdateBoundaryCondition(mp, pm.model);
  for (int id = 1; id <= 9; ++id) {
    bool inside = id % 3 == 0;  // the right column only: wholly inside
    EXPECT_EQ(pm.model->elements[id - 1]->geom_flag, inside ? 0 : 1) << id;
  }
  EXPECT_EQ(Cells(mp->minimum_part->segments).size(), Cells(mp->segments).size());
  EXPECT_NE(mp->minimum_part->segments, mp->segments);  // a copy
  // A flipped tailor blank takes the right column.
  LineBoundaryCondition *flipped = MiddleLine(pm.model, LBC_TAILOR_BLANK);
  flipped->tailor = QenNew<BCTailorBlankData>();
  flipped->tailor->side = 1;
  flipped->tailor->material = 0;
  ResetMaterials(pm.model);
  UpdateBoundaryCondition(flipped, pm.model);
  for (int id = 1; id <= 9; ++id) EXPECT_EQ(pm.model->elements[id - 1]->material, id % 3 == 0 ? 0 : 1) << id;
  // Flip 1 in a crossed element: the other points.
  Element *middle = pm.model->elements[4];
  BCElementCell *cells = nullptr;
  for (int flip : {0, 1}) {
    BCDestroyElementList(cells);
    cells = nullptr;
    BCElementListIntegrationPoints(pm.model, middle, &cells, 5, flip);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(std::vector<int>(cells->inside, cells->inside + 4), flip ? right : left);
  }
  BCDestroyElementList(cells);
}

TEST(Regions, TailorBlankChangesWhollyInsideElements) {
  PreparedModel pm(BuildGrid(3, 3), true);
  CreateMaterial(pm.model->materials, 5);
  LineBoundaryCondition *bc = MiddleLine(pm.model, LBC_TAILOR_BLANK);
  bc->tailor = QenNew<BCTailorBlankData>();
  bc->tailor->material = 5;
  ResetMaterials(pm.model);
  UpdateBoundaryCondition(bc, pm.model);
  for (int id = 1; id <= 9; ++id) EXPECT_EQ(pm.model->elements[id - 1]->material, id % 3 == 1 ? 5 : 1) << id;
  EXPECT_NE(bc->tailor->segments, nullptr);
  // A material the model lacks changes nothing and leaves the copy empty.
  bc->tailor->material = 6;
  // Without this reset elements 1, 4 and 7 would still carry 5 from the first update, since an
  // unknown material writes nothing over them.
  ResetMaterials(pm.model);
  UpdateBoundaryCondition(bc, pm.model);
  for (int id = 1; id <= 9; ++id) EXPECT_EQ(pm.model->elements[id - 1]->material, 1);
  EXPECT_EQ(bc->tailor->segments, nullptr);
}

TEST(Regions, LineCrossingNothing) {
  PreparedModel pm(BuildGrid(2, 2), true);
  AddLine(pm.model, 1, {{10, 10, 0}, {11, 12, 0}});
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_PRESSURE_PAD, 1);
  bc->pressure_pad = QenNew<BCPressurePadData>();
  UpdateBoundaryCondition(bc, pm.model);
  EXPECT_EQ(bc->pressure_pad->elements, nullptr);
  for (int id = 1; id <= 4; ++id) EXPECT_EQ(pm.model->elements[id - 1]->pad_segments, nullptr);
}

TEST(Regions, DomainFunctionOfTwoPieces) {
  Model *m = BuildGrid(1, 1);
  Element *el = m->elements[0];
  int none = 0;
  // With no pieces on the element the call reports that through the last argument. The later calls
  // share the variable, so the check for 0 also shows that it gets cleared.
  domain_function(el, 0, 0, 0, &none);
  EXPECT_EQ(none, 1);
  BCPadPiece *a = QenNew<BCPadPiece>();  // along +r at s = 0: left is +s
  a->r0 = -1;
  a->r1 = 1;
  el->pad_segments = a;
  EXPECT_NEAR(domain_function(el, 0, 0.2, 0.5, &none), 0.5, 1e-12);
  EXPECT_EQ(none, 0);
  EXPECT_NEAR(domain_function(el, 1, 0.2, 0.5, &none), -0.5, 1e-12);
  // A newer piece along +s at r = 0.5, starting on the left of the first: the
  // smaller distance counts.
  BCPadPiece *b = QenNew<BCPadPiece>();
  b->r0 = b->r1 = 0.5;
  b->s0 = 0.1;
  b->s1 = 1.0;
  b->prev = a;
  a->next = b;
  el->pad_segments = b;
  // At (0.2, 0.5) the first piece is 0.5 away and the second 0.3, with the point on the left of
  // both, giving +0.3. At r = 0.9 the point is 0.4 to the right of the second piece, giving -0.4.
  EXPECT_NEAR(domain_function(el, 0, 0.2, 0.5, &none), 0.3, 1e-12);
  EXPECT_NEAR(domain_function(el, 0, 0.9, 0.5, &none), -0.4, 1e-12);
  DestroyModel(m);  // frees the pieces
}

// Boundary nodes of the 2 x 2 patch: 1 (0,0), 2 (1,0), 3 (2,0), 6, 9, 8, 7, 4.
struct HolderCase {
  const char *name;
  std::vector<LinePoint> points;
  std::vector<std::pair<int, int>> edges;  // low, high of each entry in order
};

// Builds a fresh model per call and returns the chained edges in list order. Each pair is sorted
// low to high, so the direction in which an edge was walked does not matter, but the order of the
// edges still does.
std::vector<std::pair<int, int>> HolderEdges(const std::vector<LinePoint> &pts) {
  PreparedModel pm(BuildGrid(2, 2), true);
  AddLine(pm.model, 1, pts);
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_BLANKHOLDER, 1);
  bc->blankholder = QenNew<BCBlankholderData>();
  UpdateBoundaryCondition(bc, pm.model);
  std::vector<std::pair<int, int>> out;
  for (const BCEdgeEntry *e : Cells(bc->blankholder->edges)) {
    out.push_back({std::min(e->low, e->high), std::max(e->low, e->high)});
    EXPECT_EQ(e->mid, -1);
    EXPECT_GE(e->elem, 1);
  }
  return out;
}

TEST(Regions, BlankholderChains) {
  const std::vector<std::pair<int, int>> bottom = {{1, 2}, {2, 3}};
  const std::vector<std::pair<int, int>> around = {{1, 4}, {4, 7}, {7, 8}, {8, 9}, {6, 9}, {3, 6}};
  // The end points pick the nearest boundary nodes, here 1 and 3, and the points between vote for
  // one of the two ways around. In the last case (1, 0) sits at node 2 on the bottom chain and (1,
  // 2) at node 8 on the other, one vote each.
  const std::vector<HolderCase> cases = {
      {"one point", {{0.1f, 0.1f, 0}}, {}},
      {"two points: midpoint at node 2", {{0, 0.1f, 0}, {2, 0.1f, 0}}, bottom},
      {"inner point at node 7", {{0, 0.1f, 0}, {0, 2, 0}, {2, 0.1f, 0}}, around},
      {"equal votes: the forward chain", {{0, 0.1f, 0}, {1, 0, 0}, {1, 2, 0}, {2, 0.1f, 0}}, bottom},
  };
  for (const HolderCase &c : cases) EXPECT_EQ(HolderEdges(c.points), c.edges) << c.name;
  // Both ends at node 1: the whole loop; both chains then hold every node, so
  // the forward one wins the vote.
  std::vector<std::pair<int, int>> whole = HolderEdges({{0.1f, 0, 0}, {0, 2, 0}, {0, 0.1f, 0}});
  // Eight boundary nodes give eight edges. The walk leaves node 1 towards node 2 and comes back
  // from node 4, whose edge reads {1, 4} after sorting.
  EXPECT_EQ(whole.size(), 8u);
  EXPECT_EQ(whole.front(), (std::pair<int, int>{1, 2}));
  EXPECT_EQ(whole.back(), (std::pair<int, int>{1, 4}));
}

TEST(Updates, WriterSequenceOverAnEmptyList) {
  PreparedModel pm(BuildGrid(2, 2), true);
  Model *m = pm.model;
  // Values the resets must replace. No condition is added, so the results below come from the
  // resets alone.
  for (int id = 1; id <= 4; ++id) {
    m->elements[id - 1]->material = 3;
    m->elements[id - 1]->ip_material[4] = 3;
    m->elements[id - 1]->geom_flag = 0;
  }
  *KMILineValue(m->control, 27) = 5;
  *KMILineValue(m->control, 29) = 6;
  ResetMaterials(m);
  ResetGeometry(m);
  for (LineBoundaryCondition *bc = m->line_bcs; bc; bc = bc->next) UpdateBoundaryCondition(bc, m);
  for (int id = 1; id <= 4; ++id) {
    EXPECT_EQ(m->elements[id - 1]->material, 1);
    EXPECT_EQ(m->elements[id - 1]->ip_material[4], 1);
    EXPECT_EQ(m->elements[id - 1]->geom_flag, 1);
  }
  EXPECT_EQ(*KMILineValue(m->control, 27), 0);
  EXPECT_EQ(*KMILineValue(m->control, 29), 0);
}

TEST(Updates, WriterSequenceInListOrder) {
  PreparedModel pm(BuildGrid(3, 3), true);
  Model *m = pm.model;
  CreateMaterial(m->materials, 5);
  CreateMaterial(m->materials, 6);
  // Both conditions cover the same left column, so the outcome depends on the order in which the
  // loop applies them: 5 is written first and then replaced by 6.
  for (int mat : {5, 6}) {
    LineBoundaryCondition *bc = MiddleLine(m, LBC_TAILOR_BLANK2);
    bc->tailor = QenNew<BCTailorBlankData>();
    bc->tailor->material = mat;
  }
  ResetMaterials(m);
  ResetGeometry(m);
  for (LineBoundaryCondition *bc = m->line_bcs; bc; bc = bc->next) UpdateBoundaryCondition(bc, m);
  EXPECT_EQ(m->elements[0]->material, 6);  // the later condition wins
  EXPECT_EQ(m->elements[1]->material, 1);
  EXPECT_EQ(m->line_state->last->type, LBC_TAILOR_BLANK2);  // the last line of id 1
}

TEST(DesignLines, RefillsWithoutConditions) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  m->pmx = CreatePmxRecord();
  // The two refills answer differently when there is nothing to trace, -1 for saved lines and 1
  // for edited ones. A null model gets the same answers.
  EXPECT_EQ(GetInputLinesFromSavedBCDesignLines(m), -1);
  EXPECT_EQ(GetInputLinesFromEditBCDesignLines(m), 1);
  EXPECT_EQ(GetInputLinesFromSavedBCDesignLines(nullptr), -1);
  EXPECT_EQ(GetInputLinesFromEditBCDesignLines(nullptr), 1);
  DestroyModel(m);
}

TEST(DesignLines, MapOnBinderNeedsLoadedResults) {
  Model *m = BuildGrid(2, 2);
  BCCapmxData block = {};
  EXPECT_EQ(MapClassAOnBinder(&block, m), 1);  // no die-face record
  m->pmx = CreatePmxRecord();
  EXPECT_EQ(MapClassAOnBinder(&block, m), 0);
  EXPECT_EQ(MapClassAOnBinder(nullptr, m), 1);
  DestroyModel(m);
}

TEST(DesignLines, DesignLineMarksTheRecord) {
  PreparedModel pm(BuildGrid(2, 2), true);
  AddLine(pm.model, 1, {{0.2f, 0.5f, 0}, {1.8f, 0.5f, 0}});
  LineBoundaryCondition *bc = AddCondition(pm.model, LBC_DESIGN_LINE, 1);
  bc->capmx = QenNew<BCCapmxData>();
  bc->capmx->kind = 2;
  UpdateBoundaryCondition(bc, pm.model);
  ASSERT_NE(pm.model->pmx, nullptr);
  EXPECT_EQ(pm.model->pmx->recompute, 1);
  // The saved refill traces the line into the kind-2 input outline.
  EXPECT_EQ(GetInputLinesFromSavedBCDesignLines(pm.model), 0);
  ASSERT_NE(bc->capmx->line, nullptr);
  EXPECT_EQ(bc->capmx->line->count, 3);  // entry, one midpoint, exit
  EXPECT_NEAR(bc->capmx->line->first->pos[0], 0.2f, 1e-5);
  EXPECT_NEAR(bc->capmx->line->last->pos[0], 1.8f, 1e-5);
  const Outline *input = pm.model->pmx->lists[PMX_KIND2_INPUT];
  ASSERT_NE(input->points, nullptr);
  EXPECT_NEAR(input->points->pos[0], 0.2f, 1e-5);
}

}  // namespace

TEST(MaterialMeans, ThicknessOverTheMaterialsThatHaveOne) {
  struct Case {
    std::vector<float> thickness;
    double mean;
  } cases[] = {{{}, 0.0}, {{0.0f}, 0.0}, {{0.0f, -1.0f}, 0.0}, {{0.8f, 0.0f, 1.2f}, 1.0}, {{0.5f}, 0.5}, {{std::nanf(""), 0.6f}, 0.6}};
  for (const Case &c : cases) {
    Model *m = CreateModel(nullptr, 0, 0, 0);
    // Each material gets the same id 2, yet each counts. For 0.8, 0 and 1.2 the mean is 2.0 / 2 =
    // 1.0, as zero, negative and not-a-number entries are left out of both sum and count. With
    // none left the result is 0.
    for (float t : c.thickness) CreateMaterial(m->materials, 2)->thickness = t;
    EXPECT_NEAR(FindThickness(m), c.mean, 1e-7) << c.thickness.size();
    DestroyModel(m);
  }
  EXPECT_EQ(FindThickness(nullptr), 0.0);
}
