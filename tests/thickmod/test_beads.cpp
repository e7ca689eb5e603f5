// Blankholder-force, drawbead and lockbead tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dyna_internal.h"
#include "dyna_test_util.h"

namespace {

// Punch part 1 with the section thickness, and drawbead contacts on node
// set 100 with the given bead depths; curve 7 holds 10, 50, 30 and curve 8
// -20, 5.
std::string BeadDeck(const std::string &setNodes, std::vector<std::string> depths, const char *thickness = "1.0",
                     bool part = true) {
  std::string deck;
  // Without the part the deck has no section either, so no thickness is known when the tables are
  // built.
  if (part) {
    deck += Lines({"$---+----1", "$             PUNCH", "*PART", "punch", "1 1 1",
                   "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "1 7.9e-9 210000", "*SECTION_SHELL", "1 2"});
    deck += std::string(thickness) + " 1.0 1.0 1.0\n";
  }
  // Each depth gives one contact on the same set 100, so contacts differ by depth alone and the
  // drawbead records stand in the order of the list.
  for (const std::string &d : depths) {
    deck += Lines({"*CONTACT_DRAWBEAD", "100 10 4 3", "0.1", "0 0 0"});
    deck += "7 8 " + d + "\n";
  }
  deck += "*SET_NODE_LIST\n100\n" + setNodes + "\n";
  deck += Lines({"*DEFINE_CURVE", "7", "0 10", "1 50", "2 30", "*DEFINE_CURVE", "8", "0 -20", "1 5", "*END"});
  return deck;
}

// Two unit quads sharing the edge 2-5, a node above node 1 at height z7
// and a node close to node 2; none of the last two in an element.
std::string TwoQuads(const char *z7 = "0.04") {
  return Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 2 0 0", "4 0 1 0", "5 1 1 0", "6 2 1 0"}) + "7 0 0 " + z7 +
         "\n" + Lines({"8 1 0 0.01", "*ELEMENT_SHELL", "1 1 1 2 5 4", "2 1 2 3 6 5", "*END"});
}

// One row of a table's parallel arrays, gathered so that a whole table can be compared at once and
// in order.
struct Edge {
  int element, low, high, unique;
  bool operator==(const Edge &o) const {
    return element == o.element && low == o.low && high == o.high && unique == o.unique;
  }
};

std::vector<Edge> Edges(const BeadEdgeTable &t) {
  std::vector<Edge> out;
  for (int i = 0; i < t.edge_count; ++i) out.push_back({t.element_ids[i], t.low_ids[i], t.high_ids[i], t.unique[i]});
  return out;
}

std::vector<int> LockNodes(const LockbeadTable &t) { return std::vector<int>(t.node_ids, t.node_ids + t.node_count); }

TEST(DynaBeads, SharedEdgeAtEachBeadDepth) {
  int rc = -1;
  // The sign of the depth picks the table: 0.0 goes to bhf, 0.5 to beads and -0.5 to lockbeads. Id
  // 12345 is on the set but in no mesh node, and must add nothing.
  DynaPtr d = ReadDeckAndMesh(BeadDeck("2 5 12345", {"0.0", "0.5", "-0.5"}), TwoQuads(), &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(d->bhf && d->beads && d->lockbeads);
  ASSERT_EQ(d->bhf->count, 1);
  // Both quads list the edge 2-5, each under its own element id, but only the first carries the
  // unique mark. Hence two edges in total and one unique edge.
  const std::vector<Edge> shared = {{1, 2, 5, 1}, {2, 2, 5, 0}};
  EXPECT_EQ(Edges(d->bhf->tables[0]), shared);
  EXPECT_EQ(d->bhf->tables[0].unique_count, 1);
  EXPECT_EQ(d->bhf->total_edges, 2);
  EXPECT_EQ(d->bhf->total_unique, 1);
  EXPECT_EQ(d->bhf->tables[0].contact, &d->drawbeads->records[0]);
  // Blankholder tables carry no local indices, so this pointer must not be read for them as it is
  // for the bead table below.
  EXPECT_EQ(d->bhf->tables[0].first_local, nullptr);
  ASSERT_EQ(d->beads->count, 1);
  const BeadEdgeTable &bead = d->beads->tables[0];
  EXPECT_EQ(Edges(bead), shared);
  // Positions in the element's own node order: element 1 is 1 2 5 4, so nodes 2 and 5 stand at 1
  // and 2; element 2 is 2 3 6 5, so they stand at 0 and 3.
  EXPECT_EQ(std::vector<int>(bead.first_local, bead.first_local + 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(std::vector<int>(bead.second_local, bead.second_local + 2), (std::vector<int>{2, 3}));
  EXPECT_EQ(bead.contact, &d->drawbeads->records[1]);
  ASSERT_EQ(d->lockbeads->count, 1);
  EXPECT_EQ(LockNodes(d->lockbeads->tables[0]), (std::vector<int>{2, 5}));
  EXPECT_EQ(d->lockbeads->total_nodes, 2);
  // Largest ordinate, and the largest magnitude with its sign.
  EXPECT_DOUBLE_EQ(bead.force, 50.0);
  EXPECT_DOUBLE_EQ(bead.normal_force, -20.0);
}

TEST(DynaBeads, RepeatsAcrossTablesAndUnlinkedSets) {
  int rc = -1;
  // The second contact's set 999 does not exist: an empty table.
  std::string deck = BeadDeck("2 5", {"0.0", "0.0"});
  // The inner search starts one character past the first match, so the second contact is the one
  // changed. Both texts are 10 characters long.
  deck.replace(deck.find("100 10 4 3", deck.find("100 10 4 3") + 1), 10, "999 10 4 3");
  DynaPtr d = ReadDeckAndMesh(deck, TwoQuads(), &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(d->bhf->count, 2);
  EXPECT_EQ(d->bhf->tables[0].edge_count, 2);
  EXPECT_EQ(d->bhf->tables[1].edge_count, 0);
  EXPECT_EQ(d->bhf->total_edges, 2);
  // With no depth above or below zero these tables are not made at all: null, not a table with
  // count 0.
  EXPECT_EQ(d->beads, nullptr);
  EXPECT_EQ(d->lockbeads, nullptr);
}

TEST(DynaBeads, TriangleOnTheSetGivesTwoEdges) {
  // The triangle is a quad with its last node repeated, 1 2 3 3. The edges expected are 1-2 and
  // 2-3, without the closing edge 3-1.
  const std::string mesh = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 0 1 0", "*ELEMENT_SHELL", "1 1 1 2 3 3", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(BeadDeck("1 2 3", {"0.5"}), mesh, &rc);
  ASSERT_EQ(rc, 0);
  const BeadEdgeTable &t = d->beads->tables[0];
  EXPECT_EQ(Edges(t), (std::vector<Edge>{{1, 1, 2, 1}, {1, 2, 3, 1}}));
  EXPECT_EQ(std::vector<int>(t.second_local, t.second_local + 2), (std::vector<int>{1, 2}));
  // A node written twice in a degenerate quad gives no edge from it to itself.
  DynaPtr q = ReadDeckAndMesh(BeadDeck("1 2", {"0.5"}),
                              Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 0 1 0", "*ELEMENT_SHELL", "1 1 1 2 2 3", "*END"}),
                              &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(Edges(q->beads->tables[0]), (std::vector<Edge>{{1, 1, 2, 1}}));
}

// The names give the squared gap between nodes 7 and 1 over the thickness: 0.04 squared is 0.0016,
// and over thickness 2 it is 0.0008; 0.02 squared is 0.0004, and over 0.25 it is 0.0016. Without a
// section nothing is divided. Node 1 gets on the set only through node 7, and the edge 1-2 depends
// on it.
TEST(DynaBeads, ToleranceScalesWithTheSectionThickness) {
  struct Case {
    const char *name;
    const char *thickness;
    bool part;
    const char *z7;
    int edges;
  } cases[] = {
      {"thickness 1: 0.0016 is off the set", "1.0", true, "0.04", 0},
      {"thickness 2: 0.0008 is on it", "2.0", true, "0.04", 1},
      {"thickness 0.25: 0.0016 is off", "0.25", true, "0.02", 0},
      {"no section: 0.0004 is on", "", false, "0.02", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(BeadDeck("7 2", {"0.0", "-0.5"}, c.thickness, c.part), TwoQuads(c.z7), &rc);
    ASSERT_EQ(rc, 0);
    const BeadEdgeTable &t = d->bhf->tables[0];
    ASSERT_EQ(t.edge_count, c.edges);
    if (c.edges) {
      EXPECT_EQ(Edges(t)[0], (Edge{1, 1, 2, 1}));
    }
    // Lockbeads never divide: node 1 is on the set only at 0.0004.
    const std::vector<int> lock = LockNodes(d->lockbeads->tables[0]);
    EXPECT_EQ(lock.front() == 1, std::string(c.z7) == "0.02");
  }
}

TEST(DynaBeads, NodeNearTwoSetNodes) {
  int rc = -1;
  // Node 8 lies 0.01 above node 2, so mesh node 2 is near both set nodes. The lockbead list takes
  // it once for each of them, the edge search only once.
  DynaPtr d = ReadDeckAndMesh(BeadDeck("2 8", {"0.0", "-0.5"}), TwoQuads(), &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(d->bhf->tables[0].edge_count, 0);  // node 2 matches once: no edge from 2 to 2
  EXPECT_EQ(LockNodes(d->lockbeads->tables[0]), (std::vector<int>{2, 2}));
}

TEST(DynaBeads, ForceValueOfCurves) {
  DynaCurve c{};
  EXPECT_EQ(CurvePeak(nullptr), 0.0);
  double ys[] = {10.0, 50.0, 30.0};
  c.y = ys;
  c.point_count = 3;
  EXPECT_EQ(CurvePeak(&c), 50.0);
  double neg[] = {-5.0, 3.0, -8.0, 7.0};
  // -8 outweighs 7 by magnitude and keeps its sign; a plain maximum would give 7.
  c.y = neg;
  c.point_count = 4;
  EXPECT_EQ(CurvePeak(&c), -8.0);
}

}  // namespace
