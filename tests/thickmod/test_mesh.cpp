// Mesh file reader, target-tool selection and orientation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dyna_test_util.h"
#include "fixtures.h"
#include "solver_test_util.h"

namespace {

// Feeds deck and mesh texts to ReadDeckAndMesh and checks the record it fills: the id maps, which
// elements and nodes are selected, the node order after orientation, and the code and text of a
// fault. The deck decides the selection: kPunchDeck picks the elements of part 1, while a deck of
// "*END" alone has no part list and selects them all. NodeById and ElementById return pointers
// into the record's tables, so the record must outlive them. Some records are examined after a
// failed read, as the tables filled up to then are still there.
std::string DataText(const std::string &name) {
  // Binary mode keeps the line ends as they stand in the file. A file that cannot be opened gives
  // an empty text, which shows up as a failed count or code in the test.
  std::ifstream in(DataPath(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both lines begin with "$", yet the word in the second assigns the keywords below it to the
// punch. Tests with a part of their own start from this instead of the full deck.
const std::string kPunch = "$---+----1----+----2\n$             PUNCH\n";
// The punch's part 1 with its section and material.
const std::string kPunchDeck = kPunch + Lines({"*PART", "punch", "1 1 1", "*SECTION_SHELL", "1 2", "1 1 1 1",
                                               "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "1 7.9e-9 210000",
                                               "*END"});

// Gives all four slots, so comparing them also shows whether an element is a triangle: its last
// slot is 0, which is no valid id.
std::vector<int> Nodes(const DynaElement *e) { return {e->nodes[0], e->nodes[1], e->nodes[2], e->nodes[3]}; }

TEST(DynaMesh, PunchOfTheFixtureMesh) {
  WorkIn data(DataPath("thickmod"));  // where the deck's include stands
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(DataText("thickmod/punch_deck.dyn"), DataText("thickmod/punch_mesh.k"), &rc);
  ASSERT_EQ(rc, 0);
  const MeshTable *nt = d->node_table, *et = d->element_table;
  EXPECT_EQ(nt->count, 13);
  EXPECT_EQ(et->count, 6);
  // Elements 11 to 15 belong to the punch and 21 to the die. The selected range is that of the
  // punch alone, and so is the node range 1 to 10 out of 13 nodes.
  EXPECT_EQ(et->selected_count, 5);
  EXPECT_EQ(nt->selected_count, 10);
  EXPECT_EQ(et->min_selected_id, 11);
  EXPECT_EQ(et->max_selected_id, 15);
  EXPECT_EQ(nt->min_selected_id, 1);
  EXPECT_EQ(nt->max_selected_id, 10);
  EXPECT_EQ(NodeById(d.get(), 9)->selected, 1);  // shared with the die element
  EXPECT_EQ(NodeById(d.get(), 11)->selected, 0);
  EXPECT_DOUBLE_EQ(NodeById(d.get(), 10)->x, 3.0);
  EXPECT_DOUBLE_EQ(NodeById(d.get(), 10)->y, 0.5);
  const DynaElement *tri = ElementById(d.get(), 15);
  EXPECT_EQ(tri->node_count, 3);
  // A triangle keeps its three nodes in the first slots, and the fourth is 0.
  EXPECT_EQ(Nodes(tri), (std::vector<int>{3, 10, 6, 0}));
  EXPECT_EQ(Nodes(ElementById(d.get(), 11)), (std::vector<int>{1, 2, 5, 4}));  // already upward
  EXPECT_EQ(ElementById(d.get(), 11)->part, &d->part_list->parts[0]);
  EXPECT_EQ(ElementById(d.get(), 21)->selected, 0);
  // An element outside the selection has no part to point to, so code that follows the pointer
  // must check the selection first.
  EXPECT_EQ(ElementById(d.get(), 21)->part, nullptr);
  ASSERT_TRUE(d->spcs);
  EXPECT_EQ(d->spcs->count, 2);
  // Both constraints stay in the table; only one is on a selected node.
  EXPECT_EQ(d->spcs->selected_count, 1);
  EXPECT_EQ(d->spcs->records[0].node, NodeById(d.get(), 1));
  EXPECT_EQ(d->spcs->records[0].dof[1], 1);
  EXPECT_EQ(d->spcs->records[1].dof[1], 0);
  // Id maps of the deck tables.
  EXPECT_EQ(d->curves->min_id, 5);
  // The curves are not stored by rising id: the lookup gives the record's place in the table, so
  // id 5 is at 2 and id 7 at 0. Id 6 lies between the smallest and largest id but is not defined,
  // hence -1.
  EXPECT_EQ(d->curves->max_id, 8);
  EXPECT_EQ(IdIndexLookup(&d->curves->by_id, 5), 2);
  EXPECT_EQ(IdIndexLookup(&d->curves->by_id, 6), -1);
  EXPECT_EQ(IdIndexLookup(&d->curves->by_id, 7), 0);
  EXPECT_EQ(IdIndexLookup(&d->part_list->by_id, d->part_list->parts[0].id), 0);
}

// Orientation is settled separately for each connected patch of selected elements. Elements 1 and
// 2 share the edge 2-3 and both face down, so the pair is turned; element 3 touches neither and
// faces up.
TEST(DynaMesh, DownwardSelectionIsReversedAndOtherToolsAreNot) {
  const std::string mesh = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", "5 2 0 0", "6 5 0 0", "7 6 0 0",
                                  "8 6 1 0", "*ELEMENT_SHELL", "1 1 1 4 3 2", "2 1 2 3 5", "3 1 6 7 8", "4 2 4 3 2 1",
                                  "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, mesh, &rc);
  ASSERT_EQ(rc, 0);
  // The file has 1 4 3 2, which runs clockwise seen from above. Read backwards it is 2 3 4 1, so
  // the whole order is reversed and the starting node changes too.
  EXPECT_EQ(Nodes(ElementById(d.get(), 1)), (std::vector<int>{2, 3, 4, 1}));
  // Only the three nodes in use are reversed, 2 3 5 to 5 3 2; the 0 of the unused slot stays last.
  EXPECT_EQ(Nodes(ElementById(d.get(), 2)), (std::vector<int>{5, 3, 2, 0}));
  EXPECT_EQ(Nodes(ElementById(d.get(), 3)), (std::vector<int>{6, 7, 8, 0}));  // a patch of its own, upward: kept
  // This one faces down as well, but it is not selected and so keeps the order of the file.
  EXPECT_EQ(Nodes(ElementById(d.get(), 4)), (std::vector<int>{4, 3, 2, 1}));  // the die's element
}

// A wall's normal has no z component, here (0, -1, 0) for both, so it points neither up nor down.
// If the walls counted as downward, they would outvote the quad two to one and turn it over.
TEST(DynaMesh, VerticalWallsDoNotVoteOnTheOrientation) {
  // One upward quad and two walls in x-z planes.
  const std::string mesh = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", "5 1 0 1", "6 0 0 1",
                                  "7 1 1 1", "8 0 1 1", "*ELEMENT_SHELL", "1 1 1 2 3 4", "2 1 1 2 5 6",
                                  "3 1 4 3 7 8", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, mesh, &rc);
  ASSERT_EQ(rc, 0);
  // Only the quad's order is checked. Wall 2 runs the shared edge from 1 to 2 just as the quad
  // does, so the two do not agree in direction as written.
  EXPECT_EQ(Nodes(ElementById(d.get(), 1)), (std::vector<int>{1, 2, 3, 4}));
}

// The codes are given as plain numbers, so renumbering them shows up here. Code 31 covers both a
// mesh without elements and one whose elements all belong to other parts.
TEST(DynaMesh, FailureCodes) {
  struct Case {
    const char *name;
    std::string deck, mesh;
    int rc;
  } cases[] = {
      {"no elements", kPunchDeck, Lines({"*NODE", "1 0 0 0", "*END"}), 31},
      {"no element of the punch", kPunchDeck, Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 0 1 0", "*ELEMENT_SHELL",
                                                     "1 2 1 2 3", "*END"}), 31},
      {"no nodes", kPunchDeck, Lines({"*ELEMENT_SHELL", "1 1 1 2 3", "*END"}), 32},
      {"missing element node", kPunchDeck, Lines({"*NODE", "1 0 0 0", "2 1 0 0", "*ELEMENT_SHELL", "1 1 1 2 3",
                                                  "*END"}), 33},
      {"part without material", kPunch + Lines({"*PART", "p", "1 1 1", "*SECTION_SHELL", "1", "1", "*END"}),
       Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 0 1 0", "*ELEMENT_SHELL", "1 1 1 2 3", "*END"}), 52},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(c.deck, c.mesh, &rc);
    EXPECT_EQ(rc, c.rc);
  }
  // An element of another tool may name a node the mesh lacks.
  int rc = -1;
  // Compare the case of code 33, where the missing node belongs to a punch element. Here node 99
  // is named by element 2 of part 2, so the read succeeds.
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 0 1 0", "*ELEMENT_SHELL",
                                                 "1 1 1 2 3", "2 2 1 2 99", "*END"}), &rc);
  EXPECT_EQ(rc, 0);
}

// Blank lines stand between an element line and its card as between element
// lines; so do those of a file whose CRLF line ends were converted again
// (CR CR LF: a line, then an empty one).
TEST(DynaMesh, ThicknessAndAngleCardsAreNoElements) {
  // Each of these keywords puts a card of values after an element line, and the OFFSET form a
  // second one. A reader that loses count would take a card for an element or an element for a
  // card.
  const char *blocks[] = {"*ELEMENT_SHELL_THICKNESS", "*ELEMENT_SHELL_BETA", "*ELEMENT_SHELL_THICKNESS_OFFSET"};
  for (const char *block : blocks) {
    const bool offset = std::string(block).find("OFFSET") != std::string::npos;
    // Where the form has no second card, a "$" comment line takes its place, so every form has the
    // same number of lines and also tests comments between a card and the next element.
    const std::string mesh = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", block, "1 1 1 2 3 4",
                                    "$ thickness", "1.0 1.0 1.0 1.0", offset ? "0.5" : "$", "2 1 1 3 4",
                                    "0.5 0.5 0.5", offset ? "0.0" : "$", "*ELEMENT_SHELL", "3 1 1 2 3", "*END"});
    // Replacing every line end puts an empty or blank line after each line, including between an
    // element and its card.
    const std::pair<const char *, std::string> layouts[] = {{"as written", mesh},
                                                            {"empty lines", Replaced(mesh, "\n", "\n\n")},
                                                            {"blank lines", Replaced(mesh, "\n", "\n  \t\n")},
                                                            {"CR CR LF", Replaced(mesh, "\n", "\r\r\n")}};
    for (const auto &layout : layouts) {
      SCOPED_TRACE(block + std::string(", ") + layout.first);
      int rc = -1;
      DynaPtr d = ReadDeckAndMesh(kPunchDeck, layout.second, &rc);
      ASSERT_EQ(rc, 0);
      // A card read as an element would raise the count or upset the id range; an element
      // swallowed as a card would lower the count. Element 3 stands under the plain keyword, where
      // no card follows.
      EXPECT_EQ(d->element_table->count, 3);
      EXPECT_EQ(d->element_table->min_id, 1);
      EXPECT_EQ(d->element_table->max_id, 3);
      EXPECT_EQ(ElementById(d.get(), 2)->node_count, 3);
      EXPECT_EQ(ElementById(d.get(), 3)->nodes[2], 3);
    }
    // Each card a blank line, all its values defaults: the next element
    // line is never taken for a card.
    const std::string blank_cards = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", block,
                                           "1 1 1 2 3 4", "", offset ? "" : "$", "2 1 1 3 4 4", "", "*ELEMENT_SHELL",
                                           "3 1 1 2 3", "*END"});
    // Element 2 has just one blank line before the next keyword, even in the OFFSET form that
    // takes two cards. The keyword must end the block and not be consumed as the missing card.
    SCOPED_TRACE(block + std::string(", cards as blank lines"));
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(kPunchDeck, blank_cards, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(d->element_table->count, 3);
    // The line names nodes 1 3 4 4; a fourth node equal to the third makes it a triangle.
    EXPECT_EQ(ElementById(d.get(), 2)->node_count, 3);
  }
}

// The first node line has an id in 8 columns and coordinates in 16 each. The x value fills its
// field, so "12340-1.234567890E+02" is one word when split at blanks, and only the columns
// separate 12340 from -123.456789.
TEST(DynaMesh, FixedFieldLinesAndLineEnds) {
  // Values that fill their fields run into the next one.
  const std::string fixedNodes = Lines({"*NODE", "   12340-1.234567890E+02 4.500000000E+01             2.5",
                                        "   12341             1.0                             3.0", "      12"
                                        "             0.0             1.0             0.0", "*ELEMENT_SHELL",
                                        "   99999       1   12340   12341      12", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, fixedNodes, &rc);
  ASSERT_EQ(rc, 0);
  const DynaNode *a = NodeById(d.get(), 12340), *b = NodeById(d.get(), 12341);
  ASSERT_TRUE(a && b);
  EXPECT_DOUBLE_EQ(a->x, -123.456789);
  EXPECT_DOUBLE_EQ(a->y, 45.0);
  EXPECT_DOUBLE_EQ(a->z, 2.5);
  EXPECT_DOUBLE_EQ(b->x, 1.0);
  // The line has just two coordinates, but the second stands in the columns of z. Split at blanks,
  // 3.0 would have become y.
  EXPECT_DOUBLE_EQ(b->y, 0.0);  // blank field
  EXPECT_DOUBLE_EQ(b->z, 3.0);
  EXPECT_EQ(ElementById(d.get(), 99999)->node_count, 3);

  // The fixture mesh with CRLF line ends reads the same.
  WorkIn data(DataPath("thickmod"));
  std::string crlf;
  // Both arms of the choice are strings because they must have one type. Every "\n" gets a "\r"
  // before it and all else is copied.
  for (char c : DataText("thickmod/punch_mesh.k")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  DynaPtr u = ReadDeckAndMesh(DataText("thickmod/punch_deck.dyn"), DataText("thickmod/punch_mesh.k"), &rc);
  DynaPtr w = ReadDeckAndMesh(DataText("thickmod/punch_deck.dyn"), crlf, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(w->node_table->count, u->node_table->count);
  EXPECT_EQ(w->element_table->selected_count, u->element_table->selected_count);
  EXPECT_EQ(Nodes(ElementById(w.get(), 15)), Nodes(ElementById(u.get(), 15)));
  EXPECT_EQ(NodeById(w.get(), 13)->y, 3.0);
}

TEST(DynaMesh, WithoutPartListEveryElementIsSelected) {
  int rc = -1;
  // A mesh of one part: the die's element 21 joins part 1.
  std::string mesh = DataText("thickmod/punch_mesh.k");
  // The new text has the same 16 characters as the old, two fields of 8, so the node columns after
  // it do not move.
  mesh.replace(mesh.find("      21       2"), 16, "      21       1");
  DynaPtr d = ReadDeckAndMesh("*END\n", mesh, &rc);
  ASSERT_EQ(rc, 0);
  // The same mesh gives 5 elements, 10 nodes and 1 constraint with the punch's deck; without a
  // part list all 6, 13 and 2 count as selected.
  EXPECT_EQ(d->element_table->selected_count, 6);
  EXPECT_EQ(d->node_table->selected_count, 13);
  EXPECT_EQ(d->spcs->selected_count, 2);
}

// Four fields of 20 columns make 80 characters, well within the buffer. A format with fewer
// conversions is allowed: the surplus values are ignored, which is how a card without z is made.
std::string Printed(const char *format, int id, double x, double y, double z) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, id, x, y, z);
  return buf;
}

// Nothing in a card names its layout, so the reader has to tell commas, 20-column fields, 8/16
// fields and loose words apart from the line itself. A wrong choice moves digits between fields,
// so every case checks the id and all three coordinates.
TEST(DynaMesh, NodeCardsInEveryLayout) {
  struct Case {
    std::string card;
    int id;
    double x, y, z;
  } cases[] = {
      {"2,10.0,,5.0", 2, 10.0, 0.0, 5.0},  // an empty comma field is blank
      {"2, 10.0 , 4.0 ,5.0,0,0", 2, 10.0, 4.0, 5.0},
      {Printed("%20d%20.1f%20.1f%20.1f", 7, 1.5, 2.5, 3.5), 7, 1.5, 2.5, 3.5},
      {Printed("%20d%20.13E%20.13E%20.13E", 2147483647, -123.456, 0.5, -7.25), 2147483647, -123.456, 0.5, -7.25},
      {Printed("%20d%20.1f%20.1f%20.1f", 8, 1.5, 9.0, 3.5).replace(40, 20, std::string(20, ' ')), 8, 1.5, 0.0, 3.5},
      // 20-column fields ending before column 73, x blank: the first 8-column
      // field is blank, so the card is no 8/16 one.
      {Printed("%20d%20.1f%20.1f", 7, 9.0, 2.5, 0.0).replace(20, 20, std::string(20, ' ')), 7, 0.0, 2.5, 0.0},
      // A left-justified id: the line runs past an 8/16 card's 72 columns.
      {Printed("%-20d%20.3f%20.3f%20.3f", 1, 123.456, 234.567, 345.678), 1, 123.456, 234.567, 345.678},
      {Printed("%8d%16.9f%16.9f%16.9f", 12345678, -0.5, 1.25, 2.0), 12345678, -0.5, 1.25, 2.0},
      {"  9    1.0   2.0   3.0", 9, 1.0, 2.0, 3.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.card);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh("*END\n", "*NODE\n" + c.card + "\n*END\n", &rc);
    ASSERT_EQ(rc, DYNA_NO_MESH_ELEMENT);  // read to the end: a mesh without elements
    // The read ended with a code other than 0, but the nodes were stored before that and can still
    // be looked up.
    const DynaNode *n = NodeById(d.get(), c.id);
    ASSERT_TRUE(n);
    EXPECT_DOUBLE_EQ(n->x, c.x);
    EXPECT_DOUBLE_EQ(n->y, c.y);
    EXPECT_DOUBLE_EQ(n->z, c.z);
  }
}

// Blank lines, with or without spaces in them, are skipped between elements and do not end the
// block. Spaces around a comma do not belong to the value.
TEST(DynaMesh, ElementLinesWithCommasAndBlankLines) {
  const std::string mesh = Lines({"*NODE", "1,0,0,0", "2,1,0,0", "3,1,1,0", "4,0,1,0", "*ELEMENT_SHELL", "1,1,1,2,3,4",
                                  "", "2, 2, 1, 2, 3, 3", "   ", "3,2,1,2,3", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, mesh, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(d->element_table->count, 3);
  EXPECT_EQ(Nodes(ElementById(d.get(), 1)), (std::vector<int>{1, 2, 3, 4}));
  // The repeated last node becomes 0 although this element is of part 2 and not selected, so
  // triangles are recognised for every element and not only for those that are oriented.
  EXPECT_EQ(Nodes(ElementById(d.get(), 2)), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(ElementById(d.get(), 3)->node_count, 3);
}

// Ids anywhere in 1 .. 2^31 - 1 map through memory that follows the records.
TEST(DynaMesh, IdsSpreadOverTheWholeRange) {
  // A table indexed directly by id would need some two thousand million entries for these five
  // nodes. The ids are also out of order, so the lookup cannot rely on the order of the file.
  const std::string mesh = Lines({"*NODE", "2147483647 0 0 0", "1 1 0 0", "20000000 1 1 0", "1000 0 1 0",
                                  "555 9 9 9", "*ELEMENT_SHELL", "2000000000 1 2147483647 1 20000000 1000",
                                  "1 2 1 1000 555", "*END"});
  // The part's material has an id past 2000000000 and stands first, so the smaller id 3 would
  // reveal a lookup that falls back on the lowest id.
  const std::string deck = kPunch + Lines({"*PART", "punch", "1 7 2000000001",
                                           "*SECTION_SHELL", "7 2", "1 1 1 1",
                                           "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "2000000001 7.9e-9 210000",
                                           "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "3 7.9e-9 70000",
                                           "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(deck, mesh, &rc);
  ASSERT_EQ(rc, 0);
  const MeshTable *nt = d->node_table;
  EXPECT_EQ(nt->min_id, 1);
  EXPECT_EQ(nt->max_id, 2147483647);
  // The map has one entry for each of the five records, however far apart their ids are.
  EXPECT_EQ(nt->by_id.count, 5);
  EXPECT_DOUBLE_EQ(NodeById(d.get(), 20000000)->y, 1.0);
  EXPECT_EQ(NodeById(d.get(), 2147483647), &nt->nodes[0]);
  EXPECT_EQ(NodeById(d.get(), 555)->selected, 0);
  // Id 556 lies within the range but was not read. The next one is one more than an int can hold;
  // the lookup takes a wider type, so it is not wrapped round to a negative id.
  EXPECT_EQ(NodeById(d.get(), 556), nullptr);
  EXPECT_EQ(NodeById(d.get(), 2147483648LL), nullptr);
  EXPECT_EQ(nt->selected_count, 4);
  EXPECT_EQ(nt->min_selected_id, 1);
  EXPECT_EQ(nt->max_selected_id, 2147483647);
  EXPECT_EQ(ElementById(d.get(), 2000000000)->selected, 1);
  EXPECT_EQ(ElementById(d.get(), 1)->selected, 0);
  EXPECT_EQ(d->part_list->parts[0].material->id, 2000000001);
  // Positions follow the deck: material 2000000001 comes first and gets 0, and material 3 gets 1.
  EXPECT_EQ(IdIndexLookup(&d->materials->by_id, 2000000001), 0);
  EXPECT_EQ(IdIndexLookup(&d->materials->by_id, 3), 1);
  // Of two records with one id the later is found, as the file reads.
  DynaPtr twice = ReadDeckAndMesh("*END\n", Lines({"*NODE", "5 1 0 0", "5 1.0 0 0", "*END"}), &rc);
  // The coordinates are compared as numbers, so "1" and "1.0" agree and the repeated id is no
  // fault; the read gets as far as finding no elements.
  EXPECT_EQ(rc, DYNA_NO_MESH_ELEMENT);
  EXPECT_EQ(NodeById(twice.get(), 5), &twice->node_table->nodes[1]);
}

// A node id given twice with other coordinates names the id and both lines.
TEST(DynaMesh, NodeIdTwiceWithOtherCoordinates) {
  // Node 6 is repeated too, in a second *NODE block, but with equal coordinates, and so is not
  // reported. Node 5 differs in z only, 0 against 0.5.
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh("*END\n", Lines({"*NODE", "7 0 0 0", "5 1 0 0", "6 0 1 0", "$ c", "5 1 0 0.5",
                                               "*ELEMENT_SHELL", "1 1 5 6 7", "*NODE", "6 0 1 0", "*END"}),
                              &rc);
  EXPECT_EQ(rc, DYNA_NODE_ID_TWICE);
  EXPECT_STREQ(d->fault.text, "node 5 on line 3 (1, 0, 0) and line 6 (1, 0, 0.5); give each node one id");
}

// "*NODE %" and "*ELEMENT_SHELL %", with or without blanks before the "%":
// ids in 10 columns, read by them when they run together (the triangle runs
// the quad's edges backwards, so the orientation walk leaves both as
// written).
TEST(DynaMesh, TenColumnIdForms) {
  const char *forms[][2] = {{"*NODE %", "*ELEMENT_SHELL %"}, {"*NODE%", "*ELEMENT_SHELL%"},
                            {"*NODE \t %", "*ELEMENT_SHELL\t%"}};
  for (const auto &form : forms) {
    SCOPED_TRACE(form[0]);
    // The id takes 10 columns instead of 8 and the coordinates 16 each as before. In the last node
    // line the id and -2.5 touch, so reading it with an 8-column id would cut the id to 10000000.
    const std::string mesh = Lines({form[0], "1000000001             0.0             0.0             0.0",
                                    "1000000002             1.0             0.0             0.0         0         0",
                                    "1000000003             1.0             1.0             0.0",
                                    "  99999999             0.0             1.0             0.0",
                                    "1000000004-2.500000000E+00             0.0             0.0",
                                    form[1],
                                    "1234567890         110000000011000000002100000000399999999",
                                    "         2         1100000000310000000021000000001",
                                    "*END"});
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(kPunchDeck, mesh, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_DOUBLE_EQ(NodeById(d.get(), 1000000002)->x, 1.0);
    EXPECT_DOUBLE_EQ(NodeById(d.get(), 99999999)->y, 1.0);
    EXPECT_DOUBLE_EQ(NodeById(d.get(), 1000000004)->x, -2.5);
    // Cut every 10 columns, the element line gives 1234567890, 1, 1000000001, 1000000002,
    // 1000000003 and 99999999. The last field has only 8 characters, as the line ends there.
    EXPECT_EQ(Nodes(ElementById(d.get(), 1234567890)),
              (std::vector<int>{1000000001, 1000000002, 1000000003, 99999999}));
    EXPECT_EQ(Nodes(ElementById(d.get(), 2)), (std::vector<int>{1000000003, 1000000002, 1000000001, 0}));
    EXPECT_EQ(ElementById(d.get(), 2)->part_id, 1);
  }
}

TEST(DynaMesh, FieldsThatAreNoNumbersStopTheMesh) {
  struct Case {
    std::string mesh;
    const char *text;
    int line;
  } cases[] = {
      {"$ c\n*NODE\n       1      -64.3x2374      -49.362374        0.000000\n", "-64.3x2374", 3},
      {"*NODE\n1 0 0 0\n2 nan 0 0\n", "nan", 3},
      {"*NODE\n1 0 0 inf\n", "inf", 2},
      {"*NODE\n1x 0 0 0\n", "1x", 2},  // the first pass reads the ids
      {"*NODE\n1 0 0 0\n*ELEMENT_SHELL\n1 1 1 1 1 1\n\n2 1 1 1 one 1\n", "one", 6},
      {"*ELEMENT_SHELL_THICKNESS\n1 1 1 1 1 1\n$\n1.0 1.0 1.0 1.0\n2,1,1x,1,1,1\n", "1x", 5},
      // A card is one of numbers: an indented comment in its place is no
      // card, as it is no element line.
      {"*ELEMENT_SHELL_THICKNESS\n1 1 1 1 1 1\n\n   $ note\n1.0 1.0 1.0 1.0\n", "$", 4},
      {"*ELEMENT_SHELL_BETA +\n1 1 1 1 1 1\n1.0 1.0 1.0 1.0 30x\n", "30x", 3},
      {"*ELEMENT_SHELL_OFFSET\n1 1 1 1 1 1\nnone\n", "none", 3},
      {"*NODE\n*BOUNDARY_SPC_NODE\n1 0 1 ?\n", "?", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mesh);
    int rc = -1;
    // The deck is empty and most meshes lack nodes their elements name, yet the code is that of
    // the bad field: it is reported before such gaps are.
    DynaPtr d = ReadDeckAndMesh("*END\n", c.mesh + "*END\n", &rc);
    EXPECT_EQ(rc, DYNA_NOT_A_NUMBER);
    EXPECT_STREQ(d->fault.text, c.text);
    EXPECT_EQ(d->fault.line, c.line);
  }
}

// The vote is a tie, by number of elements and by area seen from above, as each covers the same
// unit square. A patch is turned only when the downward side prevails, so both keep the order of
// the file.
TEST(DynaMesh, HalfUpAndHalfDownIsNotReversed) {
  // A sheet folded back over itself along the edge 2-3: one element faces
  // up, the other down, and the two run their edge apart.
  const std::string mesh = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", "5 0 0 1", "6 0 1 1",
                                  "*ELEMENT_SHELL", "1 1 1 2 3 4", "2 1 3 2 5 6", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, mesh, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(Nodes(ElementById(d.get(), 1)), (std::vector<int>{1, 2, 3, 4}));
  // The first element runs the shared edge from 2 to 3 and this one from 3 to 2, which is how
  // neighbours that agree run it. Turning only one of them would break that.
  EXPECT_EQ(Nodes(ElementById(d.get(), 2)), (std::vector<int>{3, 2, 5, 6}));
}

}  // namespace
