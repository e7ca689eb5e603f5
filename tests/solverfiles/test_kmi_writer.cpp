/*
 * Checks the text that SaveKMIFile and the single block writers produce, and what a write does to
 * the model it is given. Most tests build a small grid, set a few fields, write to a temporary
 * file or through BlockText to a string, and cut the result at its separator lines with
 * SplitBlocks. In the split form index 0 of a block is its title, and block II is b[1]. A save is
 * not read-only: it rebuilds the control block, may attach a boundary-condition record, resets
 * materials and replaces file records, so tests that need untouched input build a new model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "kmi_test_support.h"
#include "kmi_writer.h"
#include "material.h"
#include "model.h"
#include "qalloc.h"
#include "result.h"

namespace {

int CountType(Model *m, int type) {
  int n = 0;
  for (FileName *f = m->files; f; f = f->next) n += f->type == type;
  return n;
}

// Line 1 values (1-based) of a written block II.
std::vector<int> Values(const std::string &line) {
  std::vector<int> v;
  std::istringstream in(line);
  // Reading stops at the first token that is not an integer, so a title gives an empty vector. The
  // vector is 0-based while the values are counted from 1: value 23 of a line is at index 22.
  for (int x; in >> x;) v.push_back(x);
  return v;
}

IDLine *AddTitleLine(IDBlock *id, const char *text) {
  IDLine *cell = QenNew<IDLine>();
  cell->text = QenStrDup(text);
  // Walks the links rather than the cells, so an empty list needs no case of its own: at then
  // still points to id->lines and prev stays null. The order of calls is therefore the order of
  // lines in the block.
  IDLine **at = &id->lines;
  IDLine *prev = nullptr;
  while (*at) {
    prev = *at;
    at = &(*at)->next;
  }
  cell->prev = prev;
  *at = cell;
  return cell;
}

}  // namespace

TEST(KMIGolden, PatchAsPartAndAsBinder) {
  const struct {
    int kind;
    const char *golden;
  } rows[] = {{3, "patch2x2_part.kmi"}, {0, "patch2x2_binder.kmi"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.golden);
    // Loaded anew for each row because a save changes the model; a second write of the same one
    // would not start from the fixture's state.
    ModelHolder h(LoadPatchModel(row.kind));
    ASSERT_NE(h.m, nullptr);
    TempDir t;
    EXPECT_EQ(SaveKMIFile(t.Path("qenLibPart.kmi").c_str(), h.m), 0);
    EXPECT_EQ(t.Read("qenLibPart.kmi"), Golden(row.golden));
  }
}

TEST(KMIGolden, SecondSolveCarriesThePrescribedStrain) {
  ModelHolder h(LoadPatchModel(3));
  ASSERT_NE(h.m, nullptr);
  Model *m = h.m;
  m->files = AddFileName(nullptr, FILE_KMI, "d/qenLibPart.kmi");
  m->files = AddFileName(m->files, FILE_KMO, "d/qenLibPart.kmo");
  m->result = CreateResult();
  m->vellbc = CreateVellBC();
  VellBC *vb = m->vellbc;
  vb->active = 1;
  vb->ref_node = 5;
  vb->target_node = 5;
  // Deliberately stale, so the golden text matches only if the check replaces it. The request of
  // 2.5 below is in percent: 1 + 2.5 / 100 = 1.025, and its logarithm is about 0.0247.
  vb->delta_xx = 0.012;  // recomputed by the write's check: ln(1.025) without local strains
  vb->req_major = 2.5;
  vb->req_minor = 2.5;
  // The run driver's write without its file handling: the names stay as set.
  SaveUpdateBoundaryConditions(m);
  // SaveKMI is called directly below, so the boundary-condition update and the control block
  // rebuild have to be done by hand first.
  UpdateKMIControlBlock(m);
  EXPECT_EQ(BlockText(SaveKMI, m), Golden("patch2x2_vell.kmi"));
}

// The last value of the block's data line is 0 when the KMI and KMO names agree once their
// extensions are cut, and 1 when they differ or there is no KMI record. For the first row both
// names reduce to d/qenLibPart, which gives 0.
TEST(KMIBlockVI, ReferenceFlagComparesTheStems) {
  const struct {
    const char *kmi, *kmo;
    int flag;
    bool long_dir;  // also under a 200-character directory
  } rows[] = {
      {"d/qenLibPart.kmi", "d/qenLibPart.kmo", 0, true},
      {"d/qenLibPart.kmi", "d/other.kmo", 1, true},
      {"ab", "ab", 0, false},   // too short to cut: compared whole
      {"ab", "ac", 1, false},
      {"abc", "ab", 1, false},  // one too short: neither is cut
      {nullptr, "d/qenLibPart.kmo", 1, true},
  };
  const std::string dir(200, 'p');
  for (const auto &row : rows) {
    for (const std::string &prefix : {std::string(), dir + "/"}) {
      // A directory in front would make the short names long enough to cut, and those rows would
      // no longer test the whole-name comparison.
      if (!prefix.empty() && !row.long_dir) continue;
      SCOPED_TRACE(std::string(row.kmo) + " " + std::to_string(prefix.size()));
      ModelHolder h(BuildGrid(1, 1));
      Model *m = h.m;
      if (row.kmi) m->files = AddFileName(nullptr, FILE_KMI, (prefix + row.kmi).c_str());
      m->files = AddFileName(m->files, FILE_KMO, (prefix + row.kmo).c_str());
      m->result = CreateResult();
      m->vellbc = CreateVellBC();
      m->vellbc->active = 1;
      m->vellbc->target_node = 2;
      m->vellbc->ref_node = 3;
      std::vector<std::vector<std::string>> b = SplitBlocks(BlockText(SaveKMIBlockVI, m));
      ASSERT_EQ(b.size(), 1u);
      // Title, data line and requested strains.
      ASSERT_EQ(b[0].size(), 3u);
      // The target node (2) comes before the reference node (3), and the path must come out whole
      // even behind the 200-character directory.
      EXPECT_EQ(b[0][1], "1 2 3 0 0 0 \"" + prefix + row.kmo + "\" " + std::to_string(row.flag));
    }
  }
}

// Two different states must give the same text: no condition record at all, and an active record
// on a model without a result.
TEST(KMIBlockVI, EmptyFormWithoutResultsOrActiveCondition) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  const std::string empty = "Block VI Vell Boundary Condition Tables\n0 0 0 0.0 0.0 0.0 \"\" 0\n0.0 0.0 0.0\n"
                            "************************\n";
  EXPECT_EQ(BlockText(SaveKMIBlockVI, m), empty);
  ASSERT_NE(m->vellbc, nullptr);  // attached by the write
  m->vellbc->active = 1;          // active, but no results
  EXPECT_EQ(BlockText(SaveKMIBlockVI, m), empty);
}

TEST(KMIControlBlock, FreshModelDefaults) {
  ModelHolder h(BuildGrid(2, 2));
  TempDir t;
  ASSERT_EQ(SaveKMIFile(t.Path("g.kmi").c_str(), h.m), 0);
  std::vector<std::vector<std::string>> b = SplitBlocks(t.Read("g.kmi"));
  ASSERT_EQ(b.size(), 29u);
  const std::vector<std::string> &ii = b[1];
  ASSERT_EQ(ii.size(), 8u);
  EXPECT_EQ(ii[2], "4 3 3 19940513 2 1 ");
  EXPECT_EQ(Values(ii[4])[0], 22);
  EXPECT_EQ(ii[6], "0 0 0 0 7 1 ");
  // Without a prescribed-strain record and results the state is 0.
  EXPECT_EQ(Values(ii[1])[22], 0);
}

// UpdateKMIControlBlock keeps some fields, such as line value 5 and continuation values (1, 4) and
// (5, 5), and computes others afresh. Anything set by hand in a recomputed field is lost at the
// next save, as the 7 in line value 9 is.
TEST(KMIControlBlock, RebuildKeepsFieldsAndCountsMaterials) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  CreateMaterial(m->materials, 1);
  // Id 0 marks an entry that does not count, so these three materials give 2 in line value 3.
  CreateMaterial(m->materials, 0);
  CreateMaterial(m->materials, 2);
  KMIControl *c = m->control;
  *KMIContValue(c, 1, 4) = 20250101;
  *KMILineValue(c, 5) = 1;
  *KMILineValue(c, 9) = 7;  // not kept
  *KMIContValue(c, 5, 5) = 3;
  m->max_node_label = 44;
  m->control_value = 9;
  UpdateKMIControlBlock(m);
  EXPECT_EQ(*KMILineValue(c, 3), 2);
  EXPECT_EQ(*KMILineValue(c, 4), 0);
  EXPECT_EQ(*KMILineValue(c, 5), 1);
  EXPECT_EQ(*KMILineValue(c, 9), 0);
  EXPECT_EQ(*KMILineValue(c, 22), 0);
  EXPECT_EQ(*KMILineValue(c, 23), 4);
  EXPECT_EQ(*KMILineValue(c, 25), 0);
  EXPECT_EQ(*KMIContValue(c, 1, 4), 20250101);
  // Taken from max_node_label; the 9 two lines down comes from control_value.
  EXPECT_EQ(*KMIContValue(c, 2, 1), 44);
  EXPECT_EQ(*KMIContValue(c, 3, 1), 28);
  EXPECT_EQ(*KMIContValue(c, 3, 2), 9);
  EXPECT_EQ(*KMIContValue(c, 3, 3), 1);
  EXPECT_EQ(*KMIContValue(c, 5, 5), 3);
  EXPECT_EQ(c->f[5], 65536);
}

TEST(KMIControlBlock, TwoMaterialsInBlocksIIAndV) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  CreateMaterial(m->materials, 1);
  CreateMaterial(m->materials, 2);
  TempDir t;
  ASSERT_EQ(SaveKMIFile(t.Path("two.kmi").c_str(), m), 0);
  std::vector<std::vector<std::string>> b = SplitBlocks(t.Read("two.kmi"));
  ASSERT_EQ(b.size(), 29u);
  std::vector<int> line1 = Values(b[1][1]);
  // The file announces three materials for a model with two: the write adds an extra one, numbered
  // one past the last. In block V this makes 1 + 3 x 3 = 10 lines, with the extra material
  // starting at v[7].
  EXPECT_EQ(line1[2], 3);
  EXPECT_EQ(line1[3], 2);
  const std::vector<std::string> &v = b[4];
  ASSERT_EQ(v.size(), 10u);  // title, 2 x 3 material lines, the extra material
  EXPECT_EQ(v[1].substr(0, 2), "1 ");
  EXPECT_EQ(v[4].substr(0, 2), "2 ");
  EXPECT_EQ(v[7], "3 30000000.000000 0.300000 0.000000 35000.000000 0.236000 1.000000 80.000000 ");
  EXPECT_EQ(v[8], "0 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 ");
  EXPECT_EQ(v[9], v[8]);
}

TEST(KMIBlockV, MaterialReadsBackUnchanged) {
  ModelHolder h(BuildGrid(1, 1));
  MatPrp *m = CreateMaterial(h.m->materials, 4);
  // The comparison at the end is exact, so these values must survive being printed with six
  // decimals. 0.031f is not exact in binary, but prints as 0.031000 and reads back as the same
  // float; a value with more digits could fail.
  m->thickness = 0.031f;
  m->v2_1 = 1.5f;
  m->v2_7 = -2.25f;
  m->v3[2] = 12.0f;
  m->v3_7 = 3.125f;
  *KMILineValue(h.m->control, 3) = 1;
  // The block is written alone, so nothing has counted the materials; the count set just above
  // stands in for the control block rebuild.
  File f = TextStream(BlockText(SaveKMIBlockV, h.m));
  char title[128];
  // LoadMaterial expects the stream at a material's first line, so the title has to be taken off
  // first.
  ASSERT_NE(std::fgets(title, sizeof title, f.get()), nullptr);
  // Zeroed, so that a field the reader skips shows up as a difference wherever the material holds
  // a nonzero value.
  MatPrp back{};
  ASSERT_EQ(LoadMaterial(&back, f.get()), 0);
  EXPECT_EQ(back.id, 4);
  const float MatPrp::*fields[] = {&MatPrp::young, &MatPrp::poisson, &MatPrp::yield,  &MatPrp::n,
                                   &MatPrp::r,     &MatPrp::K,       &MatPrp::v2_1,   &MatPrp::v2_2,
                                   &MatPrp::v2_3,  &MatPrp::v2_4,    &MatPrp::thickness, &MatPrp::v2_6,
                                   &MatPrp::v2_7,  &MatPrp::v3_5,    &MatPrp::density, &MatPrp::v3_7};
  for (auto f : fields) EXPECT_EQ(back.*f, m->*f);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(back.v3[k], m->v3[k]);
}

// The extension is matched without regard to case. An unknown one, or a name too short to have
// one, still gets the full KMI form with 29 blocks, but leaves no file record; the JMI form has
// one block fewer, without the matrix.
TEST(KMIFileNames, ExtensionChoosesFormAndRecord) {
  const struct {
    const char *name;
    int separators, type;
    bool matrix_block;
  } rows[] = {{"x.KMI", 29, FILE_KMI, true}, {"x.jmi", 28, FILE_JMI, false}, {"x.dat", 29, 0, true},
              {"ab", 29, 0, true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    ModelHolder h(BuildGrid(1, 1));
    TempDir t;
    const std::string path = t.Path(row.name);
    ASSERT_EQ(SaveKMIFile(path.c_str(), h.m), 0);
    // Saved twice so that a second record for the same type would show in the count below.
    ASSERT_EQ(SaveKMIFile(path.c_str(), h.m), 0);
    const std::string text = t.Read(row.name);
    EXPECT_EQ(SeparatorCount(text), row.separators);
    EXPECT_EQ(text.find("BLOCK XXXIII") != std::string::npos, row.matrix_block);
    // The KMI_F_ constants count from 1 and the array from 0, hence the - 1.
    EXPECT_EQ(h.m->control->f[KMI_F_JMI_FLAG - 1], row.type == FILE_JMI ? 1 : 0);
    if (row.type == 0) {
      // The list was empty before the save and must stay so; the checks after the continue would
      // follow a null pointer.
      EXPECT_EQ(h.m->files, nullptr);
      continue;
    }
    EXPECT_EQ(CountType(h.m, row.type), 1);
    ASSERT_NE(h.m->files, nullptr);
    EXPECT_EQ(h.m->files->type, row.type);
    EXPECT_STREQ(h.m->files->path, path.c_str());
    EXPECT_STREQ(h.m->files->short_name, row.name);
  }
}

TEST(KMIFileNames, OwnRecordPathAndOlderRecords) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  TempDir t;
  const std::string path = t.Path("own.kmi");
  m->files = AddFileName(nullptr, FILE_KMI, t.Path("old.kmi").c_str());
  m->files = AddFileName(m->files, FILE_KMO, t.Path("own.kmo").c_str());
  m->files = AddFileName(m->files, FILE_KMI, path.c_str());
  // The record's own path: the update frees it while the file is open.
  ASSERT_EQ(SaveKMIFile(FindFileByType(m, FILE_KMI)->path, m), 0);
  // The older KMI record and the one whose path was passed in are both replaced by a single new
  // record at the head of the list; the KMO record is left alone.
  EXPECT_EQ(CountType(m, FILE_KMI), 1);
  EXPECT_EQ(CountType(m, FILE_KMO), 1);
  // Compared with the local string, as the pointer handed to the save no longer points to live
  // memory.
  EXPECT_STREQ(m->files->path, path.c_str());
  EXPECT_EQ(m->files->prev, nullptr);
  EXPECT_EQ(SeparatorCount(t.Read("own.kmi")), 29);
}

TEST(KMIFile, Failures) {
  ModelHolder h(BuildGrid(1, 1));
  TempDir t;
  EXPECT_EQ(SaveKMIFile(nullptr, h.m), 1);
  EXPECT_EQ(SaveKMIFile(t.Path("n.kmi").c_str(), nullptr), 1);
  EXPECT_FALSE(t.Exists("n.kmi"));
  // A directory cannot be opened for writing, so this fails at the open.
  EXPECT_EQ(SaveKMIFile(t.dir.string().c_str(), h.m), 1);
  // On Linux this device opens normally and refuses the data with a disk-full error. With buffered
  // output that may show only at the flush or close, so the result of those has to count too.
  EXPECT_EQ(SaveKMIFile("/dev/full", h.m), 1);
  // No control record: an empty file, after the boundary-condition update.
  KMIControl *c = h.m->control;
  h.m->control = nullptr;
  // A marker: the update sets it back to 1, which the last check uses to show that the update ran
  // before the save gave up.
  h.m->elements[0]->material = 5;
  EXPECT_EQ(SaveKMIFile(t.Path("e.kmi").c_str(), h.m), 1);
  h.m->control = c;
  EXPECT_TRUE(t.Exists("e.kmi"));
  EXPECT_EQ(t.Read("e.kmi"), "");
  EXPECT_EQ(h.m->elements[0]->material, 1);
}

// A missing element or node makes the save return 1, but the rest of the file is still written. A
// caller must therefore go by the return value and not by the presence of a complete-looking file.
TEST(KMIFile, MissingEntitiesFailTheWrite) {
  TempDir t;
  {
    ModelHolder h(BuildGrid(2, 1));
    Element *gone = h.m->elements[0];
    h.m->elements[0] = nullptr;
    // Capture has to start before the save and end right after it, since the message is compared
    // whole: one missing element gives one line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveKMIFile(t.Path("e.kmi").c_str(), h.m), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid Element\n");
    // Put back so that the model is complete again when the holder goes out of scope.
    h.m->elements[0] = gone;
    std::vector<std::vector<std::string>> b = SplitBlocks(t.Read("e.kmi"));
    ASSERT_EQ(b.size(), 29u);
    EXPECT_EQ(b[3].size(), 2u);  // title and the one element left
  }
  {
    ModelHolder h(BuildGrid(2, 1));
    Node *gone = h.m->nodes[5];
    h.m->nodes[5] = nullptr;
    EXPECT_EQ(SaveKMIFile(t.Path("n.kmi").c_str(), h.m), 1);
    h.m->nodes[5] = gone;
    // The 2 x 1 grid has six nodes; the title and the five left make six lines.
    EXPECT_EQ(SplitBlocks(t.Read("n.kmi"))[2].size(), 6u);
  }
  {
    // Written as held, but the solver would read nodes the line lacks.
    ModelHolder h(BuildGrid(1, 1));
    h.m->elements[0]->nodes = 3;
    EXPECT_EQ(SaveKMIBlockIV(h.m, nullptr), 1);
    std::vector<std::vector<std::string>> b = SplitBlocks(BlockText(SaveKMIBlockIV, h.m));
    // With four nodes the line ends in 1 2 4 3, as in the next case; with three the last node is
    // absent and the save reports failure.
    EXPECT_EQ(b[0][1], "1 1 1 0 1 1 2 4 ");
    EXPECT_EQ(SaveKMIFile(t.Path("s.kmi").c_str(), h.m), 1);
  }
  {
    // The JMI form writes the material as stored.
    ModelHolder h(BuildGrid(1, 1));
    h.m->elements[0]->material = 0;
    // The second value is the material: the JMI form keeps the 0, the KMI form puts 1 in its
    // place.
    EXPECT_EQ(SplitBlocks(BlockText(SaveJMIBlockIV, h.m))[0][1], "1 0 1 0 1 1 2 4 3 ");
    EXPECT_EQ(SplitBlocks(BlockText(SaveKMIBlockIV, h.m))[0][1], "1 1 1 0 1 1 2 4 3 ");
  }
}

TEST(KMIFile, EffectsOnTheModel) {
  ModelHolder h(BuildGrid(2, 1));
  Model *m = h.m;
  m->elements[0]->material = 0;
  m->elements[1]->material = -3;
  m->elements[1]->ip_material[2] = 4;
  m->elements[1]->geom_flag = 0;
  *KMIContValue(m->control, 5, 5) = 3;
  SetModelState(m, STATE_BLOCK2_MODE, 2);
  TempDir t;
  ASSERT_EQ(SaveKMIFile(t.Path("fx.kmi").c_str(), m), 0);
  // Materials 0 and -3, the odd integration point material and the cleared geometry flag all end
  // up as 1 in the model itself, not just in the file.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m->elements[i]->material, 1);
    EXPECT_EQ(m->elements[i]->geom_flag, 1);
    for (short ip : m->elements[i]->ip_material) EXPECT_EQ(ip, 1);
  }
  EXPECT_NE(m->vellbc, nullptr);
  // Continuation value (5, 5) was 3, binary 11, so the bit of value 2 was set and the save took
  // the mode from 2 back to 0.
  EXPECT_EQ(GetModelState(m, STATE_BLOCK2_MODE), 0);
  EXPECT_EQ(*KMIContValue(m->control, 1, 5), 2);
  EXPECT_EQ(*KMIContValue(m->control, 3, 5), 1);
  // Mode bit 2 clear: the block II mode stays and C5 value 5 is written as held.
  *KMIContValue(m->control, 5, 5) = 1;
  // Set again because the first save cleared it. With (5, 5) at 1 the bit is clear and the mode
  // must still be 2 afterwards.
  SetModelState(m, STATE_BLOCK2_MODE, 2);
  ASSERT_EQ(SaveKMIFile(t.Path("fx.kmi").c_str(), m), 0);
  EXPECT_EQ(GetModelState(m, STATE_BLOCK2_MODE), 2);
  EXPECT_EQ(SplitBlocks(t.Read("fx.kmi"))[1][6], "0 0 0 0 1 1 ");
}

TEST(KMIBlockI, TitleLinesAndSourceFile) {
  ModelHolder h(BuildGrid(1, 1));
  IDBlock *id = h.m->idblock;
  // A one-digit day is padded with a blank, which gives the two blanks after Mar in the expected
  // text.
  SetFakeClock(2026, 3, 5, 7, 8, 9);
  EXPECT_EQ(BlockText(SaveKMIBlockI, h.m), "Updated Thu Mar  5 07:08:09 2026\n************************\n");
  // A source name adds the KMI Filename line at the top. Of the five title lines below, those
  // naming an input file, an output file or this source path are dropped, and the last one gets
  // the line end it lacks.
  id->text1 = QenStrDup("/w/src.kmi");
  AddTitleLine(id, "first title\n");
  AddTitleLine(id, "Input file input.dat\n");
  AddTitleLine(id, "read from /w/src.kmi\n");
  AddTitleLine(id, "  Output file out_put.dat here\n");
  AddTitleLine(id, "no line end");
  EXPECT_EQ(BlockText(SaveKMIBlockI, h.m), "KMI Filename /w/src.kmi\nUpdated Thu Mar  5 07:08:09 2026\n"
                                           "first title\nno line end\n************************\n");
  IDBlock *keep = h.m->idblock;
  h.m->idblock = nullptr;
  // Without an id block even the Updated line is left out, and just the separator remains.
  EXPECT_EQ(BlockText(SaveKMIBlockI, h.m), "************************\n");
  h.m->idblock = keep;
  // The fake clock outlasts this test, so it is moved to a fixed date again for whatever runs
  // next.
  SetFakeClock(2026, 12, 15);
}

TEST(KMIFixedBlocks, FrictionDevelopmentAndEmptyBlocks) {
  ModelHolder h(BuildGrid(1, 1));
  EXPECT_EQ(BlockText(SaveKMIBlockXXIX, h.m), "block XXIX: Friction Table \n0.15  0  0\n************************\n");
  ModelFriction *f = h.m->friction;
  h.m->friction = nullptr;
  // A missing table is written as 0.0, not as the 0.15 of a fresh model.
  EXPECT_EQ(BlockText(SaveKMIBlockXXIX, h.m), "block XXIX: Friction Table \n0.0  0  0\n************************\n");
  h.m->friction = f;
  EXPECT_EQ(BlockText(SaveKMIBlockXXX, h.m),
            "block XXX: Development Table \n1  1\n0  0  0  0  0  0  0  0  0  0\n0  0  0  0  0  0  0  0  0  0\n"
            "************************\n");
  // This block is constant text, so a null model is accepted.
  EXPECT_EQ(BlockText(SaveKMIBlockXXX, nullptr), BlockText(SaveKMIBlockXXX, h.m));
}

TEST(KMICurveBlocks, CurvesFollowTheSelector) {
  ModelHolder h(BuildGrid(1, 1));
  MatPrp *a = CreateMaterial(h.m->materials, 1);
  MatPrp *hole = CreateMaterial(h.m->materials, 0);
  MatPrp *b = CreateMaterial(h.m->materials, 2);
  // Selector 3 writes both curves, 1 just the forming limit. The field last is the index of the
  // final point, not a count: last = 1 means two points.
  a->curve_selector = 3;
  a->ssc = QenNew<XYCurve>();
  a->ssc->last = 1;
  a->ssc->pts[0][0] = 0.0f;
  a->ssc->pts[0][1] = 20000.0f;
  a->ssc->pts[1][0] = 0.5f;
  a->ssc->pts[1][1] = 60000.0f;
  a->flc = QenNew<XYCurve>();
  a->flc->last = 0;
  a->flc->pts[0][0] = -0.1f;
  a->flc->pts[0][1] = 0.3f;
  hole->curve_selector = 3;
  b->curve_selector = 1;  // forming limit only, and it has none
  b->ssc = QenNew<XYCurve>();
  b->ssc->last = 3;
  // Fills the arrays with no terminator. The write must put one into the final byte, which is why
  // 31 and 255 characters come out and why the model's own strings are checked afterwards.
  std::memset(b->name, 'n', sizeof b->name);
  std::memset(b->description, 'd', sizeof b->description);
  // Header lines for the materials come first and the points follow. "Hole" is the name material 1
  // got on creation, not the entry with id 0, which is skipped. Material 2 shows 0 points although
  // it has a stress-strain curve, since its selector excludes it.
  EXPECT_EQ(BlockText(SaveKMIBlockXXVI, h.m),
            "block XXVI:  User Defined Stress-Strain Curves\n"
            "1 2 0 0 0 0.000000 0.000000 \"Hole\" \"no description\"\n"
            "2 0 0 0 0 0.000000 0.000000 \"" + std::string(31, 'n') + "\" \"" + std::string(255, 'd') + "\"\n"
            "0.000000 20000.000000\n0.500000 60000.000000\n************************\n");
  EXPECT_EQ(b->name[31], '\0');
  EXPECT_EQ(b->description[255], '\0');
  EXPECT_EQ(BlockText(SaveKMIBlockXXVII, h.m),
            "block XXVII:  User Defined Forming Limit Curves\n1 1 0 0 0 0.000000 0.000000 \n"
            "2 0 0 0 0 0.000000 0.000000 \n-0.100000 0.300000\n************************\n");
}

TEST(KMIBlockXXVIII, WeldedBlankElements) {
  ModelHolder h(BuildGrid(2, 1));
  EXPECT_EQ(BlockText(SaveKMIBlockXXVIII, h.m),
            "block XXVIII: Integration Point Information \n0  0  0  0  0\n************************\n");
  Element *e = h.m->elements[1];
  // A negative material marks an element whose points have materials of their own. Its line reads:
  // element 2, 4 points, then the four materials; the first line then starts with 1 instead of 0.
  e->material = -1;
  const short ips[4] = {1, 2, 2, 1};
  for (int k = 0; k < 4; ++k) e->ip_material[k] = ips[k];
  EXPECT_EQ(BlockText(SaveKMIBlockXXVIII, h.m),
            "block XXVIII: Integration Point Information \n1  0  0  0  0\n2  4  1  2  2  1\n"
            "************************\n");
}

TEST(KMIBlockXXXIII, MatrixAndTranslation) {
  ModelHolder h(BuildGrid(1, 1));
  // The matrix is stored by rows of four: index 3 is the end of the first row, 4 * 1 + 2 the third
  // column of the second.
  h.m->matrix[3] = 2.5;
  h.m->matrix[4 * 1 + 2] = -0.125;
  h.m->translation_flag = 1;
  h.m->translation[0] = 1.5f;
  h.m->translation[2] = -4.0f;
  const std::string row = "                   1                     0                     0                   2.5  \n";
  EXPECT_EQ(BlockText(SaveKMIBlockXXXIII, h.m),
            "BLOCK XXXIII: Transformation Matrix \n" + row +
                "                   0                     1                -0.125                     0  \n"
                "                   0                     0                     1                     0  \n"
                "                   0                     0                     0                     1  \n"
                "1                  1.5                    0                   -4 \n************************\n");
  std::free(h.m->matrix);
  // Cleared after the free so that the pointer is not used again. Without a matrix the write falls
  // back to fixed identity text and also ignores the translation, although its flag and values are
  // still set.
  h.m->matrix = nullptr;
  EXPECT_EQ(BlockText(SaveKMIBlockXXXIII, h.m),
            "BLOCK XXXIII: Transformation Matrix \n1.0  0.0  0.0  0.0\n0.0  1.0  0.0  0.0\n0.0  0.0  1.0  0.0\n"
            "0.0  0.0  0.0  1.0\n0    0.0  0.0  0.0\n************************\n");
}
