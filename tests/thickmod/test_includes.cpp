// Decks in the forms pre-processors write besides the one of a mesh include
// and the punch's parts under its block: the mesh split over includes,
// nested, next to other includes or in the deck itself, and a punch whose
// parts only its part set names. Each converts as the deck of one include
// whose file joins the lines of those files, with the punch's parts under
// its block, does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dyna_test_util.h"
#include "thickmod_case.h"
#include "thickmod_run.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// What one run gives: its code, what it printed, the solver input and the
// thickness copy.
struct Result {
  int rc;
  std::string out, kmi, copy;
};

// A solver that keeps the input it is given and gives node k the thickness
// 0.5 + 0.1 k.
int FakeSolve(const ThickmodSolve *s, void *user) {
  *static_cast<std::string *>(user) = ThickmodCase::Text("qen.kmi");
  for (int i = 0; i < s->call.node_count; ++i) s->call.node_thicknesses[i] = 0.5 + 0.1 * i;
  return 0;
}

Result RunOn(const Files &files) {
  TempDir dir;
  WorkIn in(dir.dir.string());
  for (const auto &f : files) dir.Write(f.first, f.second);
  Result r;
  const ThickmodSolverSeam seam = {FakeSolve, &r.kmi};
  testing::internal::CaptureStdout();
  r.rc = qenThicknessAndBlankModuleWith("QEN_blank_est.dyn", "QEN_blank_est.lin", DYNA_CLASS_PUNCH, 1, &seam);
  r.out = testing::internal::GetCapturedStdout();
  r.copy = dir.Read("QEN_blank_est_thickness.mod");
  return r;
}

// The text with its first `from` replaced.
std::string With(std::string text, const std::string &from, const std::string &to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The small cup of two punch parts: 2 with the blank's material 1, its
// flange 3 with material 2. Its mesh is a head, the nodes, the punch's
// elements of both parts, the blank's elements and the end.
struct TwoParts {
  std::string deck = ThickmodCase::Text(DataPath("thickmod/cup_two_parts.dyn"));
  std::string mesh = ThickmodCase::Text(DataPath("thickmod/cup_two_parts_mesh.mod"));
  std::string include = "*INCLUDE\ncup_two_parts_mesh.mod\n";
  std::string part2 = "*PART\npunch\n$      pid     secid       mid\n         2         1         1\n";
  std::string part3 = "*PART\npunch flange\n$      pid     secid       mid\n         3         1         2\n";
  std::string head, nodes, punch, blank, end = "*END\n";
  std::string curves;
  TwoParts() {
    const std::size_t n = mesh.find("*NODE\n"), e = mesh.find("*ELEMENT_SHELL\n");
    const std::size_t b = mesh.find("*ELEMENT_SHELL\n", e + 1), z = mesh.find(end);
    head = mesh.substr(0, n);
    nodes = mesh.substr(n, e - n);
    punch = mesh.substr(e, b - e);
    blank = mesh.substr(b, z - b);
    const std::size_t c = deck.find("*DEFINE_CURVE");
    curves = deck.substr(c, deck.find(include) - c);
  }
  // The punch's element block of one part.
  std::string PunchOf(int part) const {
    std::string block;
    std::size_t at = 0;
    for (std::size_t next; (next = punch.find('\n', at)) != std::string::npos; at = next + 1) {
      const std::string line = punch.substr(at, next + 1 - at);
      if (line[0] == '*' || line[0] == '$' || std::stoi(line.substr(8, 8)) == part) block += line;
    }
    return block;
  }
  // The deck with one include, of the joined text, as the reference.
  Files OneInclude(const std::string &joined, const std::string &deckText) const {
    return {{"QEN_blank_est.dyn", With(deckText, include, "*INCLUDE\njoined.k\n")}, {"joined.k", joined}};
  }
  std::string Die(const std::string &cards) const {
    const std::string ruler = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
    return With(deck, ruler + "$             CONTACTS",
                ruler + "$             DIE\n" + ruler + cards + ruler + "$             CONTACTS");
  }
};

struct Form {
  const char *name;
  Files files;      // the deck and its files
  Files reference;  // the one-include deck that must convert the same
};

}  // namespace

TEST(DeckForms, MeshOverSeveralFilesIsReadAsOne) {
  const TwoParts c;
  const std::string mesh = c.head + c.nodes + c.punch + c.blank + c.end;
  const std::string inDeck = With(c.deck, c.include + c.end, c.nodes + c.punch + c.blank + c.end);
  const Form forms[] = {
      {"nodes and elements in two includes",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\nnodes.k\n*INCLUDE\nelements.k\n")},
        {"nodes.k", c.head + c.nodes},
        {"elements.k", c.punch + c.blank + c.end}},
       c.OneInclude(mesh, c.deck)},
      {"elements before nodes",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\nelements.k\n*INCLUDE\nnodes.k\n")},
        {"elements.k", c.head + c.punch + c.blank},
        {"nodes.k", c.nodes + c.end}},
       c.OneInclude(c.head + c.punch + c.blank + c.nodes + c.end, c.deck)},
      {"the punch's parts in two includes",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\npart2.k\n*INCLUDE\npart3.k\n")},
        {"part2.k", c.head + c.nodes + c.PunchOf(2)},
        {"part3.k", c.PunchOf(3) + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + c.PunchOf(2) + c.PunchOf(3) + c.blank + c.end, c.deck)},
      {"two files under one *INCLUDE",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\npart2.k\n\n$ the flange\npart3.k\n")},
        {"part2.k", c.head + c.nodes + c.PunchOf(2)},
        {"part3.k", c.PunchOf(3) + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + c.PunchOf(2) + c.PunchOf(3) + c.blank + c.end, c.deck)},
      // The include card of a file the copy holds becomes comment lines.
      {"a nested include",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\na.k\n")},
        {"a.k", c.head + c.nodes + "*INCLUDE\nb.k\n"},
        {"b.k", c.punch + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + "$ *INCLUDE\n$ b.k\n" + c.punch + c.blank + c.end, c.deck)},
      {"nested includes of two files under one card",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\na.k\n")},
        {"a.k", c.head + c.nodes + "*INCLUDE\nb.k\nc.k\n"},
        {"b.k", c.PunchOf(2)},
        {"c.k", c.PunchOf(3) + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + "$ *INCLUDE\n$ b.k\n$ c.k\n" + c.PunchOf(2) + c.PunchOf(3) + c.blank + c.end,
                    c.deck)},
      {"curves included after the mesh",
       {{"QEN_blank_est.dyn", With(c.deck, c.curves + c.include, c.include + "*INCLUDE\ncurves.k\n")},
        {"cup_two_parts_mesh.mod", mesh},
        {"curves.k", "*KEYWORD\n" + c.curves + c.end}},
       c.OneInclude(mesh, c.deck)},
      {"the mesh included twice",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, c.include + c.include)}, {"cup_two_parts_mesh.mod", mesh}},
       c.OneInclude(mesh, c.deck)},
      // Of the deck the copy holds its mesh keywords' lines.
      {"the mesh in the deck",
       {{"QEN_blank_est.dyn", inDeck}},
       c.OneInclude(c.nodes + c.punch + c.blank + c.end, c.deck)},
      {"the deck naming itself",
       {{"QEN_blank_est.dyn", With(inDeck, c.nodes, "*INCLUDE\nQEN_blank_est.dyn\n" + c.nodes)}},
       c.OneInclude(c.nodes + c.punch + c.blank + c.end, c.deck)},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.name);
    const Result got = RunOn(f.files), want = RunOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    EXPECT_EQ(got.rc, 0) << got.out;
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.kmi, want.kmi);
    EXPECT_EQ(got.copy, want.copy);
    EXPECT_NE(want.copy.find("*ELEMENT_SHELL_THICKNESS"), std::string::npos);
  }
}

TEST(DeckForms, PunchIsEveryPartOfItsSet) {
  const TwoParts c;
  const std::string punchBlock = c.part2 + c.part3;
  const std::string set = "*SET_PART_LIST\n", ids = "         2         3\n";
  // Part 3 only in the die's block, named by the set in another form.
  const auto namedBy = [&](const std::string &keyword) {
    return With(With(c.Die(c.part3), punchBlock, c.part2), set, keyword + "\n");
  };
  const Files oneInclude = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  const Form forms[] = {
      {"part 3's *PART in the die's block",
       {{"QEN_blank_est.dyn", With(c.Die(c.part3), punchBlock, c.part2)}, {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}}},
      {"no *PART in the punch's block",
       {{"QEN_blank_est.dyn", With(c.Die(c.part3), punchBlock, "")}, {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}}},
      // Without a *PART of its own, a part takes the blank's section and material.
      {"part 3 without *PART",
       {{"QEN_blank_est.dyn", With(c.deck, punchBlock, c.part2)}, {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", With(c.deck, c.part3, With(c.part3, "         1         2", "         1         1"))},
        {"cup_two_parts_mesh.mod", c.mesh}}},
      {"*SET_PART", {{"QEN_blank_est.dyn", namedBy("*SET_PART")}, {"cup_two_parts_mesh.mod", c.mesh}},
       oneInclude},
      // A range joins the mesh's parts within it, none it does not hold.
      {"a _GENERATE range",
       {{"QEN_blank_est.dyn", With(namedBy("*SET_PART_LIST_GENERATE"), ids, "         3         9\n")},
        {"cup_two_parts_mesh.mod", c.mesh}},
       oneInclude},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.name);
    const Result got = RunOn(f.files), want = RunOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    EXPECT_EQ(got.rc, 0) << got.out;
    EXPECT_EQ(got.kmi, want.kmi);
    EXPECT_EQ(got.copy, want.copy);
  }
}

// Codes 13, 31, 32 and 60 name the files read, and what parts the punch
// names against those of the mesh's elements.
TEST(DeckForms, MeshFaultsNameTheFilesAndTheParts) {
  const TwoParts c;
  const std::string files = "the files read (QEN_blank_est.dyn, cup_two_parts_mesh.mod)";
  struct Case {
    const char *name;
    Files files;
    int rc;
    std::string line;
  } cases[] = {
      {"a part of the set without element",
       {{"QEN_blank_est.dyn", With(c.deck, "         2         3\n", "         2         3         5\n")},
        {"cup_two_parts_mesh.mod", c.mesh}},
       60,
       "PART_NOT_IN_MESH: the punch's *SET_PART_LIST names part 5, of which " + files +
           " hold no shell element; theirs are of parts 1, 2, 3"},
      {"no element of the punch",
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.head + c.nodes + c.blank}},
       31,
       "NO_MESH_ELEMENT: the punch names parts 2, 3, and the shell elements of " + files + " are of part 1"},
      {"no element",
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.head + c.nodes}},
       31,
       "NO_MESH_ELEMENT: " + files + " hold no shell element; the punch names parts 2, 3"},
      {"no node",
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.head + c.punch + c.blank}},
       32,
       "NO_MESH_NODE: " + files + " hold shell elements of parts 1, 2, 3 but no node; the punch names parts 2, 3"},
      {"an empty deck", {{"QEN_blank_est.dyn", ""}}, 13, "NO_DYNA_INPUT_FILE2: QEN_blank_est.dyn is empty"},
      {"no include",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "")}},
       13,
       "NO_DYNA_INPUT_FILE2: QEN_blank_est.dyn names no mesh file and holds no *NODE or *ELEMENT_SHELL keyword"},
      {"no include of a mesh",
       {{"QEN_blank_est.dyn", With(c.deck, c.curves + c.include, "*INCLUDE\ncurves.k\n")}, {"curves.k", c.curves}},
       13,
       "NO_DYNA_INPUT_FILE2: no file read (QEN_blank_est.dyn, curves.k) holds a *NODE or *ELEMENT_SHELL keyword"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    WorkIn in(dir.dir.string());
    for (const auto &f : k.files) dir.Write(f.first, f.second);
    DynaPtr d(CreateDyna());
    SetUnitFactors(d.get(), 1);
    EXPECT_EQ(MainDyna2QEN("QEN_blank_est.dyn", nullptr, d.get(), DYNA_CLASS_PUNCH), k.rc);
    testing::internal::CaptureStdout();
    DynaMessage(d.get(), k.rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Failed to transfer from TORVANEX to QEN:\n --- " + k.line + " ---\n");
  }
}

// The program through the real solver on a punch whose flange only its
// part set names and whose two parts stand in two includes: one blank of the
// punch's whole surface, the sheet about its 1 mm on the punch.
TEST(DeckForms, SplitPunchUnfoldsWhole) {
  const TwoParts c;
  TempDir dir;
  WorkIn in(dir.dir.string());
  dir.Write("QEN_blank_est.dyn",
            With(With(c.deck, c.part2 + c.part3, c.part2), c.include, "*INCLUDE\npart2.k\n*INCLUDE\npart3.k\n"));
  dir.Write("part2.k", c.head + c.nodes + c.PunchOf(2));
  dir.Write("part3.k", c.PunchOf(3) + c.blank + c.end);
  testing::internal::CaptureStdout();
  const int rc = ThickmodProgram();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0) << out;
  DynaPtr d(CreateDyna());
  SetUnitFactors(d.get(), 1);
  ASSERT_EQ(MainDyna2QEN("QEN_blank_est.dyn", nullptr, d.get(), DYNA_CLASS_PUNCH), 0);
  EXPECT_EQ(d->element_table->selected_count, 144);
  const LinOutline o = ReadOutline(dir.Read("QEN_blank_est.lin"));
  ASSERT_EQ(o.loop_areas.size(), 1u);
  EXPECT_NEAR(o.loop_areas[0] / SelectedArea(d.get()), 1.0, 0.01);
  const std::vector<double> t = PunchThicknesses(dir.Read("QEN_blank_est_thickness.mod"));
  ASSERT_EQ(t.size(), 144u * 4u);
  double mean = 0.0;
  for (double v : t) mean += v / static_cast<double>(t.size());
  EXPECT_NEAR(mean, 1.0, 0.01);
  EXPECT_GT(*std::min_element(t.begin(), t.end()), 0.6);
}
