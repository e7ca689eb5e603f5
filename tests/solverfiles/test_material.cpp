/*
 * Checks the linked list of material records held by a MatPrpBlk: creating records with their
 * defaults, counting them, deleting the current one and freeing them together with the curves they
 * own. After each call the tests follow the block's head, tail and current pointers, which have to
 * stay consistent with each other. A test that needs a block builds its own, directly or through a
 * Model, so nothing carries over between tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "material.h"
#include "model.h"

TEST(MaterialRecords, CreateMaterialDefaultsAndNames) {
  MatPrpBlk *blk = gfCreateMatPrpBlk();
  MatPrp *one = CreateMaterial(blk, 1);
  MatPrp *two = CreateMaterial(blk, 2);
  ASSERT_NE(one, nullptr);
  // The name depends on the id: 1 is called "Hole", while 2 gets a name built from its number.
  EXPECT_STREQ(one->name, "Hole");
  EXPECT_STREQ(two->name, "mat-2");
  EXPECT_STREQ(one->description, "no description");
  EXPECT_EQ(one->K, 85000.0f);
  EXPECT_EQ(one->n, 0.21f);
  EXPECT_EQ(one->r, 1.4f);
  EXPECT_EQ(one->yield, 33000.0f);
  EXPECT_EQ(one->young, 3.0e7f);
  EXPECT_EQ(one->v2_6, 34.333038f);
  EXPECT_EQ(one->v3_5, 0.1f);
  EXPECT_EQ(one->density, 0.2834f);
  EXPECT_EQ(one->v3_7, 22.5f);
  EXPECT_EQ(one->poisson, 0.3f);
  EXPECT_EQ(one->thickness, 0.0f);
  one->r = 1.8f;  // the run driver overwrites r; the further r-values stay
  for (float r : one->r_extra) EXPECT_EQ(r, 1.4f);
  // A new record is appended and becomes current, so after ids 1 and 2 the head is still the first
  // while tail and current have moved on.
  EXPECT_EQ(blk->head, one);
  EXPECT_EQ(blk->tail, two);
  EXPECT_EQ(blk->current, two);
  FreeMaterialBlock(blk);
}

TEST(MaterialRecords, HoleMaterialAndCount) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  CreateMaterial(m->materials, 1);
  MatPrp *hole = CreateMatHole(m->materials);
  CreateMaterial(m->materials, 2);
  EXPECT_EQ(hole->id, 0);
  EXPECT_EQ(hole->K, 0.0f);
  EXPECT_EQ(hole->v3_5, 0.1f);
  EXPECT_EQ(hole->r_extra[0], 0.0f);
  EXPECT_STREQ(hole->name, "Hole");
  // Three records were made but the count is 2: the hole, with id 0, does not add to it.
  EXPECT_EQ(GetNumberOfMaterials(m), 2);
  EXPECT_EQ(GetNumberOfMaterials(nullptr), 0);
  DestroyModel(m);
}

TEST(MaterialRecords, DeleteCurrentRecord) {
  MatPrpBlk *blk = gfCreateMatPrpBlk();
  // An empty block has nothing current to delete, which is reported as 0; 1 means a record was
  // removed.
  EXPECT_EQ(gfDeleteMatPrp(blk), 0);
  CreateMaterial(blk, 1);
  EXPECT_EQ(gfDeleteMatPrp(blk), 1);
  // Removing the only record must clear all three pointers, or the next CreateMaterial would link
  // to freed memory.
  EXPECT_EQ(blk->head, nullptr);
  EXPECT_EQ(blk->tail, nullptr);
  EXPECT_EQ(blk->current, nullptr);

  MatPrp *a = CreateMaterial(blk, 1);
  MatPrp *b = CreateMaterial(blk, 2);
  MatPrp *c = CreateMaterial(blk, 3);
  blk->current = b;  // middle: predecessor takes over
  EXPECT_EQ(gfDeleteMatPrp(blk), 1);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(blk->current, a);
  blk->current = c;  // tail
  EXPECT_EQ(DestroyMaterial(blk), 1);
  EXPECT_EQ(blk->tail, a);
  EXPECT_EQ(blk->current, a);
  EXPECT_EQ(a->next, nullptr);
  MatPrp *d = CreateMaterial(blk, 4);
  blk->current = a;  // head of a longer block: the next record is head and current
  EXPECT_EQ(gfDeleteMatPrp(blk), 1);
  EXPECT_EQ(blk->head, d);
  EXPECT_EQ(blk->current, d);
  EXPECT_EQ(blk->tail, d);
  // DestroyMaterial accepts a null block and returns 0, whereas gfDeleteMatPrp stops the program
  // on one.
  EXPECT_EQ(DestroyMaterial(nullptr), 0);
  FreeMaterialBlock(blk);
}

TEST(MaterialRecords, DestroyFreesCurvesAndRecords) {
  MatPrpBlk *blk = gfCreateMatPrpBlk();
  CreateMaterial(blk, 1);
  MatPrp *m = CreateMaterial(blk, 2);
  // Fills several levels of ownership: two curves, a draw area inside one of them and its buffer.
  // No assertion sees whether they are released; a missed one shows only under a leak checker.
  m->flc = static_cast<XYCurve *>(std::calloc(1, sizeof(XYCurve)));
  m->ssc = static_cast<XYCurve *>(std::calloc(1, sizeof(XYCurve)));
  m->ssc->draw = static_cast<DrawArea *>(std::calloc(1, sizeof(DrawArea)));
  m->ssc->draw->buffer = std::malloc(16);
  blk->data = static_cast<MatEditData *>(std::calloc(1, sizeof(MatEditData)));
  EXPECT_EQ(DestroyMaterialBlocks(blk), 0);
  EXPECT_EQ(blk->data, nullptr);
  std::free(blk);  // the block record itself stays with its owner
  // For null these two helpers return 1, while DestroyMaterialBlocks returns 0.
  EXPECT_EQ(DeleteFLCSSC(nullptr), 1);
  EXPECT_EQ(DeleteDrawArea(nullptr), 1);
  EXPECT_EQ(DestroyMaterialBlocks(nullptr), 0);
}

// EXPECT_DEATH runs the call in a child process and matches its error output, so the test itself
// goes on after the stop.
TEST(MaterialRecordsDeathTest, AbsentBlockStops) {
  EXPECT_DEATH(gfCreateMatPrp(nullptr), "pmpb != NULL");
  EXPECT_DEATH(gfDeleteMatPrp(nullptr), "pmpb != NULL");
}
