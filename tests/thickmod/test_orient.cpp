// Which elements the converter takes without a named punch, and one
// orientation over the elements it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dyna_fixture.h"
#include "dyna_internal.h"
#include "dyna_test_util.h"
#include "fixtures.h"

namespace {

const std::string kPunch = "$---+----1----+----2\n$             PUNCH\n";
// The punch's part 1 with its section and material.
const std::string kPunchDeck = kPunch + Lines({"*PART", "punch", "1 1 1", "*SECTION_SHELL", "1 2", "1 1 1 1",
                                               "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "1 7.9e-9 210000",
                                               "*END"});
// Section and material of the blank only: no part of the punch.
const std::string kNoPunchDeck = Lines({"$---+----1----+----2", "$             BLANK", "*SECTION_SHELL", "1 2",
                                        "1 1 1 1", "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC",
                                        "1 7.9e-9 210000", "*END"});

std::string Head() { return " Failed to transfer from TORVANEX to QEN:\n"; }

std::string MessageOf(const Dyna *d, int rc) {
  testing::internal::CaptureStdout();
  DynaMessage(d, rc);
  return testing::internal::GetCapturedStdout();
}

// A grid of nx x ny unit quadrilaterals in the x-y plane, each listed
// counter-clockwise seen from +z (node j * (nx + 1) + i + 1 at (i, j));
// the elements in `reversed` are listed clockwise. Element k + 1 of part
// pid; node and element ids are raised by base and x by x0.
std::string Grid(int nx, int ny, const std::vector<int> &reversed, int pid = 1, int base = 0, int x0 = 0) {
  std::string mesh = "*NODE\n";
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      mesh += std::to_string(base + j * (nx + 1) + i + 1) + " " + std::to_string(x0 + i) + " " + std::to_string(j) +
              " 0\n";
  mesh += "*ELEMENT_SHELL\n";
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int e = j * nx + i + 1, a = base + j * (nx + 1) + i + 1;
      std::vector<int> q = {a, a + 1, a + nx + 2, a + nx + 1};
      for (int r : reversed)
        if (r == e) q = {q[3], q[2], q[1], q[0]};
      mesh += std::to_string(base + e) + " " + std::to_string(pid);
      for (int n : q) mesh += " " + std::to_string(n);
      mesh += "\n";
    }
  return mesh;
}

// Signed area in x-y of a selected element, by the shoelace rule.
double SignedArea(const Dyna *d, const DynaElement &e) {
  double a = 0.0;
  for (int k = 0; k < e.node_count; ++k) {
    const DynaNode *p = NodeById(d, e.nodes[k]), *q = NodeById(d, e.nodes[(k + 1) % e.node_count]);
    a += p->x * q->y - q->x * p->y;
  }
  return a / 2;
}

// Times each directed edge is run by the selected elements.
std::map<std::pair<int, int>, int> DirectedEdges(const Dyna *d) {
  std::map<std::pair<int, int>, int> runs;
  const MeshTable *et = d->element_table;
  for (int i = 0; i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    for (int k = 0; k < e.node_count; ++k) ++runs[{e.nodes[k], e.nodes[(k + 1) % e.node_count]}];
  }
  return runs;
}

}  // namespace

TEST(DynaPunchSelection, SeveralPartsWithoutANamedPunchAreRefused) {
  struct Case {
    const char *what;
    std::string mesh;
    int rc;
    std::string parts;
  } cases[] = {
      {"punch and blank", Grid(1, 1, {}, 2) + "2 1 1 2 3\n*END\n", DYNA_NO_PUNCH_PART, "1, 2"},
      {"seven parts", Grid(7, 1, {}, 9) + "8 1 1 2 3\n9 2 1 2 3\n10 3 1 2 3\n11 4 1 2 3\n12 5 1 2 3\n13 70 1 2 3\n",
       DYNA_NO_PUNCH_PART, "1, 2, 3, 4, 5 and 2 more"},
      {"one part: every element", Grid(2, 1, {}, 7) + "*END\n", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(kNoPunchDeck, c.mesh, &rc);
    ASSERT_EQ(c.rc, rc);
    if (rc == 0) {
      EXPECT_EQ(d->element_table->count, d->element_table->selected_count);
      continue;
    }
    EXPECT_EQ(Head() + " --- NO_PUNCH_PART: the mesh's elements belong to parts " + c.parts +
                  "; name the punch's part with a *PART under a \"$             PUNCH\" comment line ---\n",
              MessageOf(d.get(), rc));
  }
  // A named punch takes its part out of several, as before.
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, Grid(1, 1, {}, 1) + "2 2 1 2 3\n*END\n", &rc);
  ASSERT_EQ(0, rc);
  EXPECT_EQ(1, d->element_table->selected_count);
}

// Reversed elements among consistent ones are turned to face as their
// patch mostly faces; the sign vote then turns all of them upward.
TEST(DynaOrientation, EveryPatchIsMadeConsistent) {
  struct Case {
    const char *what;
    int nx, ny;
    std::vector<int> reversed;
  } cases[] = {
      {"one of three", 3, 1, {2}},
      {"checkerboard", 3, 3, {1, 3, 5, 7, 9}},
      {"all but one: downward patch, turned by the vote", 2, 2, {1, 2, 3}},
      {"half and half", 2, 1, {1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(kPunchDeck, Grid(c.nx, c.ny, c.reversed) + "*END\n", &rc);
    ASSERT_EQ(0, rc);
    const MeshTable *et = d->element_table;
    for (int i = 0; i < et->count; ++i) EXPECT_DOUBLE_EQ(1.0, SignedArea(d.get(), et->elements[i])) << i;
    for (const auto &run : DirectedEdges(d.get())) EXPECT_EQ(1, run.second);
  }
  // Two patches apart: each made consistent as most of it faces (the first,
  // of three elements, upward; the second, of one, downward), then each
  // turned upward by its own vote.
  const std::string mesh = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", "5 2 0 0", "6 2 1 0",
                                  "7 3 0 0", "8 3 1 0", "11 9 0 0", "12 10 0 0", "13 10 1 0", "*ELEMENT_SHELL",
                                  "1 1 1 2 3 4", "2 1 6 5 2 3", "3 1 5 7 8 6", "4 1 13 12 11", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, mesh, &rc);
  ASSERT_EQ(0, rc);
  const std::vector<std::vector<int>> want = {{1, 2, 3, 4}, {3, 2, 5, 6}, {5, 7, 8, 6}, {11, 12, 13, 0}};
  for (int id = 1; id <= 4; ++id) {
    const DynaElement *e = ElementById(d.get(), id);
    EXPECT_EQ(want[id - 1], (std::vector<int>{e->nodes[0], e->nodes[1], e->nodes[2], e->nodes[3]})) << id;
  }
}

TEST(DynaOrientation, OtherToolsNeitherTurnNorCount) {
  // The die's elements 3 and 4 share the punch's free edge 2-3 (of its
  // element 2), one in each direction; they stay as written and make no
  // second or third user of the edge.
  const std::string mesh = Grid(2, 1, {}) + "3 2 2 3 6\n4 2 3 2 5\n*END\n";
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, mesh, &rc);
  ASSERT_EQ(0, rc);
  const DynaElement *die = ElementById(d.get(), 3);
  EXPECT_EQ((std::vector<int>{2, 3, 6, 0}), (std::vector<int>{die->nodes[0], die->nodes[1], die->nodes[2], die->nodes[3]}));
}

TEST(DynaOrientation, SelectionsThatCannotBeOrientedAreRefused) {
  // Three quadrilaterals on the edge 1-2: a fin on a flat sheet.
  const std::string fin = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", "5 1 -1 0", "6 0 -1 0",
                                 "7 1 0 1", "8 0 0 1", "*ELEMENT_SHELL", "1 1 1 2 3 4", "2 1 2 1 6 5",
                                 "3 1 1 2 7 8", "*END"});
  // A band of four quadrilaterals closed with a half twist: tops t1-t4
  // (nodes 1-4), bottoms b1-b4 (5-8), the last joins t4-b1 and b4-t1.
  const std::string band = Lines({"*NODE", "1 0 0 1", "2 1 0 1", "3 1 1 1", "4 0 1 1", "5 0 0 0", "6 1 0 0",
                                  "7 1 1 0", "8 0 1 0", "*ELEMENT_SHELL", "11 1 1 2 6 5", "12 1 2 3 7 6",
                                  "13 1 3 4 8 7", "14 1 4 5 1 8", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(kPunchDeck, fin, &rc);
  ASSERT_EQ(DYNA_NOT_ORIENTABLE, rc);
  EXPECT_EQ(Head() + " --- NOT_ORIENTABLE: element 3: its edge 1-2 is shared by 3 elements ---\n",
            MessageOf(d.get(), rc));
  d = ReadDeckAndMesh(kPunchDeck, band, &rc);
  ASSERT_EQ(DYNA_NOT_ORIENTABLE, rc);
  const std::string line = MessageOf(d.get(), rc);
  const std::string prefix = Head() + " --- NOT_ORIENTABLE: element 1";
  EXPECT_EQ(prefix, line.substr(0, prefix.size()));
  EXPECT_NE(std::string::npos, line.find(" cannot face the side its neighbours face (a one-sided surface) ---\n"));
  // The same band cut open between elements 14 and 11 orients.
  const std::string open = band.substr(0, band.find("14 1")) + "14 1 4 9 10 8\n*END\n";
  d = ReadDeckAndMesh(kPunchDeck, "*NODE\n9 0 0 1\n10 0 0 0\n" + open.substr(6), &rc);
  EXPECT_EQ(0, rc);
}

// Two cups side by side: each patch faces up by its own vote, however the
// two are wound (one vote over both left the second facing down when they
// were wound apart).
TEST(DynaOrientation, EachPatchFacesUpByItsOwnVote) {
  const std::vector<int> all2 = {1, 2, 3, 4}, all3 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const struct {
    const char *what;
    std::vector<int> first, second;  // reversed elements of a 2 x 2 and a 3 x 3 patch
  } cases[] = {
      {"wound alike, up", {}, {}},
      {"wound alike, down", all2, all3},
      {"second wound apart", {}, all3},
      {"first wound apart", all2, {}},
      {"first wound apart, second mostly so", all2, {1, 2, 3, 5, 6, 8}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(kPunchDeck, Grid(2, 2, c.first) + Grid(3, 3, c.second, 1, 100, 10) + "*END\n", &rc);
    ASSERT_EQ(0, rc);
    const MeshTable *et = d->element_table;
    ASSERT_EQ(13, et->selected_count);
    for (int i = 0; i < et->count; ++i) EXPECT_DOUBLE_EQ(1.0, SignedArea(d.get(), et->elements[i])) << i;
  }
}

namespace {

// A wall of n unit quadrilaterals standing in the plane y = 0 (no vote in
// x-y): bottom node base + k + 1 at (x0 + k, 0, 0), top node base + n + k + 2
// above it; element base + k + 1 runs bottom k, bottom k + 1, top k + 1,
// top k, or the other way round when listed in `reversed` (by k + 1).
std::string Wall(int n, const std::vector<int> &reversed, int base, int x0) {
  std::string nodes = "*NODE\n", elements = "*ELEMENT_SHELL\n";
  for (int z = 0; z <= 1; ++z)
    for (int k = 0; k <= n; ++k)
      nodes += std::to_string(base + z * (n + 1) + k + 1) + " " + std::to_string(x0 + k) + " 0 " +
               std::to_string(z) + "\n";
  for (int k = 0; k < n; ++k) {
    std::vector<int> q = {base + k + 1, base + k + 2, base + n + k + 3, base + n + k + 2};
    for (int r : reversed)
      if (r == k + 1) q = {q[3], q[2], q[1], q[0]};
    elements += std::to_string(base + k + 1) + " 1";
    for (int v : q) elements += " " + std::to_string(v);
    elements += "\n";
  }
  return nodes + elements;
}

std::vector<int> Nodes4(const Dyna *d, int id) {
  const DynaElement *e = ElementById(d, id);
  return {e->nodes[0], e->nodes[1], e->nodes[2], e->nodes[3]};
}

}  // namespace

// Where the vote cannot decide (walls), a patch keeps the side most of its
// elements face, and on a tie its first element's; each patch for itself.
TEST(DynaOrientation, WalkKeepsTheMajorityAndOnATieTheFirstElement) {
  const struct {
    const char *what;
    std::string mesh;
    std::vector<int> turned;  // element ids listed the other way round after the walk
  } cases[] = {
      {"three, the middle one apart", Wall(3, {2}, 0, 0), {2}},
      {"three, the first one apart", Wall(3, {1}, 0, 0), {1}},
      {"equal halves, the second apart", Wall(2, {2}, 0, 0), {2}},
      {"equal halves, the first apart", Wall(2, {1}, 0, 0), {2}},
      {"two patches of equal halves", Wall(2, {1}, 0, 0) + Wall(2, {2}, 100, 10), {2, 102}},
      {"a tie beside a majority", Wall(2, {1}, 0, 0) + Wall(3, {1, 2}, 100, 10), {2, 103}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(kPunchDeck, c.mesh + "*END\n", &rc);
    ASSERT_EQ(0, rc);
    const MeshTable *et = d->element_table;
    // Against the mesh as written: each listed element, and only those, turned.
    DynaPtr written = ReadDeckText(kPunchDeck, &rc);
    File f = TextStream(c.mesh + "*END\n");
    ASSERT_EQ(0, ReadMeshRecords(written.get(), f.get()));
    for (int i = 0; i < et->count; ++i) {
      const int id = et->elements[i].id;
      std::vector<int> want = Nodes4(written.get(), id);
      if (std::find(c.turned.begin(), c.turned.end(), id) != c.turned.end()) want = {want[3], want[2], want[1], want[0]};
      EXPECT_EQ(want, Nodes4(d.get(), id)) << id;
    }
    for (const auto &run : DirectedEdges(d.get())) EXPECT_EQ(1, run.second);
  }
}

// A quadrilateral whose third and fourth nodes are one has no edge on that
// side: three of them round a node meet there without sharing an edge.
TEST(DynaOrientation, CollapsedSideIsNoEdge) {
  DynaSpec s;
  s.nodes = {{1, 0, 0, 0, 1}, {2, 1, 0, 0, 1}, {3, 0, 1, 0, 1}, {5, 0.3, 0.3, 0, 1}};
  s.elements = {{1, 2, {1, 2, 5, 5}, 1}, {2, 2, {2, 3, 5, 5}, 1}, {3, 2, {3, 1, 5, 5}, 1}};
  DynaPtr d(MakeDyna(s));
  ASSERT_EQ(4, d->element_table->elements[0].node_count);
  EXPECT_EQ(0, OrientPatches(d.get())) << d->fault.text;
  EXPECT_EQ((std::vector<int>{2, 3, 5, 5}), Nodes4(d.get(), 2));
}

// An element given twice is named with its copy, whether it meets others
// or stands alone, and whichever way round the copy runs.
TEST(DynaOrientation, ElementGivenTwiceIsNamed) {
  const struct {
    const char *what;
    std::string copy;
    const char *line;
  } cases[] = {
      {"within the grid", "3 1 2 3 6 5\n", "elements 2 and 3 have the same nodes 2, 3, 6, 5"},
      {"the other way round", "3 1 5 6 3 2\n", "elements 2 and 3 have the same nodes 2, 3, 6, 5"},
      {"the copy of the first element", "9 1 4 5 2 1\n", "elements 1 and 9 have the same nodes 1, 2, 5, 4"},
      {"a line given twice", "2 1 2 3 6 5\n", "element 2 stands twice with the same nodes 2, 3, 6, 5"},
      {"a lone element twice", "*NODE\n11 9 0 0\n12 10 0 0\n13 10 1 0\n*ELEMENT_SHELL\n7 1 11 12 13\n8 1 13 12 11\n",
       "elements 7 and 8 have the same nodes 11, 12, 13"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(kPunchDeck, Grid(2, 1, {}) + c.copy + "*END\n", &rc);
    ASSERT_EQ(DYNA_NOT_ORIENTABLE, rc);
    EXPECT_EQ(Head() + " --- NOT_ORIENTABLE: " + c.line + ": an element given twice ---\n", MessageOf(d.get(), rc));
  }
}
