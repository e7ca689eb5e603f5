/*
 * Checks the life of a model record and of the records that hang on it: state bits, file names,
 * title block and material values. Most tests build a record, change it through its own functions,
 * read the fields back and destroy it, so that a leak or a double free shows up in a sanitizer
 * build. File names and title lines are linked lists owned by their holder. Lookups and reloads
 * can free entries, so a pointer taken earlier may no longer be valid.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bc.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "material.h"
#include "model.h"
#include "PmxRecord.h"
#include "qclock.h"
#include "result.h"

namespace {

int CountFiles(FileName *head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

}  // namespace

TEST(ModelRecord, CreationDefaultsAndLinks) {
  Model *a = CreateModel(nullptr, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(a->next, nullptr);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(a->min[k], -10.0f);
    EXPECT_EQ(a->max[k], 10.0f);
  }
  // In a 4 x 4 matrix stored in 16 values the diagonal lies at 0, 5, 10 and 15, so this is the
  // identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a->matrix[i], (i % 5 == 0) ? 1.0 : 0.0);
  EXPECT_EQ(a->friction->coefficient, 0.15);
  EXPECT_EQ(a->last_property_id, 1);
  EXPECT_EQ(a->aux_block1->words[5], -1);
  // The material and boundary condition blocks point back to the model that holds them.
  EXPECT_EQ(a->materials->model, a);
  EXPECT_EQ(a->bc->model, a);
  EXPECT_EQ(*KMIContValue(a->control, 1, 4), 19940513);
  EXPECT_EQ(a->kind, 0);

  Model *before = CreateModel(a, 0, 0, 1);  // side 1: predecessor
  Model *after = CreateModel(a, 0, 0, 0);   // other side: successor
  EXPECT_EQ(before->next, a);
  EXPECT_EQ(a->prev, before);
  EXPECT_EQ(a->next, after);
  EXPECT_EQ(after->prev, a);

  // The middle model is destroyed first, as this is the case where links on both sides have to be
  // rejoined.
  EXPECT_EQ(DestroyModel(a), 0);  // the neighbours are joined
  EXPECT_EQ(before->next, after);
  EXPECT_EQ(after->prev, before);
  EXPECT_EQ(DestroyModel(before), 0);
  EXPECT_EQ(DestroyModel(after), 0);
  EXPECT_EQ(DestroyModel(nullptr), 0);
}

TEST(ModelRecord, DestroyFreesAttachedRecords) {
  Model *m = BuildGrid(2, 2);
  ASSERT_NE(m, nullptr);
  // Attaches optional records that a plain grid may lack, so that DestroyModel has to go through
  // the branches that free them.
  m->result = CreateResult();
  m->vellbc = CreateVellBC();
  m->pmx = CreatePmxRecord();
  m->line_state = CreateBCLineState();
  m->files = AddFileName(m->files, FILE_KMI, "/tmp/qenLibPart.kmi");
  MatPrp *mat = CreateMaterial(m->materials, 1);
  // Zeroed, so the curve holds no data of its own when the material is freed.
  mat->ssc = static_cast<XYCurve *>(std::calloc(1, sizeof(XYCurve)));
  BoundaryCondition *bc = CreateBoundaryCondition(nullptr, 3, 1);
  m->bc->first = bc;
  m->idblock->files = AddFileName(nullptr, FILE_KMO, "x.kmo");
  EXPECT_EQ(DestroyModel(m), 0);  // LeakSanitizer checks the rest
}

TEST(ModelRecord, StateBitsAreIndependent) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  // The fields get different values, so a write that spills into a neighbouring field changes what
  // is read back below.
  SetModelState(m, STATE_RESULTS, 2);
  SetModelState(m, STATE_BC_OPENED, 1);
  SetModelState(m, STATE_RESULT_LOADING, 3);
  SetModelState(m, STATE_BINDER, 1);
  SetModelState(m, STATE_BLOCK2_MODE, 2);
  EXPECT_EQ(GetModelState(m, STATE_RESULTS), 2);
  EXPECT_EQ(GetModelState(m, STATE_BC_OPENED), 1);
  EXPECT_EQ(GetModelState(m, STATE_RESULT_LOADING), 3);
  EXPECT_EQ(GetModelState(m, STATE_OPENING), 0);
  EXPECT_EQ(GetModelState(m, STATE_BINDER), 1);
  EXPECT_EQ(GetModelState(m, STATE_READER), 0);
  EXPECT_EQ(GetModelState(m, STATE_BLOCK2_MODE), 2);
  // Reading the raw byte fixes the bit layout itself, which a matching pair of setter and getter
  // would not reveal.
  EXPECT_EQ(m->state[3], 0x80);
  DestroyModel(m);
}

TEST(ModelRecord, DestroyMeshKeepsModel) {
  Model *m = BuildGrid(1, 2);
  EXPECT_EQ(DestroyMeshInModel(m), 1);  // no line set, no mesh status
  EXPECT_EQ(m->num_nodes, 0);
  // The pointers must be null and the counts zero, because the model lives on and DestroyModel
  // runs over the same fields again.
  EXPECT_EQ(m->nodes, nullptr);
  EXPECT_EQ(m->edges, nullptr);
  EXPECT_EQ(m->bc, nullptr);
  EXPECT_EQ(DestroyModel(m), 0);
}

TEST(FileNames, NewestOfATypeWinsAndOlderAreFreed) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  m->files = AddFileName(m->files, FILE_KMI, "old.kmi");
  m->files = AddFileName(m->files, FILE_KMO, "out.kmo");
  m->files = AddFileName(m->files, FILE_KMI, "mid.kmi");
  m->files = AddFileName(m->files, FILE_KMI, "new.kmi");
  // The lookup also prunes: it keeps the newest entry of the type and frees the older ones.
  // Pointers to those entries must not be used after it.
  FileName *f = FindFileByType(m, FILE_KMI);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->path, "new.kmi");
  // Of four entries, old.kmi and mid.kmi are gone; new.kmi and out.kmo remain.
  EXPECT_EQ(CountFiles(m->files), 2);
  FileName *absent_before = m->files;
  EXPECT_EQ(FindFileByType(m, FILE_JMI), nullptr);
  EXPECT_EQ(CountFiles(m->files), 2);
  // A type that is not present leaves the list and its head as they were.
  EXPECT_EQ(m->files, absent_before);
  EXPECT_STREQ(FindFileByType(m, FILE_KMO)->path, "out.kmo");
  EXPECT_EQ(FindFileByType(nullptr, FILE_KMI), nullptr);
  DestroyModel(m);
}

TEST(FileNames, ShortNameFromPath) {
  struct Case {
    const char *path, *short_name;
  } cases[] = {
      {"C:\\work/run\\qenLibPart.kmi", "qenLibPart.kmi"},
      {"/a\\b/c.kmi", "c.kmi"},
      {"plain.kmi", "plain.kmi"},
      {"/top.kmi", "top.kmi"},
      {"dir/", ""},
  };
  for (const Case &c : cases) {
    FileName *f = AddFileName(nullptr, FILE_KMI, c.path);
    ASSERT_NE(f, nullptr);
    // The short name starts after the last slash or backslash, whichever comes later. Without a
    // separator it is the whole path, and after a trailing one it is empty.
    EXPECT_STREQ(f->short_name, c.short_name) << c.path;
    EXPECT_STREQ(f->path, c.path);
    EXPECT_EQ(f->type, FILE_KMI);
    DestroyFileNameList(f);
  }
}

TEST(FileNames, CreateInsertsBesideAnchor) {
  FileName *a = CreateFileNames(nullptr, 0);
  // Side 1 inserts after the anchor with its index plus one, side 0 before it with its index minus
  // one. From 0 this gives 1 and -1.
  FileName *b = CreateFileNames(a, 1);
  FileName *c = CreateFileNames(a, 0);
  EXPECT_EQ(a->index, 0);
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(c->index, -1);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(DestroyFileNames(a), 0);
  EXPECT_EQ(c->next, b);
  EXPECT_EQ(b->prev, c);
  EXPECT_EQ(DestroyFileNames(nullptr), 1);
  DestroyFileNameList(b);
}

TEST(FileNames, ReadFileNamesSplitsAtStar) {
  // Lines without a star are skipped until the first entry, and a line that begins with a star
  // ends the reading, so the last line is not taken.
  File f = TextStream("no star here\nfirst.kmi*ab\nsecond.kmi*a\nthird*\n*end\nafter*xyz\n");
  FileName *head = ReadFileNames(nullptr, f.get());
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->short_name, "first.kmi");
  // The text after the star keeps its line break.
  EXPECT_STREQ(head->second_name, "ab\n");
  ASSERT_NE(head->next, nullptr);
  EXPECT_STREQ(head->next->short_name, "second.kmi");
  // A single character after the star is too short to be stored as a second name, and so is
  // nothing at all.
  EXPECT_EQ(head->next->second_name, nullptr);
  ASSERT_NE(head->next->next, nullptr);
  EXPECT_STREQ(head->next->next->short_name, "third");
  EXPECT_EQ(head->next->next->next, nullptr);  // stopped at the separator
  DestroyFileNameList(head);
  EXPECT_EQ(ReadFileNames(nullptr, nullptr), nullptr);
}

TEST(IDBlock, TimesAreSeparateCopiesOfTheClock) {
  // The clock has to be fixed before the block is created, since the times are taken at creation.
  SetFakeClock(2026, 3, 4, 5, 6, 7);
  IDBlock *b = CreateIDBlock();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->created, b->modified);
  // tm_year counts from 1900, so 2026 is stored as 126.
  EXPECT_EQ(b->created->tm_year, 126);
  EXPECT_EQ(b->modified->tm_mday, 4);
  // The stamp packs the date as year * 10000 + month * 100 + day.
  EXPECT_EQ(QenDateStamp(), 20260304);
  EXPECT_EQ(DestroyIDBlock(b), 0);
  EXPECT_EQ(DestroyIDBlock(nullptr), 0);
}

TEST(IDBlock, LoadTitleLines) {
  struct Case {
    const char *text;
    int result;
    int lines;
  } cases[] = {
      {"*** separator first\nnot read\n", 0, 0},
      {"title one\ntitle two\n", 255, 2},
      {"title\n****\nrest\n", 0, 1},
      {"", 255, 0},
  };
  for (const Case &c : cases) {
    IDBlock *b = CreateIDBlock();
    File f = TextStream(c.text);
    // Returns 0 when a line of asterisks ends the title and 255 when the file runs out first. The
    // separator itself is not stored, so the third case has one line. A null block or file gives
    // 2.
    EXPECT_EQ(LoadIDBlock(b, f.get()), c.result) << c.text;
    int n = 0;
    for (IDLine *l = b->lines; l; l = l->next) ++n;
    EXPECT_EQ(n, c.lines) << c.text;
    DestroyIDBlock(b);
  }
  IDBlock *b = CreateIDBlock();
  File f = TextStream("a\nb\n");
  LoadIDBlock(b, f.get());
  // The first load read to the end of the file, so without this the second load would find no
  // lines.
  std::rewind(f.get());
  LoadIDBlock(b, f.get());  // reloading replaces the lines
  ASSERT_NE(b->lines, nullptr);
  EXPECT_STREQ(b->lines->text, "a\n");
  EXPECT_STREQ(b->lines->next->text, "b\n");
  EXPECT_EQ(b->lines->next->next, nullptr);
  EXPECT_EQ(LoadIDBlock(nullptr, f.get()), 2);
  EXPECT_EQ(LoadIDBlock(b, nullptr), 2);
  DestroyIDBlock(b);
}

TEST(MaterialsCheck, Thresholds) {
  // refused: the first value refused in the order n, r, K, thickness.
  struct Case {
    // Selectors 0 and 1 need n, r, K and the thickness. With 2 and 3 zeros in the first three are
    // accepted, and only the thickness can be refused.
    int selector;
    float n, r, K, t;
    const char *refused;
  } cases[] = {
      {0, 0.2f, 1.5f, 80000.0f, 0.03f, nullptr},
      {0, 0.0f, 1.5f, 80000.0f, 0.03f, "hardening exponent n"},
      {1, 0.2f, 0.0f, 80000.0f, 0.03f, "anisotropy r"},
      {0, 0.2f, 1.5f, 0.0f, 0.03f, "strength coefficient K"},
      {0, 0.2f, 1.5f, 80000.0f, 0.0f, "sheet thickness"},
      {0, 0.0f, -1.0f, 0.0f, 0.0f, "hardening exponent n"},
      {0, 0.2f, -1.0f, 0.0f, 0.0f, "anisotropy r"},
      {0, 0.2f, 1.5f, -3.0f, 0.0f, "strength coefficient K"},
      {2, 0.0f, 0.0f, 0.0f, 0.03f, nullptr},
      {3, 0.0f, 0.0f, 0.0f, 0.0f, "sheet thickness"},
      {3, 0.0f, 0.0f, 0.0f, 0.03f, nullptr},  // curves stand in for n, r and K
      {2, 0.2f, 1.5f, 80000.0f, 0.0f, "sheet thickness"},
      {0, 1.1e-10f, 1.1e-10f, 1.1e-10f, 1.1e-10f, nullptr},
      {0, 1e-10f, 1e-10f, 1e-10f, 1e-10f, nullptr},  // the float lies above the double limit
      {2, 0.0f, 0.0f, 0.0f, 1e-10f, nullptr},
      {0, 5e-11f, 1.0f, 1.0f, 1.0f, "hardening exponent n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.n << " " << c.r << " " << c.K << " " << c.t);
    MatPrpBlk *blk = gfCreateMatPrpBlk();
    MatPrp *m = CreateMaterial(blk, 1);
    m->curve_selector = c.selector;
    m->n = c.n;
    m->r = c.r;
    m->K = c.K;
    m->thickness = c.t;
    EXPECT_EQ(MaterialsCheck(blk), c.refused ? 0 : 1);
    // Preset values show that an accepted material leaves the output record unwritten.
    MaterialRefusal refusal{"untouched", 7.0f};
    EXPECT_EQ(FirstRefusedMaterialValue(blk, &refusal), c.refused ? 1 : 0);
    EXPECT_STREQ(refusal.field, c.refused ? c.refused : "untouched");
    const std::string field = refusal.field;
    // Picks the input that belongs to the reported field, or the preset 7 when nothing was
    // refused, so the name and the value are checked against each other.
    const float value = field == "hardening exponent n" ? c.n : field == "anisotropy r" ? c.r
                        : field == "strength coefficient K" ? c.K : field == "sheet thickness" ? c.t : 7.0f;
    EXPECT_EQ(refusal.value, value);
    FreeMaterialBlock(blk);
  }
  MatPrpBlk *empty = gfCreateMatPrpBlk();
  // A block without materials fails the check, just as a null block does.
  // FirstRefusedMaterialValue tells this case apart with 2, and needs no output record for it.
  EXPECT_EQ(MaterialsCheck(empty), 0);
  EXPECT_EQ(MaterialsCheck(nullptr), 0);
  EXPECT_EQ(FirstRefusedMaterialValue(empty, nullptr), 2);
  FreeMaterialBlock(empty);
}
