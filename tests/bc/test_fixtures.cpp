/*
 * Checks the grid builders and run helpers that other tests rely on: node and element numbering,
 * boundary marks, tilt and the grouping of part and binder.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "meshstatus.h"
#include "mmodel.h"
#include "model.h"

TEST(BcFixtures, PreparedGridMarksItsOuterBoundary) {
  PreparedModel pm(BuildGrid(2, 2), true);
  Model *m = pm.model;
  ASSERT_NE(m->mesh_status, nullptr);
  EXPECT_EQ(m->mesh_status->model, m);
  EXPECT_EQ(m->kind, 3);
  EXPECT_NE(m->window, nullptr);
  int outer = 0;
  // A 2 by 2 grid has 12 edges; the 4 inner ones must not carry the outer loop mark, which leaves
  // 8.
  for (int i = 0; i < m->num_edges; ++i) outer += m->edges[i]->loop == 2;
  EXPECT_EQ(outer, 8);
}

TEST(BcFixtures, TiltedTriangleGrid) {
  GridShape shape;
  shape.z = -5.0f;
  shape.tilt_x = 0.5f;
  shape.x0 = 2.0f;
  shape.triangles = true;
  Model *m = BuildGrid(2, 1, 1.0f, shape);
  ASSERT_EQ(m->num_elems, 4);
  EXPECT_EQ(m->elements[0]->kind, ELEM_TRIA3);
  EXPECT_FLOAT_EQ(m->nodes[2]->coord[0][0], 4.0f);
  // The tilt multiplies the absolute x, not the distance from x0: -5 + 0.5 * 4 = -3.
  EXPECT_FLOAT_EQ(m->nodes[2]->coord[0][2], -3.0f);
  for (int i = 0; i < m->num_elems; ++i) EXPECT_GT(m->elements[i]->normal[2], 0.0f);
  DestroyModel(m);
}

TEST(BcFixtures, PartAndBinderGroupedAsInARun) {
  Model *part = PrepareForRun(BuildGrid(2, 2));
  GridShape low;
  low.z = -5.0f;
  Model *binder = PrepareForRun(BuildGrid(10, 8, 1.0f, low));
  GroupForRun(part, binder);
  ASSERT_NE(part->mmodel, nullptr);
  EXPECT_EQ(binder->mmodel, part->mmodel);
  EXPECT_EQ(part->mmodel->count, 2);
  DestroyPrepared(binder);
  DestroyPrepared(part);
}
