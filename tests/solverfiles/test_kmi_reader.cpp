/*
 * Tests reading KMI text into a Model, from single blocks to whole files and the pairing with a
 * KMO result file. RoundTrip saves a model, loads it and saves it again, so a value lost in
 * reading shows as a difference between the two texts. GoldenEdit changes one line of a stored
 * good file and LoadText reads the outcome into a new model, which lets a test check both the
 * status and what the model kept. Other tests build the text or the condition list by hand and
 * look at the fields that result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../bc/linebc_test_util.h"
#include "bc.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "kmi_reader.h"
#include "kmi_test_support.h"
#include "kmi_writer.h"
#include "linebc.h"
#include "material.h"
#include "mmodel.h"
#include "model.h"
#include "qalloc.h"
#include "result.h"
#include "topology.h"

namespace {

// The text from block II on.
std::string FromBlockII(const std::string &text) {
  // The blank at the end of the search text keeps it from matching "block III".
  std::size_t at = text.find("block II ");
  return at == std::string::npos ? std::string() : text.substr(at);
}

// Writes the model, reads it back as the run driver would solve it again and
// writes it once more.
std::string RoundTrip(Model *m, const TempDir &t, std::string *first) {
  EXPECT_EQ(SaveKMIFile(t.Path("a.kmi").c_str(), m), 0);
  *first = t.Read("a.kmi");
  ModelHolder back(LoadKMIFile(t.Path("a.kmi").c_str(), nullptr));
  EXPECT_NE(back.m, nullptr);
  // The empty string makes the caller's comparison fail instead of letting a null model be used
  // below.
  if (back.m == nullptr) return "";
  // Kind 3 selects the part form of block II. Mode 0 makes the writer add 4 to the auto-bend
  // value, which loading has reduced from 7 to 3, so 7 comes out again.
  back.m->kind = 3;
  SetModelState(back.m, STATE_BLOCK2_MODE, 0);
  EXPECT_EQ(SaveKMIFile(t.Path("b.kmi").c_str(), back.m), 0);
  return t.Read("b.kmi");
}

// The model keeps what was read even when the status is not 0, and it stays the caller's to
// destroy.
int LoadText(Model *m, const std::string &text) {
  File f = TextStream(text);
  return LoadKMI(m, f.get());
}

// A golden file with one line replaced (1-based).
std::string GoldenEdit(int line, const std::string &text, const char *name = "patch2x2_part.kmi") {
  // The cut stops before the newline, so text is passed without one. The line must exist: past the
  // last one find gives npos, and adding 1 wraps start round to 0.
  std::string all = Golden(name);
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = all.find('\n', start) + 1;
  std::size_t end = all.find('\n', start);
  return all.substr(0, start) + text + all.substr(end);
}

// Line numbers in patch2x2_part.kmi, counted from 1 as GoldenEdit does. The nine node lines run
// from 13 to 21. A line added to or removed from that file shifts the values after it.
enum { GOLDEN_LINE1 = 4, GOLDEN_C1 = 5, GOLDEN_C5 = 9, GOLDEN_BLOCK_III = 12, GOLDEN_FIRST_NODE = 13, GOLDEN_FIRST_ELEMENT = 24 };

}  // namespace

TEST(KMIRoundTrip, GoldenPartReadsBackAndWritesTheSameText) {
  ModelHolder h(LoadPatchModel(3));
  ASSERT_NE(h.m, nullptr);
  TempDir t;
  std::string first;
  std::string second = RoundTrip(h.m, t, &first);
  // Equal texts show that the reader keeps what the writer wrote. The comparison with the stored
  // file is needed too, because a change made alike in reader and writer would pass the first one.
  EXPECT_EQ(FromBlockII(second), FromBlockII(first));
  EXPECT_EQ(FromBlockII(first), FromBlockII(Golden("patch2x2_part.kmi")));
}

TEST(KMIRoundTrip, LabelsMatrixTranslationAndAPointModeTwoCondition) {
  ModelHolder h(LoadPatchModel(3));
  Model *m = h.m;
  for (int n = 0; n < m->num_nodes; ++n) m->nodes[n]->label = 100 + 7 * n;
  for (int e = 0; e < m->num_elems; ++e) m->elements[e]->label = 50 - e;
  m->matrix[3] = 2.5;
  m->matrix[5] = 0.5;
  m->translation_flag = 1;
  m->translation[0] = 1.25f;
  // The labels were set directly on the nodes, so the highest is set by hand as well: the ninth
  // node has 100 + 7 * 8 = 156.
  m->max_node_label = 156;
  // Six lines on the part; the condition lies on line 6 in point mode 2 with symmetry.
  for (int k = 0; k < 6; ++k) {
    BCLine *line = AddLine(m, k + 1, {{static_cast<float>(k), 0.0f, 0.0f}});
    LineBoundaryCondition *bc = AddCondition(m, k == 5 ? LBC_DISPLACEMENT : LBC_FEATURE_LINE, line->id);
    bc->line = line;
    if (k == 5) {
      bc->displacement = QenNew<BCDisplacementData>();
      bc->direction = QenNew<BCDirectionData>();
      bc->displacement->point_mode = 2;
      bc->displacement->symmetry = 1;
      bc->displacement->restraint[0] = 1;
      bc->displacement->values[0].value = 0.5;
      BCNodeCell *cell = QenNew<BCNodeCell>();
      cell->node = 3;
      bc->displacement->nodes = cell;
    }
  }
  TempDir t;
  std::string first;
  std::string second = RoundTrip(m, t, &first);
  // The location code packs three things into one negative number: 10000 for symmetry, 1000 times
  // the point mode and the line id, so 10000 + 2000 + 6 gives -12006.
  EXPECT_NE(first.find(" 0 -12006 1 0\n"), std::string::npos);
  EXPECT_EQ(FromBlockII(second), FromBlockII(first));
  ModelHolder back(LoadKMIFile(t.Path("a.kmi").c_str(), nullptr));
  EXPECT_EQ(back.m->nodes[2]->label, 114);
  EXPECT_EQ(back.m->elements[3]->label, 47);
  EXPECT_EQ(back.m->max_node_label, 156);
  EXPECT_DOUBLE_EQ(back.m->matrix[3], 2.5);
  EXPECT_FLOAT_EQ(back.m->translation[0], 1.25f);
  EXPECT_DOUBLE_EQ(back.m->friction->coefficient, 0.15);
}

TEST(LoadKMIFile, JmiNameFallsBackToTheKmiFile) {
  TempDir t;
  t.Write("x.kmi", Golden("patch2x2_part.kmi"));
  ModelHolder h(LoadKMIFile(t.Path("x.jmi").c_str(), nullptr));
  ASSERT_NE(h.m, nullptr);
  EXPECT_EQ(h.m->num_nodes, 9);
  // The constant counts fields from 1, hence the minus 1. The flag stays 0 because the text came
  // from the KMI file, although the model keeps the .jmi name it was asked for.
  EXPECT_EQ(h.m->control->f[KMI_F_JMI_FLAG - 1], 0);
  EXPECT_STREQ(h.m->idblock->text1, t.Path("x.jmi").c_str());
  EXPECT_EQ(LoadKMIFile(t.Path("missing.kmi").c_str(), nullptr), nullptr);
  EXPECT_EQ(LoadKMIFile(nullptr, nullptr), nullptr);
  ModelHolder shortname(LoadKMIFile("xy", nullptr));  // too short for an extension; absent
  EXPECT_EQ(shortname.m, nullptr);
}

// The fifth value of C5 carries two things. A 7 is split into mode 0 and 3, which undoes the 4
// added by the writer, while a plain 3 is kept and gives mode 1.
TEST(LoadKMI, BlockIIModeFromTheAutoBendValue) {
  const struct {
    const char *c5;
    int mode;
    int kept;
  } rows[] = {{"0 0 0 0 7 1 ", 0, 3}, {"0 0 0 0 3 1 ", 1, 3}};
  for (const auto &row : rows) {
    Model *m = CreateModel(nullptr, 0, 0, 0);
    // Stop after block II: a node count of 0 ends the read before the
    // contact steps set the mode again.
    std::string zero = GoldenEdit(GOLDEN_C5, row.c5);
    zero.replace(zero.find("9 4 2 1"), 1, "0");
    EXPECT_EQ(LoadText(m, zero), 6);
    EXPECT_EQ(GetModelState(m, STATE_BLOCK2_MODE), row.mode);
    EXPECT_EQ(*KMIContValue(m->control, 5, 5), row.kept);
    DestroyModel(m);
  }
}

TEST(LoadKMI, MalformedFilesGiveTheirStatus) {
  // In an element line the second number is the material, the fifth the kind, and the node numbers
  // follow; kind 1 needs four of them. The range rows use numbers that would look valid if cut
  // short: 257 becomes 1 in a byte and 70000 becomes 4464 in 16 bits. Where the control line
  // promises more nodes or elements than the file has, the model ends with the number present, 9
  // or 4.
  const struct {
    const char *name;
    int line;
    const char *text;
    int status;
    int nodes;
    int elems;
  } rows[] = {
      {"kind 1 with seven values", GOLDEN_FIRST_ELEMENT, "1 1 1 0 1 1 2", 4, 9, 4},
      {"connectivity id 99 of 9 nodes", GOLDEN_FIRST_ELEMENT, "1 1 1 0 1 1 2 99 4", 4, 9, 4},
      {"kind beyond a byte", GOLDEN_FIRST_ELEMENT, "1 1 1 0 257 1 2 5 4", 4, 9, 4},
      {"material beyond 16 bits", GOLDEN_FIRST_ELEMENT, "1 70000 1 0 1 1 2 5 4", 4, 9, 4},
      {"short node line", GOLDEN_FIRST_NODE, "1 0.0 0.0", 1, 9, 4},
      {"node count 2147483647", GOLDEN_LINE1, "2147483647 4 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 -2 0 0 0 1 ", 2, 9, 4},
      {"node count 0", GOLDEN_LINE1, "0 4 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 -2 0 0 0 1 ", 6, 0, 0},
      {"element count 9", GOLDEN_LINE1, "9 9 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 -2 0 0 0 1 ", 5, 9, 4},
      {"wrong block III title", GOLDEN_BLOCK_III, "block 3", 4, 0, 4},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Model *m = CreateModel(nullptr, 0, 0, 0);
    EXPECT_EQ(LoadText(m, GoldenEdit(row.line, row.text)), row.status);
    EXPECT_EQ(m->num_nodes, row.nodes);
    EXPECT_EQ(m->num_elems, row.elems);
    // Running EdgeFormation and DestroyModel on what a failed read left checks that a partly
    // filled model can still be worked on and freed.
    EdgeFormation(m);
    DestroyModel(m);
  }
}

TEST(LoadKMI, KindThreeWithFiveValuesHasNoConnectivity) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  // Five numbers end at the kind, so no node numbers follow. Unlike kind 1, kind 3 is kept that
  // way with a node count of 0, and the next element reads as usual.
  LoadText(m, GoldenEdit(GOLDEN_FIRST_ELEMENT, "1 1 1 0 3"));
  EXPECT_EQ(m->elements[0]->nodes, 0);
  EXPECT_EQ(m->elements[0]->kind, 3);
  EXPECT_EQ(m->elements[1]->nodes, 4);
  DestroyModel(m);
  // A null model and an empty text are told apart, 7 against 255.
  EXPECT_EQ(LoadKMI(nullptr, nullptr), 7);
  Model *empty = CreateModel(nullptr, 0, 0, 0);
  EXPECT_EQ(LoadText(empty, ""), 255);
  DestroyModel(empty);
}

TEST(LoadKMI, OlderFormDisplacementTablesBecomeLineConditions) {
  // Block VIII in the solver form: header, then entry lines of node, code, six values.
  const char *older_c1[] = {"3 3 3 20261215 2 1 ", "4 2 3 20261215 2 1 "};
  // Each string lowers one of the two leading values from the 4 3 of the written form, so either
  // one alone must select the older reading.
  for (const char *c1 : older_c1) {
    SCOPED_TRACE(c1);
    std::string text = GoldenEdit(GOLDEN_C1, c1);
    // One displacement table of two entries; block count 9 (C3 value 1).
    std::size_t c2 = text.find("9 0 0 0 0 1 \n");
    // Both strings are 13 characters long, so nothing else in the text moves. The fourth number is
    // the count of displacement tables, now 1.
    text.replace(c2, 13, "9 0 0 1 0 1 \n");
    std::size_t viii = text.find("block VIII - Nodal Displacement Tables\n");
    viii += std::string("block VIII - Nodal Displacement Tables\n").size();
    // The second header number is the entry count, 2. In the code 110000 each digit is one
    // restraint, so the first two directions are held and the third is free.
    text.insert(viii, "1 2 0 0 1 0\n3 110000 0.5 0 0 0 0 0\n6 110000 0.5 0 0 0 0 0\n");
    Model *m = CreateModel(nullptr, 0, 0, 0);
    LoadText(m, text);
    ASSERT_NE(m->line_bcs, nullptr);
    const LineBoundaryCondition *bc = m->line_bcs;
    EXPECT_EQ(bc->kind, LBC_DISPLACEMENT);
    EXPECT_EQ(bc->active, 1);
    ASSERT_NE(bc->displacement, nullptr);
    EXPECT_EQ(bc->displacement->restraint[0], 1);
    EXPECT_EQ(bc->displacement->restraint[2], 0);
    EXPECT_DOUBLE_EQ(bc->displacement->values[0].value, 0.5);
    ASSERT_NE(bc->line, nullptr);
    EXPECT_EQ(bc->line->count, 2);
    EXPECT_FLOAT_EQ(bc->line->last->pos[0], 2.0f);  // node 6 at (2, 1)
    // The node table does not stay beside the new line condition, so the displacement is present
    // in the model once.
    EXPECT_EQ(m->bc->first, nullptr);
    DestroyModel(m);
  }
}

TEST(LoadKmiKmo, GoldenPairLoadsTheResults) {
  TempDir t;
  t.Write("p.kmi", Golden("patch2x2_part.kmi"));
  std::FILE *in = std::fopen(DataPath("kmo/patch2x2_part.kmo").c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::string kmo;
  // The variable is an int because EOF has to stay different from each byte value.
  for (int c; (c = std::fgetc(in)) != EOF;) kmo += static_cast<char>(c);
  std::fclose(in);
  t.Write("p.kmo", kmo);
  // The path has no extension; the loader finds both p.kmi and p.kmo from it.
  ModelHolder h(LoadKmiKmo(t.Path("p").c_str()));
  ASSERT_NE(h.m, nullptr);
  ASSERT_NE(h.m->window, nullptr);
  EXPECT_EQ(h.m->window->model, h.m);
  ASSERT_NE(h.m->result, nullptr);
  EXPECT_EQ(h.m->elements[0]->ip_records, 5);
  EXPECT_FLOAT_EQ(h.m->nodes[8]->coord[1][2], -1.0f);
}

TEST(KMIReaderHelpers, FixMissingLinesAndCounts) {
  ModelHolder h(CreateModel(nullptr, 0, 0, 0));
  Model *m = h.m;
  LineBoundaryCondition *a = QenNew<LineBoundaryCondition>();
  LineBoundaryCondition *b = QenNew<LineBoundaryCondition>();
  a->next = b;
  b->prev = a;
  b->line_id = 0;
  // The conditions are linked by hand and handed to the model without any lines, so
  // FixMissingLines has to make one for each and number them from 1.
  m->line_bcs = a;
  FixMissingLines(m);
  EXPECT_EQ(a->line_id, 1);
  EXPECT_EQ(b->line_id, 2);
  EXPECT_EQ(m->line_state->count, 2);
  EXPECT_EQ(m->line_state->display, 1);
  LineBoundaryCondition *c = QenNew<LineBoundaryCondition>();
  b->next = c;
  c->prev = b;
  // The new line takes the next free number, 3 after the two made above.
  CreateEmptyLine(c, m);
  EXPECT_EQ(c->line_id, 3);
  EXPECT_EQ(GetNumberOfBoundaryConditions(m), 0);
}

TEST(LoadKMIBlockVIII, LocationCodesAndKindCodes) {
  ModelHolder h(CreateModel(nullptr, 0, 0, 0));
  Model *m = h.m;
  *KMIContValue(m->control, 2, 4) = 3;
  std::string text =
      "block VIII - Nodal Displacement Tables\n"
      "1 2 4 -11006 1 1\n"
      "2 1 8 0 0 1\n"
      "3 1 12 -5 1 0\n"
      "4 110101 0.6 0.8 0 9 0 0 0\n"
      "5 000000 0.3 0.4 0 0 0 0 0\n"
      "6 000000 0.25 0 0 0 0 1.5 0\n"
      "9 000000 2 0 0 0 0 0 0\n"
      "************************\nnext\n";
  File f = TextStream(text);
  EXPECT_EQ(LoadKMIBlockVIII(m, f.get()), 0);
  // The block reader takes the title and the closing asterisks itself, which leaves the stream on
  // the line after the block.
  EXPECT_EQ(NextLine(f.get()), "next\n");
  const LineBoundaryCondition *a = m->line_bcs;
  ASSERT_NE(a, nullptr);
  const LineBoundaryCondition *b = a->next;
  ASSERT_NE(b, nullptr);
  const LineBoundaryCondition *c = b->next;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->kind, LBC_DISPLACEMENT);
  EXPECT_EQ(a->displacement->symmetry, 1);
  EXPECT_EQ(a->displacement->point_mode, 1);
  EXPECT_EQ(a->line_id, 6);
  EXPECT_EQ(a->displacement->edge_normal_mode, 1);
  // The code 110101 is read digit by digit from the left, so index 3 is held and index 4 is free.
  EXPECT_EQ(a->displacement->restraint[3], 1);
  EXPECT_EQ(a->displacement->restraint[4], 0);
  EXPECT_DOUBLE_EQ(a->displacement->values[3].value, 9.0);
  EXPECT_FLOAT_EQ(a->displacement->nodes->next->vec[1], 0.4f);
  // The magnitude comes from the first entry, node 4; node 5 with (0.3, 0.4) would have given 0.5.
  EXPECT_DOUBLE_EQ(a->direction->normal_magnitude.value, 1.0);  // length of (0.6, 0.8)
  EXPECT_EQ(b->kind, LBC_DIRECTED_DISPLACEMENT);
  EXPECT_EQ(b->line_id, 0);
  EXPECT_EQ(b->displacement->point_mode, 1);
  EXPECT_EQ(b->active, 0);
  // The angle is the sixth of the seven numbers after the code in the entry for node 6.
  EXPECT_DOUBLE_EQ(b->direction->angle.value, 1.5);
  EXPECT_EQ(c->direction->mode, 1);
  EXPECT_EQ(c->line_id, 5);
  EXPECT_FLOAT_EQ(c->direction->nodes->vec[0], 2.0f);
}

TEST(KMIRoundTrip, LineConditionsOfEveryBlock) {
  ModelHolder h(LoadPatchModel(3));
  Model *m = h.m;
  const int kinds[] = {LBC_BENDLINE, LBC_DRAWBEAD, LBC_LOCKBEAD, LBC_BLANKHOLDER, LBC_TAILOR_BLANK, LBC_PRESSURE_PAD};
  int id = 0;
  for (int kind : kinds) {
    ++id;
    // Each line starts 0.2 higher than the one before, so the six conditions lie on separate
    // lines.
    BCLine *line = AddLine(m, id, {{0.1f, 0.3f + 0.2f * id, 0.0f}, {1.9f, 0.4f + 0.2f * id, 0.0f}});
    LineBoundaryCondition *bc = AddCondition(m, kind, id);
    bc->line = line;
    // A condition needs the data record of its own kind before it can be saved. Pressure pad is
    // the one kind in the array without a case, so it falls to the default.
    switch (kind) {
      case LBC_BENDLINE: bc->bendline = QenNew<BCBendlineData>(); bc->bendline->values[0].value = 0.25; break;
      case LBC_DRAWBEAD: bc->drawbead = QenNew<BCDrawbeadData>(); bc->drawbead->values[1].value = 0.5; break;
      case LBC_LOCKBEAD: bc->lockbead = QenNew<BCLockbeadData>(); break;
      case LBC_BLANKHOLDER: bc->blankholder = QenNew<BCBlankholderData>(); bc->blankholder->values[2].value = 900; break;
      case LBC_TAILOR_BLANK: bc->tailor = QenNew<BCTailorBlankData>(); bc->tailor->material = 2; break;
      default: bc->pressure_pad = QenNew<BCPressurePadData>(); bc->pressure_pad->pressure.value = 40; break;
    }
  }
  TempDir t;
  std::string first;
  std::string second = RoundTrip(m, t, &first);
  EXPECT_NE(first.find("block XII Blankholder Force\n1 4 900 2 0 0 1 4 0 0 0\n"), std::string::npos);
  EXPECT_NE(first.find("block XV - Bendline Tables\n1 0 0\n1 1 0 0 0.25 0 1\n"), std::string::npos);
  // Rows are numbered from 1 within each block, while the line id runs through the model: the
  // tailor blank is the fifth condition, so its row starts with 1 5, followed by material 2.
  EXPECT_NE(first.find("block XX - Tailor Welded Blank Tables\n1 0 0\n1 5 2 0 0 1\n"), std::string::npos);
  EXPECT_EQ(FromBlockII(second), FromBlockII(first));
}
