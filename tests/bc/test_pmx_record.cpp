/*
 * Follows a PmxRecord from its defaults through resets and queries to its release, alone or
 * together with the model that holds it. The later tests cover what depends on a model's
 * surroundings: messages that need a window, and finding the part and binder through the container
 * the models share. Null arguments are checked throughout, because the return codes for them
 * differ between functions.
 */
#include <gtest/gtest.h>

#include "PmxRecord.h"
#include "fixtures.h"
#include "mmodel.h"
#include "model.h"
#include "outline.h"

TEST(PmxRecord, NewRecord) {
  PmxRecord *rc = CreatePmxRecord();
  ASSERT_NE(rc, nullptr);
  // A new record has an empty outline in each list slot, not a null pointer.
  for (const Outline *list : rc->lists) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->points, nullptr);
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(list->kind, 1);
    EXPECT_EQ(list->radius, 0.0f);
  }
  // In a 4 by 4 matrix stored flat, the indexes divisible by 5 (0, 5, 10, 15) are the diagonal.
  for (const double *m : {rc->part_matrix_pos, rc->part_matrix_depth, rc->binder_matrix_pos, rc->binder_matrix_depth})
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0);
  EXPECT_EQ(rc->dp.positioning, 1);
  EXPECT_EQ(rc->dp.max_raise, 0.0f);
  EXPECT_EQ(rc->recompute, 1);
  EXPECT_EQ(rc->from_saved, 1);
  EXPECT_EQ(rc->depth_valid, 0);
  EXPECT_EQ(rc->params_processed, 0);
  EXPECT_EQ(GetSymmetryFlagFromPmxRc(rc), 0);
  EXPECT_EQ(DeletePmxRc(rc), 0);
  EXPECT_EQ(DeletePmxRc(nullptr), 0);
}

TEST(PmxRecord, ResetsAndQueries) {
  PmxRecord *rc = CreatePmxRecord();
  double force = 12.0;
  rc->punch_force = &force;  // never freed by the record
  rc->symm_kind = 3;
  rc->symm_start = 4;
  rc->symm_end = 9;
  rc->symm_centre[1] = 2.0f;
  rc->edit_marks[7] = 1;
  EXPECT_EQ(GetStartSymmNodeFromPmxRc(rc), 4);
  EXPECT_EQ(GetLastSymmNodeFromPmxRc(rc), 9);
  EXPECT_EQ(ResetSymmetryInforToInitial(rc), 0);
  EXPECT_EQ(rc->symm_kind + rc->symm_start + rc->symm_end, 0);
  EXPECT_EQ(rc->symm_centre[1], 0.0f);
  EXPECT_EQ(InitializeDieGui(rc->edit_marks), 0);
  EXPECT_EQ(rc->edit_marks[7], 0);
  rc->dp.radius1 = 5.0f;
  rc->dp.vell_node = 8;
  rc->dp.positioning = 3;
  // The reset does not clear the whole structure: word19 keeps its 77, and positioning goes back
  // to 1, not 0.
  rc->dp.word19 = 77;
  EXPECT_EQ(InitializeDesignParameters(&rc->dp), 0);
  EXPECT_EQ(rc->dp.radius1, 0.0f);
  EXPECT_EQ(rc->dp.vell_node, 0);
  EXPECT_EQ(rc->dp.positioning, 1);
  EXPECT_EQ(rc->dp.word19, 77);
  // This leaves null list slots behind, which DeletePmxRc then has to accept.
  EXPECT_EQ(DeleteASetOutlines(rc), 0);
  EXPECT_EQ(rc->lists[0], nullptr);
  EXPECT_EQ(DeletePmxRc(rc), 0);
  // Null gives -1 because 0 is a real answer, as a new record's symmetry flag shows.
  for (int (*query)(const PmxRecord *) : {GetSymmetryFlagFromPmxRc, GetStartSymmNodeFromPmxRc, GetLastSymmNodeFromPmxRc})
    EXPECT_EQ(query(nullptr), -1);
  EXPECT_EQ(InitializeDesignParameters(nullptr), 1);
  EXPECT_EQ(InitializeSymmetryInformation(nullptr), 1);
  EXPECT_EQ(InitializeDieGui(nullptr), 1);
  EXPECT_EQ(CreateASetOutlines(nullptr), 1);
  EXPECT_EQ(DeleteASetOutlines(nullptr), 1);
}

TEST(PmxRecord, FreedWithItsModel) {
  Model *m = BuildGrid(1, 1);
  // From here the model owns the record, so DestroyModel is the only release. The square is copied
  // into the list, which is why it is deleted separately.
  m->pmx = CreatePmxRecord();
  Outline *square = UnitSquareOutline();
  CopyOutLineList(square, m->pmx->lists[PMX_PART_BOUNDARY]);
  DeleteOutLineList(square);
  EXPECT_EQ(DestroyModel(m), 0);  // LeakSanitizer checks the lists
}

TEST(PmxRecord, MessagesNeedAWindow) {
  PreparedModel with(BuildGrid(1, 1), true);
  PreparedModel without(BuildGrid(1, 1));
  EXPECT_EQ(PutMessageOnModelWin(with.model, "x"), 0);
  EXPECT_EQ(PutMessageOnModelWin(without.model, "x"), 1);
  EXPECT_EQ(PutMessageOnModelWin(nullptr, "x"), 1);
}

TEST(PmxRecord, PartAndBinder) {
  Model *part = PrepareForRun(BuildGrid(2, 2));
  Model *binder = PrepareForRun(BuildGrid(3, 3));
  // b starts as the binder, so a null afterwards proves that the call cleared it.
  Model *p = nullptr, *b = binder;
  ASSERT_EQ(FindPartAndBinder(part, &p, &b), 0);  // no container
  EXPECT_EQ(p, part);
  EXPECT_EQ(b, nullptr);
  part->mmodel = CreateMultipleModel(part, 0);  // a container of one
  ASSERT_EQ(FindPartAndBinder(part, &p, &b), 0);
  EXPECT_EQ(p, part);
  EXPECT_EQ(b, nullptr);
  DeleteMModel(part->mmodel);
  // Cleared so that no pointer to the deleted container remains before the models are grouped.
  part->mmodel = nullptr;
  GroupForRun(part, binder);
  // Either member of the group leads to the same pair, so callers need not know which one they
  // hold.
  for (Model *given : {part, binder}) {
    ASSERT_EQ(FindPartAndBinder(given, &p, &b), 0);
    EXPECT_EQ(p, part);
    EXPECT_EQ(b, binder);
  }
  // Without an element array a model belongs to no container.
  Model *bare = CreateModel(nullptr, 0, 0, 0);
  // The container is only borrowed to show that it is ignored; the pointer is cleared again before
  // bare is destroyed, as the container belongs to the grouped models.
  bare->mmodel = part->mmodel;
  ASSERT_EQ(FindPartAndBinder(bare, &p, &b), 0);
  EXPECT_EQ(p, bare);
  EXPECT_EQ(b, nullptr);
  bare->mmodel = nullptr;
  DestroyModel(bare);
  EXPECT_EQ(FindPartAndBinder(nullptr, &p, &b), 1);
  DestroyPrepared(binder);
  DestroyPrepared(part);
}
