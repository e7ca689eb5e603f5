// Loading NASTRAN files into models: formats, element reductions, the
// connectivity-error limit, the control record and the report file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "kmi_control.h"
#include "model.h"
#include "nastran.h"

namespace fs = std::filesystem;

namespace {

// The reader writes its report beside the input, so a test puts its input in a folder of its own
// and looks for the report there. Fixtures are copied rather than read in place, which keeps
// reports out of the data folder.
struct NasDir : TempDir {
  // copy_file throws when the target exists, so one fixture can be copied once per folder.
  std::string Copy(const std::string &fixture) const {
    std::filesystem::copy_file(DataPath("nastran/" + fixture), dir / fixture);
    return Path(fixture);
  }
  bool HasReport() const { return Exists("NasReadError.txt"); }
  // Gives the report line by line for exact comparison. A last line without a newline still
  // counts, and empty text gives an empty list, which is what cases expecting no report compare
  // with.
  std::vector<std::string> Report() const {
    std::istringstream in(Read("NasReadError.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// Pads with spaces on the right. Longer text comes back uncut and would push the later fixed
// columns out of place, so callers pass text that fits its field.
std::string Col(const std::string &text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Builds a small-field card of eight-column fields: name, label, one blank field, then the
// coordinates. Grid(2, 1, 0, 0) puts 2 in column 9 and 1.00 in column 25. Coordinates are rounded
// to two decimals, so a test needing finer values must write its card by hand.
std::string Grid(int label, double x, double y, double z) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-8d%-8s%-8.2f%-8.2f%.2f\n", label, "", x, y, z);
  return "GRID    " + std::string(buf);
}

// The third field is fixed at 1, and the four node labels follow in the order the element's conn
// is expected to keep. The last field is left unpadded so that the line ends right after it.
std::string Quad(int label, int a, int b, int c, int d) {
  return Col("CQUAD4", 8) + Col(std::to_string(label), 8) + Col("1", 8) + Col(std::to_string(a), 8) +
         Col(std::to_string(b), 8) + Col(std::to_string(c), 8) + std::to_string(d) + "\n";
}

// Nodes 1..4 of a unit square.
std::string Square() { return Grid(1, 0, 0, 0) + Grid(2, 1, 0, 0) + Grid(3, 1, 1, 0) + Grid(4, 0, 1, 0); }

// The small-field file is the reference. Coordinates are compared exactly, not within a tolerance,
// so the same mesh must give identical floats whichever field format it was written in.
TEST(LoadNASFile, ThreeFormatsGiveTheSameModel) {
  NasDir t;
  Model *small = LoadNASFile(t.Copy("strip2_small.nas").c_str(), nullptr);
  ASSERT_NE(small, nullptr);
  for (const char *other : {"strip2_large.nas", "strip2_free.nas"}) {
    Model *m = LoadNASFile(t.Copy(other).c_str(), nullptr);
    ASSERT_NE(m, nullptr) << other;
    // These counts are fatal checks because the loops below index six nodes and two elements.
    ASSERT_EQ(m->num_nodes, 6) << other;
    ASSERT_EQ(m->num_elems, 2) << other;
    EXPECT_EQ(m->num_edges, small->num_edges) << other;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(m->nodes[i]->label, small->nodes[i]->label) << other;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(m->nodes[i]->coord[0][k], small->nodes[i]->coord[0][k]) << other;
    }
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(m->elements[e]->kind, ELEM_QUAD4);
      EXPECT_EQ(m->elements[e]->label, small->elements[e]->label);
      // conn holds 1-based positions in the node list, not labels, so equal conn also needs the
      // nodes in equal order.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(m->elements[e]->conn[k], small->elements[e]->conn[k]) << other;
    }
    DestroyModel(m);
  }
  EXPECT_FLOAT_EQ(small->nodes[5]->coord[0][2], 0.5f);
  // Two quadrilaterals with one common edge: 2 * 4 - 1 = 7, so the shared edge must be counted
  // once.
  EXPECT_EQ(small->num_edges, 7);
  EXPECT_FALSE(t.HasReport());
  DestroyModel(small);
}

// Expected counts for one fixture. Edges are counted once however many elements share them, and
// run between corners: in quad8_tria6.nas a quadrilateral and a triangle share one edge, 4 + 3 - 1
// = 6, although the file has 12 nodes.
struct FixtureCase {
  const char *file;
  int nodes, elems, edges, min_label, max_label;
};

TEST(LoadNASFile, FixtureMeshes) {
  const FixtureCase cases[] = {
      {"patch2x2.nas", 9, 4, 12, 1, 9},
      {"plate_hole.nas", 16, 8, 24, 101, 116},
      {"quad8_tria6.nas", 12, 2, 6, 1, 12},
  };
  for (const FixtureCase &c : cases) {
    // A new folder for each case keeps the report of an earlier case from being taken for this
    // one's.
    NasDir t;
    Model *m = LoadNASFile(t.Copy(c.file).c_str(), nullptr);
    ASSERT_NE(m, nullptr) << c.file;
    EXPECT_EQ(m->num_nodes, c.nodes) << c.file;
    EXPECT_EQ(m->num_elems, c.elems) << c.file;
    EXPECT_EQ(m->num_edges, c.edges) << c.file;
    EXPECT_EQ(m->aux->min_node_label, c.min_label) << c.file;
    EXPECT_EQ(m->max_node_label, c.max_label) << c.file;
    EXPECT_FALSE(t.HasReport()) << c.file;
    DestroyModel(m);
  }
}

// The mid-side nodes stay in the node list but leave the elements, which become a four-node and a
// three-node one. Both use nodes 3 and 9, so the two elements remain joined along that edge.
TEST(LoadNASFile, QuadraticElementsKeepTheirCorners) {
  NasDir t;
  Model *m = LoadNASFile(t.Copy("quad8_tria6.nas").c_str(), nullptr);
  ASSERT_NE(m, nullptr);
  const Element *quad = m->elements[0];
  EXPECT_EQ(quad->kind, ELEM_QUAD4);
  EXPECT_EQ(quad->nodes, 4);
  EXPECT_EQ(std::vector<int>(quad->conn, quad->conn + 4), (std::vector<int>{1, 3, 9, 7}));
  const Element *tria = m->elements[1];
  EXPECT_EQ(tria->kind, ELEM_TRIA3);
  EXPECT_EQ(tria->nodes, 3);
  EXPECT_EQ(std::vector<int>(tria->conn, tria->conn + 3), (std::vector<int>{3, 11, 9}));
  DestroyModel(m);
}

// One element card appended to a fixed set of nodes. An empty conn means that the element must be
// dropped, and report lists the exact lines in order.
struct QuadraticCase {
  const char *name;
  std::string card;
  std::vector<int> conn;  // of the one element when it is kept
  std::vector<std::string> report;
};

TEST(LoadNASFile, QuadraticCardsAndTheirMidSideLabels) {
  const std::string nodes = Square() + Grid(5, 0.5, 0, 0) + Grid(6, 1, 0.5, 0) + Grid(7, 0.5, 1, 0) + Grid(8, 0, 0.5, 0);
  const QuadraticCase cases[] = {
      {"complete CQUAD8", "CQUAD8  5       1       1       2       3       4       5       6       +Q\n+Q      7       8\n",
       {1, 2, 3, 4}, {}},
      {"undefined mid-side label of a CQUAD8",
       "CQUAD8  5       1       1       2       3       4       5       6       +Q\n+Q      7       99\n",
       {},
       {" In Element: 5, Node: 99 missed in the node list "}},
      {"undefined mid-side label of a CTRIA6", "CTRIA6  5       1       1       2       3       5       99      7\n", {},
       {" In Element: 5, Node: 99 missed in the node list "}},
      {"lowest 32-bit label as the last node",
       "CQUAD8,5,1,1,2,3,4,5,6,+Q\n+Q,7,-2147483648\n",
       {},
       {" In Element: 5, Node: -2147483648 missed in the node list "}},
      {"small-field CQUAD8 without its continuation line",
       "CQUAD8  5       1       1       2       3       4       5       6\n",
       {},
       {"Missing connectivity element 5 on line 9 ", "Error processing Nastran file.",
        " In Element: 5, Node: 0 missed in the node list "}},
      // A large-field card has no room for the last two nodes; the corners
      // make the element whatever the mid-side labels.
      {"large-field CQUAD8",
       "CQUAD8* 5               1               1               2               *Q\n"
       "*Q      3               4               98              99\n",
       {1, 2, 3, 4},
       {"Missing connectivity element 5 on line 10 ", "Error processing Nastran file."}},
  };
  for (const QuadraticCase &c : cases) {
    NasDir t;
    Model *m = LoadNASFile(t.Write("q.nas", nodes + c.card).c_str(), nullptr);
    ASSERT_NE(m, nullptr) << c.name;
    ASSERT_EQ(m->num_elems, c.conn.empty() ? 0 : 1) << c.name;
    if (!c.conn.empty()) {
      EXPECT_EQ(m->elements[0]->nodes, 4) << c.name;
      // Reading four entries fits because the kept cases here are all quadrilaterals.
      EXPECT_EQ(std::vector<int>(m->elements[0]->conn, m->elements[0]->conn + 4), c.conn) << c.name;
    }
    EXPECT_EQ(t.Report(), c.report) << c.name;
    DestroyModel(m);
  }
}

// Second-order quadrilaterals as an open-source mesher writes them: CQUAD9
// with a continuation line, beside CTRIA6 and CBAR cards.
TEST(LoadNASFile, ElementCardsNotReadAreNamedWithTheirCounts) {
  NasDir t;
  NasLoadInfo info{};
  Model *m = LoadNASFileReported(t.Copy("quad9_tria6_order2.nas").c_str(), nullptr, &info);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->num_elems, 2);  // the two CTRIA6 as their corners
  // The two triangles can use at most 12 nodes between them, so at least nine of these belong to
  // no kept element: nodes stay even when the cards using them are not read.
  EXPECT_EQ(m->num_nodes, 21);
  EXPECT_EQ(info.skipped_cards, 2);
  EXPECT_STREQ(info.skipped_names, "CQUAD9 2");
  // The continuation lines belong to their cards and name nothing; CBAR is
  // no shell element and stays unnamed.
  EXPECT_EQ(t.Report(), (std::vector<std::string>{"Error processing Nastran file.", "Element cards not read: CQUAD9 2"}));
  DestroyModel(m);
}

// An empty names string also means that no report file may appear.
struct SkippedCase {
  const char *name;
  std::string cards;
  const char *names;  // the names and counts told
};

TEST(LoadNASFile, ShellElementCardNamesNotRead) {
  // One readable element stands before the skipped cards, so a count of 1 shows that they neither
  // add elements nor spoil the one already read.
  const std::string kept = Square() + Quad(1, 1, 2, 3, 4);
  // Names are counted in the order they first appear: CQUADR comes on the first and third cards
  // and is told once, as CQUADR 2, ahead of CTRIAR. The large-field star is left off the name,
  // while the case is kept as written. Matching is case-sensitive, so ctria6 is not read as a
  // CTRIA6.
  const SkippedCase cases[] = {
      {"other element families", "CQUADR  2       1       1       2       3       4\n"
                                 "CTRIAR  3       1       1       2       3\n"
                                 "CQUADR  4       1       1       2       3       4\n"
                                 "CQUAD   5       1       1       2       3       4\n",
       "CQUADR 2, CTRIAR 1, CQUAD 1"},
      {"large and free field, lower case", "CQUAD9* 6               1               1               2\n*\n"
                                           "ctria6,7,1,1,2,3,4,5,6\n",
       "CQUAD9 1, ctria6 1"},
      // Names that merely hold a kept one are no such card: their elements
      // are lost, and named with the bytes before the name.
      {"stray bytes before a name", "\xBB\xBF""CQUAD4 2       1       1       2       3       4\n"
                                    "XCTRIA3 3       1       1       2       3\n",
       "\xBB\xBF""CQUAD4 1, XCTRIA3 1"},
      {"cards of no shell element", "CBAR    8       1       1       2\nCHEXA   9       1       1       2\n"
                                    "RBE2    10      1       123456  2\n",
       ""},
  };
  for (const SkippedCase &c : cases) {
    NasDir t;
    NasLoadInfo info{};
    Model *m = LoadNASFileReported(t.Write("s.nas", kept + c.cards).c_str(), nullptr, &info);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->num_elems, 1) << c.name;
    EXPECT_STREQ(info.skipped_names, c.names) << c.name;
    EXPECT_EQ(t.HasReport(), c.names[0] != '\0') << c.name;
    if (c.names[0]) {
      // The line about skipped cards closes the report, after the general error line.
      EXPECT_EQ(t.Report().back(), std::string("Element cards not read: ") + c.names) << c.name;
    }
    DestroyModel(m);
  }
}

// The list of names has a limit, but the card count does not stop there: three names past the
// limit still add to skipped_cards and are summed up at the end of the text.
TEST(LoadNASFile, ManySkippedNamesStayBounded) {
  NasDir t;
  std::string text = Square() + Quad(1, 1, 2, 3, 4);
  // Each name is different, so each takes a place of its own. CQUADX0 gets one space to fill its
  // field, and CQUADX10 fills it exactly.
  for (int i = 0; i < NAS_MAX_SKIPPED_NAMES + 3; ++i) text += Col("CQUADX" + std::to_string(i), 8) + "2       1       1\n";
  NasLoadInfo info{};
  Model *m = LoadNASFileReported(t.Write("many.nas", text).c_str(), nullptr, &info);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(info.skipped_cards, NAS_MAX_SKIPPED_NAMES + 3);
  const std::string names = info.skipped_names;
  // Both compared pieces are exactly 20 characters long, so the checks cover the two ends of the
  // text whatever the limit is.
  EXPECT_EQ(names.substr(0, 20), "CQUADX0 1, CQUADX1 1");
  EXPECT_EQ(names.substr(names.size() - 20), ", 3 of further names");
  DestroyModel(m);
}

// A file holding one node card, with the label and coordinates expected from it. An empty report
// means that the file must not exist.
struct NodeCase {
  const char *name;
  std::string line;
  int label;
  float x, y, z;
  std::vector<std::string> report;
};

TEST(LoadNASFile, NodeCardForms) {
  // An exponent may come without its letter: 1.5-3 is 0.0015 and -2.5+1 is -25. A coordinate that
  // cannot be converted becomes 0 while the others on its card stay, and the model is still
  // returned. Each bad field echoes the card and then names the error, but the closing line names
  // just the first, Y. The line about missing connectivity comes along with other errors: the good
  // cards here have no elements either and leave no report.
  const NodeCase cases[] = {
      {"free field", "GRID,7,,1.0,2.0,3.0\n", 7, 1, 2, 3, {}},
      {"two coordinates", "GRID    8               1.0     2.0\n", 8, 1, 2, 0, {}},
      {"implicit exponents", "GRID    9               1.5-3   1.-3    -2.5+1\n", 9, 0.0015f, 0.001f, -25, {}},
      {"large field", Col("GRID*", 8) + Col("10", 32) + Col("1.0", 16) + "2.0\n*       3.0\n", 10, 1, 2, 3, {}},
      {"single character at the line end", "GRID    11              1.0     2.0     3\n", 11, 1, 2, 3, {}},
      // The exponent letter D, as double-precision writers put it, in
      // every field form.
      {"D exponents, small field", "GRID    12              3.0D0   1.0D-3  1.0d+2\n", 12, 3, 0.001f, 100, {}},
      {"D exponents, large field", Col("GRID*", 8) + Col("13", 32) + Col("-2.5D+1", 16) + "25.D-2\n*       .5d0\n",
       13, -25, 0.25f, 0.5f, {}},
      {"D exponents, free field", "GRID,14,,1.0D-3, 2.5d0 ,-1.5D+1\n", 14, 0.001f, 2.5f, -15, {}},
      {"not a number",
       "GRID    15              1.0     nan     3.0D\n",
       15,
       1,
       0,
       0,
       {"GRID    15              1.0     nan     3.0D", "Error converting Y coordinate nan      on line 1 ",
        "GRID    15              1.0     nan     3.0D", "Error converting Z coordinate 3.0D on line 1 ",
        "Error processing Nastran file.", "No connectivity information found in file.",
        "GRID 15 on line 1 has the Y coordinate nan, which is not a number"}},
  };
  for (const NodeCase &c : cases) {
    NasDir t;
    Model *m = LoadNASFile(t.Write("n.nas", c.line).c_str(), nullptr);
    ASSERT_NE(m, nullptr) << c.name;
    ASSERT_EQ(m->num_nodes, 1) << c.name;
    const Node *n = m->nodes[0];
    EXPECT_EQ(n->label, c.label) << c.name;
    EXPECT_FLOAT_EQ(n->coord[0][0], c.x) << c.name;
    EXPECT_FLOAT_EQ(n->coord[0][1], c.y) << c.name;
    EXPECT_FLOAT_EQ(n->coord[0][2], c.z) << c.name;
    EXPECT_EQ(t.HasReport(), !c.report.empty()) << c.name;
    if (!c.report.empty()) {
      EXPECT_EQ(t.Report(), c.report) << c.name;
    }
    DestroyModel(m);
  }
}

// Three elements are read and the third names node 99, which has no card. It is removed after the
// other two have been kept, so the control record must hold the count that remains, 2, and not the
// 3 that were read.
TEST(LoadNASFile, ElementWithUnknownNodeIsDropped) {
  NasDir t;
  std::string text = Square() + Grid(5, 2, 0, 0) + Grid(6, 2, 1, 0) + Quad(1, 1, 2, 3, 4) + Quad(2, 2, 5, 6, 3) +
                     Quad(3, 1, 2, 99, 4);
  Model *m = LoadNASFile(t.Write("missing.nas", text).c_str(), nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->num_elems, 2);
  // The elements before the dropped one keep their file order, so index 1 holds label 2.
  EXPECT_EQ(m->elements[1]->label, 2);
  EXPECT_EQ(*KMILineValue(m->control, 2), 2);
  EXPECT_EQ(t.Report(), (std::vector<std::string>{" In Element: 3, Node: 99 missed in the node list ",
                                                  "3 elements read, 1 of them name nodes the file does not have"}));
  DestroyModel(m);
}

// One GRID id at two places is refused, naming both cards (the model the
// reader returns takes the later); at one place, however written, it is
// one node, the first card's, as if the file gave it once.
TEST(LoadNASFile, RepeatedGridLabel) {
  {
    NasDir t;
    NasLoadInfo info{};
    Model *m = LoadNASFileReported(t.Write("dup.nas", Square() + Grid(2, 5, 0, 0) + Quad(1, 1, 2, 3, 4)).c_str(),
                                   nullptr, &info);
    ASSERT_NE(m, nullptr);
    // Both cards stay in the node list, and label 2 now resolves to the fifth node, the later
    // card, instead of the second.
    EXPECT_EQ(m->elements[0]->conn[1], 5);
    const std::string twice = "GRID 2 is given at two places, on line 2 (1, 0, 0) and on line 5 (5, 0, 0): give each "
                              "node one id";
    EXPECT_STREQ(info.refused, twice.c_str());
    // The refusal text is also the last line of the report, so it can be read in either place.
    EXPECT_EQ(t.Report(), (std::vector<std::string>{
                              "Node label 2 is defined more than once; the last GRID card is used.", twice}));
    DestroyModel(m);
  }
  NasDir t;
  const std::string once = Square() + Quad(1, 1, 2, 3, 4);
  // Node 2 comes again in free field with its numbers spelled differently, and node 3 as an
  // identical card. Sameness is judged by the values, not the text, so six cards must give four
  // nodes.
  const std::string repeated = Square() + "GRID,2,,1.00,0.0,.0\n" + Grid(3, 1, 1, 0) + Quad(1, 1, 2, 3, 4);
  Model *ref = LoadNASFile(t.Write("once.nas", once).c_str(), nullptr);
  NasLoadInfo info{};
  Model *m = LoadNASFileReported(t.Write("repeated.nas", repeated).c_str(), nullptr, &info);
  ASSERT_TRUE(ref && m);
  EXPECT_FALSE(t.HasReport());
  EXPECT_STREQ(info.refused, "");
  ASSERT_EQ(m->num_nodes, ref->num_nodes);
  for (int i = 0; i < m->num_nodes; ++i) EXPECT_EQ(m->nodes[i]->label, ref->nodes[i]->label);
  EXPECT_EQ(std::vector<int>(m->elements[0]->conn, m->elements[0]->conn + 4),
            std::vector<int>(ref->elements[0]->conn, ref->elements[0]->conn + 4));
  // The control record counts nodes after the repeats are merged.
  EXPECT_EQ(*KMILineValue(m->control, 1), 4);
  DestroyModel(m);
  DestroyModel(ref);
}

// Runs one error below the limit and one exactly at it, since the change from a model to none must
// fall between 79 and 80.
TEST(LoadNASFile, EightyConnectivityErrorsRejectTheFile) {
  for (int errors : {79, 80}) {
    NasDir t;
    std::string text = Square() + Quad(1, 1, 2, 3, 4);
    for (int i = 0; i < errors; ++i) text += "CQUAD4  " + Col(std::to_string(100 + i), 8) + "1       1       2\n";
    Model *m = LoadNASFile(t.Write("errors.nas", text).c_str(), nullptr);
    ASSERT_TRUE(t.HasReport()) << errors;
    std::vector<std::string> report = t.Report();
    // The message slots, then the elements lost, which no full list hides.
    ASSERT_EQ(report.size(), 81u) << errors;
    // The messages keep the order of the file, so the first slot names the first faulty card.
    EXPECT_EQ(report[0], "Missing connectivity element 100 on line 6.");
    // With 79 errors the slots hold 79 messages and the general error line; with 80 the errors
    // fill them and that line has no room. Either way the line on lost elements comes after the 80
    // slots, at index 80. It counts the good element among those read: 80 and 81.
    EXPECT_EQ(report[80], std::to_string(errors + 1) + " elements read, " + std::to_string(errors) +
                              " of them name nodes the file does not have");
    if (errors == 79) {
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->num_elems, 1);  // the faulty ones lose their label 0 nodes
      EXPECT_EQ(report[79], "Error processing Nastran file.");
    } else {
      EXPECT_EQ(m, nullptr);
    }
    DestroyModel(m);
  }
}

// Elements without nodes are refused outright: no model is returned, but the report beside the
// input still gives the reason.
TEST(LoadNASFile, ElementsWithoutAnyGridAreRejected) {
  NasDir t;
  Model *m = LoadNASFile(t.Copy("robust_elements_no_grid.nas").c_str(), nullptr);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(t.Report(), (std::vector<std::string>{"Error processing Nastran file.", "Zero nodes found in file."}));
}

TEST(LoadNASFile, ControlRecordAndStateBits) {
  // The control record takes its date from this clock as one number: 2031 * 10000 + 3 * 100 + 9 =
  // 20310309.
  SetFakeClock(2031, 3, 9);
  NasDir t;
  Model *m = LoadNASFile(t.Copy("plate_hole.nas").c_str(), nullptr);
  // The clock is moved on before the first check, because a fatal check that failed would
  // otherwise leave the 2031 date for later tests.
  SetFakeClock(2026, 12, 15);
  ASSERT_NE(m, nullptr);
  KMIControl *ctl = m->control;
  EXPECT_EQ(*KMIContValue(ctl, 5, 5), 3);
  EXPECT_EQ(*KMILineValue(ctl, 1), 16);
  EXPECT_EQ(*KMILineValue(ctl, 2), 8);
  EXPECT_EQ(*KMIContValue(ctl, 1, 4), 20310309);
  // Everything else is cleared, the defaults included.
  long others = 0;
  // Adds 1 for each field that is not zero. The four values checked above are such fields, so a
  // total of 4 leaves no room for another one.
  for (int i = 0; i < KMI_CONTROL_FIELDS; ++i) others += ctl->f[i] != 0;
  EXPECT_EQ(others, 4);
  EXPECT_EQ(GetModelState(m, STATE_BC_OPENED), 1);
  // The reader's state bit must not stay set once loading has ended.
  EXPECT_EQ(GetModelState(m, STATE_READER), 0);
  EXPECT_EQ(m->last_property_id, 2);
  EXPECT_EQ(m->max_elem_label, 1008);
  DestroyModel(m);
}

// The new model is linked in front of the one passed in, and both links are checked.
TEST(LoadNASFile, TemplateModelFollowsTheNewModel) {
  NasDir t;
  Model *tmpl = CreateModel(nullptr, 0, 0, 0);
  Model *m = LoadNASFile(t.Copy("strip2_small.nas").c_str(), tmpl);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->next, tmpl);
  EXPECT_EQ(tmpl->prev, m);
  // Destroying the new model has to take it out of the list; otherwise tmpl->prev would point at
  // freed memory when tmpl is destroyed in turn.
  DestroyModel(m);
  EXPECT_EQ(tmpl->prev, nullptr);
  DestroyModel(tmpl);
}

// The absent path lies in this test's folder, so a report written for it would show up there.
TEST(LoadNASFile, MissingFileGivesNullAndNoReport) {
  NasDir t;
  EXPECT_EQ(LoadNASFile(nullptr, nullptr), nullptr);
  EXPECT_EQ(LoadNASFile(t.Path("absent.nas").c_str(), nullptr), nullptr);
  EXPECT_FALSE(t.HasReport());
}

// The name after the last separator is replaced, whichever of the two separators that is, and the
// separator itself stays. So /c.nas keeps its root slash, and a bare name gives a report in the
// current folder.
TEST(NasReportPath, DirectoryOfTheInput) {
  EXPECT_EQ(NasReportPath("a/b/c.nas"), "a/b/NasReadError.txt");
  EXPECT_EQ(NasReportPath("c.nas"), "NasReadError.txt");
  EXPECT_EQ(NasReportPath("a\\b.nas"), "a\\NasReadError.txt");
  EXPECT_EQ(NasReportPath("x\\y/z.nas"), "x\\y/NasReadError.txt");
  EXPECT_EQ(NasReportPath("/c.nas"), "/NasReadError.txt");
}

// A report cut by a full disk (a file-size limit, in a child) fails, and so
// does one whose folder is missing. A link or FIFO under the report's name
// gives way to a new report; what the link led to stays as it was.
TEST(NasWriteReport, ReportThatCannotBeWrittenInFullFails) {
  NasDir t;
  NastranState *state = CreateNastranState();
  ASSERT_NE(state, nullptr);
  NasAddMessage(state, "Error processing Nastran file.");
  // 0 means that the report was written, 1 that it was not.
  EXPECT_EQ(NasWriteReport(state, t.Path("in.nas").c_str()), 0);
  EXPECT_EQ(NasWriteReport(state, t.Path("no/such/dir/in.nas").c_str()), 1);
  // fork copies unwritten output buffers, so they are emptied first to keep text from appearing
  // twice.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    // Going over the file-size limit raises SIGXFSZ, which ends a process by default. With the
    // signal ignored the write fails instead, and the function can return its result.
    signal(SIGXFSZ, SIG_IGN);
    // Eight bytes cannot hold the message, which is 30 characters long. The limit is set in the
    // child, so the parent can go on writing files.
    struct rlimit limit = {8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit hands the result to the parent without running destructors or the remaining tests in
    // the child; the parent still needs the folder that t stands for.
    _exit(NasWriteReport(state, t.Path("in.nas").c_str()));
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);

  alarm(20);  // an open that waits for the FIFO's other end
  const std::string report = t.Path("NasReadError.txt");
  const std::string other = t.Write("other.txt", "kept\n");
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    // symlink and mkfifo fail when the name is taken, so the report from the step before goes
    // first. For a link this removes the link, not its target.
    fs::remove(report);
    ASSERT_EQ(0, kind == 0 ? symlink(other.c_str(), report.c_str()) : mkfifo(report.c_str(), 0644));
    EXPECT_EQ(NasWriteReport(state, t.Path("in.nas").c_str()), 0);
    // symlink_status does not follow links, so a link left in place would fail here even though it
    // leads to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(report)));
    EXPECT_EQ(t.Report(), std::vector<std::string>{"Error processing Nastran file."});
  }
  // Cancels the pending alarm, which would otherwise end the whole test process during a later
  // test.
  alarm(0);
  EXPECT_EQ(t.Read("other.txt"), "kept\n");
  DestroyNastranState(state);
}

// A report kept open takes the next read's lines under a line naming its
// file, whatever was put under the report's name in between: a hard link
// made there to another file leaves that file as it was.
TEST(LoadNASFile, KeptReportTakesTheNextReadWhateverStandsUnderItsName) {
  NasDir t;
  const std::string part = t.Write("part.nas", "GRID    1               1.0     x\n");
  const std::string binder = t.Write("binder.nas", "GRID    1               y\n");
  const std::string other = t.Write("other.txt", "kept\n");
  const std::string report = t.Path("NasReadError.txt");
  NasLoadInfo info{};
  // Asks the reader to leave the report open in info.report; the same info then carries that
  // stream into the second read.
  info.keep_report = 1;
  Model *m = LoadNASFileReported(part.c_str(), nullptr, &info);
  ASSERT_NE(info.report, nullptr);
  EXPECT_EQ(info.report_failed, 0);
  // The second name keeps the report's contents reachable after its own name is removed and given
  // to other.txt. Lines written through the open stream must land in saved.txt, while a report
  // reopened by name would write into other.txt.
  ASSERT_EQ(link(report.c_str(), t.Path("saved.txt").c_str()), 0);
  ASSERT_EQ(unlink(report.c_str()), 0);
  ASSERT_EQ(link(other.c_str(), report.c_str()), 0);
  std::FILE *kept = info.report;
  Model *b = LoadNASFileReported(binder.c_str(), nullptr, &info);
  EXPECT_EQ(info.report, kept);
  EXPECT_EQ(info.report_failed, 0);
  // Closing the stream is left to the caller. It also flushes the buffered lines, so it has to
  // come before saved.txt is read.
  std::fclose(info.report);
  EXPECT_EQ(t.Read("other.txt"), "kept\n");
  // The part's lines, then under the binder's name its own.
  const std::string saved = t.Read("saved.txt");
  // find gives npos, the largest value, for missing text, so the two order checks below also fail
  // when either of the first two is missing. A missing binder_line would pass them and needs its
  // own check.
  const std::size_t part_line = saved.find("Error converting Y coordinate x on line 1 \n");
  const std::size_t named = saved.find("\nReading " + binder + ":\n");
  const std::size_t binder_line = saved.find("Error converting X coordinate y on line 1 \n");
  EXPECT_LT(part_line, named) << saved;
  EXPECT_LT(named, binder_line) << saved;
  EXPECT_NE(binder_line, std::string::npos) << saved;
  if (m) DestroyModel(m);
  if (b) DestroyModel(b);
}

TEST(LoadNASFile, ReportReplacesAnOldOneAndFollowsRelativePaths) {
  NasDir t;
  // The old report has three lines. The new one must have exactly five, so text added to the old
  // would be noticed.
  t.Write("NasReadError.txt", "old line\nold line\nold line\n");
  t.Write("bad.nas", "GRID    1               1.0     x\n");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // With the folder as current directory, a bare file name must put the report there. The old
  // directory is restored before the checks that follow the load.
  ASSERT_EQ(chdir(t.dir.c_str()), 0);
  Model *m = LoadNASFile("bad.nas", nullptr);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_NE(m, nullptr);
  std::vector<std::string> report = t.Report();
  ASSERT_EQ(report.size(), 5u);
  EXPECT_EQ(report[1], "Error converting Y coordinate x on line 1 ");
  EXPECT_EQ(report[4], "GRID 1 on line 1 has the Y coordinate x, which is not a number");
  DestroyModel(m);
}

TEST(LoadNASFile, GrowsPastTheInitialCapacity) {
  const int nx = 330, ny = 310;  // 102300 quadrilaterals on 102941 nodes
  std::string text;
  // Reserves 12 MiB so that the long text is not moved again and again as it grows.
  text.reserve(12 << 20);
  // Nodes are numbered row by row from 1, with 331 in a row, so the node above another has a label
  // 331 higher.
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) text += "GRID," + std::to_string(j * (nx + 1) + i + 1) + ",," + std::to_string(i) + "," + std::to_string(j) + ",0\n";
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // a is the corner with the lowest label. The first element gets nodes 1, 2, 333 and 332,
      // going round the cell.
      int a = j * (nx + 1) + i + 1;
      text += "CQUAD4," + std::to_string(j * nx + i + 1) + ",1," + std::to_string(a) + "," + std::to_string(a + 1) +
              "," + std::to_string(a + nx + 2) + "," + std::to_string(a + nx + 1) + "\n";
    }
  NasDir t;
  Model *m = LoadNASFile(t.Write("big.nas", text).c_str(), nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->num_nodes, (nx + 1) * (ny + 1));
  EXPECT_EQ(m->num_elems, nx * ny);
  const Element *last = m->elements[nx * ny - 1];
  // The last cell starts at node 309 * 331 + 330 = 102609, and its third corner is 332 further on,
  // at 102941, the last node of the mesh.
  EXPECT_EQ(last->conn[2], (nx + 1) * (ny + 1));
  EXPECT_FLOAT_EQ(m->nodes[m->num_nodes - 1]->coord[0][0], static_cast<float>(nx));
  EXPECT_EQ(*KMILineValue(m->control, 2), nx * ny);
  EXPECT_FALSE(t.HasReport());
  DestroyModel(m);
}

TEST(LoadNASFileIntoModel, ReadsIntoAnExistingModel) {
  NasDir t;
  Model *m = CreateModel(nullptr, 0, 0, 0);
  // A leftover maximum above the labels in the file must be replaced by the file's own 6, not kept
  // as the larger value.
  m->max_node_label = 500;
  // 0 means that the mesh was read and 1 that it was not.
  EXPECT_EQ(LoadNASFileIntoModel(t.Copy("strip2_free.nas").c_str(), m), 0);
  EXPECT_EQ(m->num_nodes, 6);
  EXPECT_EQ(m->num_elems, 2);
  EXPECT_EQ(m->max_node_label, 6);
  // A second file replaces the first mesh.
  EXPECT_EQ(LoadNASFileIntoModel(t.Copy("patch2x2.nas").c_str(), m), 0);
  EXPECT_EQ(m->num_nodes, 9);
  EXPECT_EQ(m->num_elems, 4);
  // A rejected file leaves no mesh.
  EXPECT_EQ(LoadNASFileIntoModel(t.Copy("robust_elements_no_grid.nas").c_str(), m), 1);
  EXPECT_EQ(m->num_elems, 0);
  EXPECT_EQ(m->elements, nullptr);
  EXPECT_EQ(LoadNASFileIntoModel(t.Path("absent.nas").c_str(), m), 1);
  EXPECT_EQ(LoadNASFileIntoModel(nullptr, m), 1);
  DestroyModel(m);
}

}  // namespace
