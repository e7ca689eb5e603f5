/*
 * Checks how LoadKMO turns solver output into node coordinates, integration points and a Result on
 * the model, and which code it returns for faulty input. Most tests load into a 2 x 2 grid, either
 * from the fixture file or from KmoVariant text with single lines replaced or inserted, passed
 * through Load as a stream. AutoLoadResults sits on top: it finds the KMO name in the model's file
 * list and records the outcome in STATE_RESULTS. A nonzero code does not mean that the model was
 * left untouched, so the tests check the code and the model separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "PmxRecord.h"
#include "bc.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "kmo_reader.h"
#include "kmo_variants.h"
#include "material.h"
#include "model.h"
#include "result.h"

namespace {

// Lets unique_ptr release a model through DestroyModel, also when an ASSERT leaves the test early.
struct ModelDeleter {
  void operator()(Model *m) const { DestroyModel(m); }
};
using ModelPtr = std::unique_ptr<Model, ModelDeleter>;

// The 2x2 part of the KMI golden files, as the run leaves it before a load.
ModelPtr Part() {
  Model *m = BuildGrid(2, 2);
  m->kind = 3;
  return ModelPtr(m);
}

int Load(Model *m, const std::string &text) {
  File f = TextStream(text);
  return LoadKMO(m, f.get());
}

int MaterialCount(const MatPrpBlk *b) {
  int n = 0;
  // A missing block counts as an empty list.
  for (const MatPrp *p = b ? b->head : nullptr; p; p = p->next) ++n;
  return n;
}

std::string Repeat(const std::string &line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\n";
  return s;
}

}  // namespace

TEST(LoadKMOFile, FixtureFillsNodesPointsAndTheResult) {
  ModelPtr m = Part();
  ASSERT_EQ(LoadKMOFile(DataPath("kmo/patch2x2_part.kmo").c_str(), m.get()), 0);
  // Labels start at 1 and the array at 0, so this is the node labelled 5, the middle of the grid.
  const Node *n5 = m->nodes[4];
  EXPECT_FLOAT_EQ(n5->coord[1][2], -0.5f);  // on the binder
  EXPECT_FLOAT_EQ(n5->coord[3][0], 1.02f);  // on the flat blank
  EXPECT_FLOAT_EQ(n5->coord[3][1], 1.01f);
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(m->elements[e]->num_ips, 4);
    EXPECT_EQ(m->elements[e]->ip_records, 5);
  }
  const IntPoint *ips = m->elements[0]->ips;
  // Fortran writes double precision exponents with a D, which the C number parsers do not accept,
  // so the reader has to handle it: 0.125D-02 is 0.00125.
  EXPECT_FLOAT_EQ(ips[0].slot[6], 0.00125f);  // written as 0.125D-02
  EXPECT_FLOAT_EQ(ips[0].slot[5], 0.3f);      // the angle of point 3
  EXPECT_FLOAT_EQ(ips[1].slot[0], 0.0295f);
  const Result *r = m->result;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->version, 8);
  // Four elements with four lines each.
  EXPECT_EQ(r->num_elem_lines, 16);
  EXPECT_FLOAT_EQ(r->energy, 123.456f);
  EXPECT_DOUBLE_EQ(m->binder_level_d, 4567.891);
  EXPECT_EQ(*KMIContValue(r->control, 1, 4), 20261215);
  EXPECT_EQ(MaterialCount(r->materials), 1);  // the second is the file's extra record
  ASSERT_NE(m->vellbc, nullptr);  // from block VI
  EXPECT_EQ(m->vellbc->active, 0);
  EXPECT_FLOAT_EQ(r->max.slot[0], 0.03f);
}

TEST(LoadKMOFile, EdgeStressesGoToTheirEdgesAndNodes) {
  ModelPtr m = Part();
  ASSERT_EQ(LoadKMOFile(DataPath("kmo/patch2x2_part.kmo").c_str(), m.get()), 0);
  EXPECT_FLOAT_EQ(m->nodes[0]->edge_stress[0], 100.0f);
  EXPECT_EQ(m->nodes[1]->edge_stress_hits, 2);
  // A node shared by two edges gets the mean, (200 + 300) / 2 = 250, and the hit count tells how
  // many edges went into it.
  EXPECT_FLOAT_EQ(m->nodes[1]->edge_stress[0], 250.0f);  // 200 of edge 1-2, 300 of edge 2-3
  EXPECT_FLOAT_EQ(m->nodes[2]->edge_stress[1], 800.0f);
}

TEST(LoadKMO, EdgeStressLinesThatNameNothingAreIgnored) {
  ModelPtr m = Part();
  // In order: element 0, a node beyond the nine of the grid, a node that is not a number, and one
  // line too many for an edge. The value 900 would stand out: averaged into node 1 it would give
  // 500 instead of 100.
  const std::string bad[] = {"       0      1     2  0.9D+03  0  0  0  0  0",
                             "       1      1    10  0.9D+03  0  0  0  0  0",
                             "       1      1     x  0.9D+03  0  0  0  0  0",
                             "       1      1     2  0.9D+03  0  0  0  0  0"};  // a third for 1-2
  std::vector<KmoEdit> edits;
  for (const std::string &l : bad) edits.push_back({KMO_FIRST_EDGE + 1, KmoEdit::INSERT_AFTER, l});
  ASSERT_EQ(Load(m.get(), KmoVariant(edits)), 0);
  EXPECT_FLOAT_EQ(m->nodes[0]->edge_stress[0], 100.0f);
  EXPECT_FLOAT_EQ(m->nodes[1]->edge_stress[0], 250.0f);
  EXPECT_EQ(m->nodes[0]->edge_stress_hits, 1);
}

TEST(AutoLoadResults, LoadsTheKmoFileAndMarksTheModel) {
  ModelPtr m = Part();
  m->files = AddFileName(m->files, FILE_KMO, DataPath("kmo/patch2x2_part.kmo").c_str());
  m->pmx = CreatePmxRecord();
  SetModelState(m.get(), STATE_RESULT_LOADING, 1);  // no wait
  EXPECT_EQ(AutoLoadResults(m.get()), 0);
  EXPECT_EQ(GetModelState(m.get(), STATE_RESULTS), 2);
  EXPECT_EQ(m->pmx->recompute, 1);
  // Points into the model rather than at a copy, so it is valid just as long as the model is.
  EXPECT_EQ(m->pmx->punch_force, &m->binder_level_d);
  Result *first = m->result;
  EXPECT_EQ(AutoLoadResults(m.get()), 0);  // loaded: nothing is read again
  EXPECT_EQ(m->result, first);
}

TEST(AutoLoadResults, EmptyOrMissingFiles) {
  TempDir dir;
  ModelPtr m = Part();
  EXPECT_EQ(AutoLoadResults(m.get()), 3);  // no KMO name
  std::string empty = dir.Write("empty.kmo", "");
  EXPECT_EQ(LoadKMOFile(empty.c_str(), m.get()), 1);
  m->files = AddFileName(m->files, FILE_KMO, empty.c_str());
  // 0 is returned even though the file is empty. Whether there are results shows in the state: 1
  // here, 2 after a real load.
  EXPECT_EQ(AutoLoadResults(m.get()), 0);
  EXPECT_EQ(GetModelState(m.get(), STATE_RESULTS), 1);
  EXPECT_EQ(LoadKMOFile(dir.Path("absent.kmo").c_str(), m.get()), 1);
  EXPECT_EQ(LoadKMO(nullptr, nullptr), 5);
}

TEST(LoadKMO, NodeCountMismatchKeepsTheFormerResult) {
  ModelPtr m = Part();
  m->result = CreateResult();
  Result *former = m->result;
  // The grid has 9 nodes and the control line says 8. This must be noticed before anything is
  // replaced, so the old Result pointer and the coordinates stay as they were.
  EXPECT_EQ(Load(m.get(), KmoVariant({{KMO_CONTROL, KmoEdit::REPLACE, "       8      16       1       1       8       0"}})), 1);
  EXPECT_EQ(m->result, former);
  EXPECT_FLOAT_EQ(m->nodes[4]->coord[1][2], 0.0f);
}

TEST(LoadKMO, FaultyLinesAndTheirCodes) {
  struct Case {
    const char *name;
    std::vector<KmoEdit> edits;
    int code;
  };
  // The first case shows that an error found early is still returned after later blocks have been
  // read. Labels 0 and 10 fall on either side of the valid range 1 to 9 and have separate codes.
  const std::vector<Case> cases = {
      {"label mismatch survives block VI", {{KMO_FIRST_NODE, KmoEdit::REPLACE,
        "      11       0.000000       0.000000       0.000000       0.000000       0.000000       0.000000"}}, 1},
      {"nodal force label 0", {{KMO_NODAL_FORCES, KmoEdit::INSERT_AFTER, "0 1.0 2.0 3.0"}}, 2},
      {"nodal force label 10", {{KMO_NODAL_FORCES, KmoEdit::INSERT_AFTER, "10 1.0 2.0 3.0"}}, 3},
      {"five control values", {{KMO_CONTROL, KmoEdit::REPLACE, "       9      16       1       1       8"}}, 1},
      {"wrong block VI header", {{KMO_BLOCK_VI_DATA - 1, KmoEdit::REPLACE, "block 6"}}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ModelPtr m = Part();
    EXPECT_EQ(Load(m.get(), KmoVariant(c.edits)), c.code);
  }
}

TEST(LoadKMO, ShortControlLineMeansAnOlderFile) {
  ModelPtr m = Part();
  // The return value is not checked: a line with five values also counts as a fault, as in the
  // table above. The Result is still created, with version 7 even though the fifth value says 8.
  Load(m.get(), KmoVariant({{KMO_CONTROL, KmoEdit::REPLACE, "     9      16       1       3       8"}}));
  ASSERT_NE(m->result, nullptr);
  EXPECT_EQ(m->result->version, 7);
  EXPECT_EQ(m->result->step, 0);
  EXPECT_EQ(m->result->control_copy, 0);
}

TEST(LoadKMO, NodalForcesAndClampedStrains) {
  ModelPtr m = Part();
  ASSERT_EQ(Load(m.get(), KmoVariant({{KMO_NODAL_FORCES, KmoEdit::INSERT_AFTER, "3 1.5 2.5 3.5"},
                                      {KMO_FIRST_ELEMENT, KmoEdit::REPLACE,
                                       "       1 0.03 2500.0 -1200.0 30100.0 0.02 0.0 0.1 0.1 0.1"}})),
            0);
  // Nodal forces are kept in normal[3], here the second component for node 3.
  EXPECT_FLOAT_EQ(m->nodes[2]->normal[3][1], 2.5f);
  // Both strains lie outside the limits of 1000 and -1000 and are cut to them: 2500 becomes 1000
  // and -1200 becomes -1000.
  EXPECT_FLOAT_EQ(m->elements[0]->ips[0].slot[1], 1000.0f);
  EXPECT_FLOAT_EQ(m->elements[0]->ips[0].slot[2], -1000.0f);
}

TEST(LoadKMO, OverlongGroupIsDropped) {
  ModelPtr m = Part();
  std::vector<KmoEdit> edits;
  for (int k = 0; k < 17; ++k)
    edits.push_back({KMO_FIRST_ELEMENT, KmoEdit::INSERT_AFTER,
                     "       1 0.03 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22"});
  ASSERT_EQ(Load(m.get(), KmoVariant(edits)), 0);  // 21 lines for element 1
  // The load still returns 0, so the null pointer is the only sign of the dropped group checked
  // here; the next element is read as usual.
  EXPECT_EQ(m->elements[0]->ips, nullptr);
  EXPECT_EQ(m->elements[1]->num_ips, 4);
}

TEST(LoadKMO, HugeMappedPointCountReadsOnlyTheLinesThere) {
  ModelPtr m = Part();
  Load(m.get(), KmoVariant({{KMO_CONTROL, KmoEdit::REPLACE, "       9      16       1       1       9       1"},
                            {KMO_CONTROL, KmoEdit::INSERT_AFTER, "2147483647 0"}}));
  ASSERT_NE(m->result, nullptr);
  // The file announces 2147483647 points but holds few lines. The count must come from the lines
  // actually read, not from the announcement.
  EXPECT_GT(m->result->num_mapped, 0);
  EXPECT_LT(m->result->num_mapped, 20);
}

TEST(LoadKMO, BlockViConditionTakenOrKept) {
  std::string cut = "1 5 5 0.01 0.02 0.003 \"/a/rather/long/directory/name/for/the/results/qenLibPart.k";
  // Takes one character off the 81, leaving a path with no closing quote and no flag after it. The
  // numbers before the path must still be read.
  cut = cut.substr(0, 80);
  ModelPtr m = Part();
  ASSERT_EQ(Load(m.get(), KmoVariant({{KMO_BLOCK_VI_DATA, KmoEdit::REPLACE, cut},
                                      {KMO_BLOCK_VI_STRAINS, KmoEdit::REPLACE, "10 5 0"}})),
            0);
  ASSERT_NE(m->vellbc, nullptr);
  EXPECT_EQ(m->vellbc->active, 1);
  EXPECT_EQ(m->vellbc->target_node, 5);
  EXPECT_DOUBLE_EQ(m->vellbc->delta_xy, 0.003);
  EXPECT_DOUBLE_EQ(m->vellbc->req_major, 10.0);

  ModelPtr kept = Part();
  kept->vellbc = CreateVellBC();
  VellBC *own = kept->vellbc;
  own->req_major = 3.0;
  Load(kept.get(), KmoVariant({{KMO_BLOCK_VI_DATA, KmoEdit::REPLACE, cut}}));
  // A condition the model already has wins over the one in the file, and the same record stays in
  // place.
  EXPECT_EQ(kept->vellbc, own);
  EXPECT_DOUBLE_EQ(kept->vellbc->req_major, 3.0);
}

TEST(LoadKMO, BinderModelIsLoweredBelowItsInitialMesh) {
  ModelPtr m = Part();
  m->kind = 1;
  for (int n = 0; n < 9; ++n) m->nodes[n]->coord[0][2] = n == 8 ? 100.0f : 0.0f;
  ASSERT_EQ(Load(m.get(), KmoVariant()), 0);
  EXPECT_FLOAT_EQ(m->binder_level[0], 20.0f);
  // The current top, 0, less the level of 20 gives -20, and the node coordinates on the binder
  // move down with it.
  EXPECT_FLOAT_EQ(m->binder_level[1], -20.0f);  // the highest current z is 0
  EXPECT_FLOAT_EQ(m->nodes[0]->coord[1][2], -20.0f);
}

TEST(LoadKMO, NineNodeElementWithTwoLines) {
  std::vector<std::array<float, 3>> xyz;
  for (int k = 0; k < 9; ++k) xyz.push_back({float(k % 3), float(k / 3), 0});
  // The nodes run round the edge of the 3 x 3 grid from corner to corner, with the centre, 5,
  // last.
  ModelPtr m(BuildModel(xyz, {{ELEM_QUAD9, {1, 2, 3, 6, 9, 8, 7, 4, 5}}}));
  std::string text = " title\n*\n input\n       9       2       1       1       8       0\n*\n9 1\n*\n";
  for (int k = 1; k <= 9; ++k) text += std::to_string(k) + " 0 0 0 0 0 0\n";
  text += "*\n" + Repeat("       1 0.03 1 2 3 4 0.7", 2) + "*\n*\n1 2 3\n*\n";
  EXPECT_EQ(Load(m.get(), text), 0);
  EXPECT_EQ(m->elements[0]->num_ips, 2);
  // After the label, the values fill the slots in order: 0.03 goes to slot 0 and 0.7, the sixth,
  // to slot 5.
  EXPECT_FLOAT_EQ(m->elements[0]->ips[1].slot[5], 0.7f);
}

TEST(LoadKMOFile, TwoLoadsInARow) {
  ModelPtr m = Part();
  ASSERT_EQ(LoadKMOFile(DataPath("kmo/patch2x2_part.kmo").c_str(), m.get()), 0);
  ASSERT_EQ(LoadKMOFile(DataPath("kmo/patch2x2_part.kmo").c_str(), m.get()), 0);
  // Still 5 as after one load: the second load replaces the records and does not add to them.
  EXPECT_EQ(m->elements[3]->ip_records, 5);
}

TEST(IsStringPosInt, DigitsBlanksAndPlusOnly) {
  EXPECT_EQ(IsStringPosInt("12 +3"), 1);
  // An empty string passes, as does "12 +3" above, so a 1 does not promise a single usable number.
  // Null gives 0.
  EXPECT_EQ(IsStringPosInt(""), 1);
  EXPECT_EQ(IsStringPosInt("-1"), 0);
  EXPECT_EQ(IsStringPosInt("1a"), 0);
  EXPECT_EQ(IsStringPosInt(nullptr), 0);
}

TEST(WaitForEndOfCommunication, CountsAndReturnsZero) { EXPECT_EQ(WaitForEndOfCommunication(1000), 0); }
