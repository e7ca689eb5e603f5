// Decks in the forms pre-processors write besides the one of a mesh include
// and the punch's parts under its block: the mesh split over includes,
// nested, next to other includes or in the deck itself, and a punch whose
// parts only its part set names. Each converts as the deck of one include
// whose file joins the lines of those files, with the punch's parts under
// its block, does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <cstring>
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
  for (const auto &f : files) {
    std::filesystem::create_directories((dir.dir / f.first).parent_path());
    dir.Write(f.first, f.second);
  }
  Result r;
  const ThickmodSolverSeam seam = {FakeSolve, &r.kmi};
  testing::internal::CaptureStdout();
  r.rc = qenThicknessAndBlankModuleWith("QEN_blank_est.dyn", "QEN_blank_est.lin", DYNA_CLASS_PUNCH, 1, &seam);
  r.out = testing::internal::GetCapturedStdout();
  r.copy = dir.Read("QEN_blank_est_thickness.mod");
  return r;
}

// The converter's code on the files, in a directory of their own, the
// solver input written too; unlike a run, a refusal does not end the
// process.
int ConvertCode(const Files &files) {
  TempDir dir;
  WorkIn in(dir.dir.string());
  for (const auto &f : files) {
    std::filesystem::create_directories((dir.dir / f.first).parent_path());
    dir.Write(f.first, f.second);
  }
  DynaPtr d(CreateDyna());
  SetUnitFactors(d.get(), 1);
  testing::internal::CaptureStdout();
  const int rc = MainDyna2QEN("QEN_blank_est.dyn", "qen.kmi", d.get(), DYNA_CLASS_PUNCH);
  DynaMessage(d.get(), rc);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0) << out;
  return rc;
}

// The files convert and run silently to the reference's solver input and
// thickness copy.
void ExpectReadsAs(const Files &files, const Result &want) {
  if (ConvertCode(files) != 0) return;
  const Result got = RunOn(files);
  EXPECT_EQ(got.rc, 0) << got.out;
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.kmi, want.kmi);
  EXPECT_EQ(got.copy, want.copy);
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

// An *INCLUDE that stands right before a comment block ends at its ruler:
// the block's tool word still sets the class of the keywords after it, so
// the include may stand first, last in any tool's block, or one in each.
TEST(DeckForms, IncludeBeforeACommentBlockKeepsTheBlock) {
  const TwoParts c;
  const std::string ruler = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
  const std::string punch = ruler + "$             PUNCH\n", contacts = ruler + "$             CONTACTS";
  const std::string noInclude = With(c.deck, c.include, "");
  const Files plain = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  // The punch of part 2 alone, part 3 a die's part in a DIE block of its own.
  const std::string part2Only = With(With(c.deck, c.part3, ""), "         2         3\n", "         2\n");
  const auto dieBlock = [&](const std::string &text, const std::string &dieCards) {
    return With(text, contacts, ruler + "$             DIE\n" + ruler + dieCards + contacts);
  };
  const std::string perTool =
      dieBlock(With(With(part2Only, c.include, ""), contacts, "*INCLUDE\npunch.k\n" + contacts),
               c.part3 + "*INCLUDE\ndie.k\n");
  const Form forms[] = {
      {"the include first", {{"QEN_blank_est.dyn", With(noInclude, "*KEYWORD\n", "*KEYWORD\n" + c.include)},
                             {"cup_two_parts_mesh.mod", c.mesh}}, plain},
      {"the include last in the BLANK block",
       {{"QEN_blank_est.dyn", With(noInclude, punch, c.include + punch)}, {"cup_two_parts_mesh.mod", c.mesh}}, plain},
      {"the include last in the PUNCH block",
       {{"QEN_blank_est.dyn", With(noInclude, contacts, c.include + contacts)}, {"cup_two_parts_mesh.mod", c.mesh}},
       plain},
      {"a name card of the include, then its comment block",
       {{"QEN_blank_est.dyn", With(noInclude, punch, "*INCLUDE\n$ the mesh\ncup_two_parts_mesh.mod\n" + punch)},
        {"cup_two_parts_mesh.mod", c.mesh}},
       plain},
      {"one include per tool block",
       {{"QEN_blank_est.dyn", perTool},
        {"punch.k", c.head + c.nodes + c.PunchOf(2)},
        {"die.k", c.PunchOf(3) + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + c.PunchOf(2) + c.PunchOf(3) + c.blank + c.end,
                    dieBlock(part2Only, c.part3))},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.name);
    const Result want = RunOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    ExpectReadsAs(f.files, want);
  }
}

// A ruler above a keyword's data card is a column guide, as a "$#" line
// is: under *INCLUDE, in a part set (its id card too), among a part's and a
// curve's cards, the deck reads as with the "$" guides. So does the punch
// of one part whose set a contact names: the set is its own.
TEST(DeckForms, RulerGuidesReadAsComments) {
  const TwoParts c;
  const std::string ruler = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
  const std::string sid = "$      sid\n", pids = "$     pid1      pid2\n", guide = "$      pid     secid       mid\n";
  const std::string points = "$                 a1                  o1\n";
  const Files plain = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  const std::string part2Only = With(With(c.deck, c.part3, ""), "         2         3\n", "         2\n");
  const std::string part2Mesh = c.head + c.nodes + c.PunchOf(2) + c.end;
  const auto withMesh = [&](const std::string &deck, const std::string &mesh) {
    return Files{{"QEN_blank_est.dyn", deck}, {"cup_two_parts_mesh.mod", mesh}};
  };
  const Form forms[] = {
      {"under *INCLUDE", withMesh(With(c.deck, c.include, "*INCLUDE\n" + ruler + "cup_two_parts_mesh.mod\n"), c.mesh),
       plain},
      {"above the set's id card", withMesh(With(c.deck, sid, sid + ruler), c.mesh), plain},
      {"in place of the set's guides", withMesh(With(With(c.deck, sid, ruler), pids, ruler), c.mesh), plain},
      {"in place of the parts' guides", withMesh(With(With(c.deck, guide, ruler), guide, ruler), c.mesh), plain},
      {"among a curve's points",
       withMesh(With(With(c.deck, points, ruler), "0.200000          335.000000\n",
                     "0.200000          335.000000\n" + ruler),
                c.mesh),
       plain},
      // The copy holds b.k: its name card becomes a comment line.
      {"under a nested *INCLUDE",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\na.k\n")},
        {"a.k", c.head + c.nodes + "*INCLUDE\n" + ruler + "b.k\n"},
        {"b.k", c.punch + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + "$ *INCLUDE\n" + ruler + "$ b.k\n" + c.punch + c.blank + c.end, c.deck)},
      {"with a tool word, under a nested *INCLUDE",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "*INCLUDE\na.k\n")},
        {"a.k", c.head + c.nodes + "*INCLUDE\n" + ruler + "$ die mesh\nb.k\n"},
        {"b.k", c.punch + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + "$ *INCLUDE\n" + ruler + "$ die mesh\n$ b.k\n" + c.punch + c.blank + c.end,
                    c.deck)},
      {"in the set a contact names, of a punch of one part",
       withMesh(With(With(part2Only, sid, ruler), pids, ruler), part2Mesh), withMesh(part2Only, part2Mesh)},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.name);
    const Result want = RunOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    ExpectReadsAs(f.files, want);
  }
  // The contact's friction, not the default, is the punch's.
  const Result one = RunOn(forms[7].reference);
  EXPECT_NE(one.kmi.find("\n0.125000 1 1\n"), std::string::npos);
}

// The long format's node and element cards (20-column fields, "+" after
// the keyword) read as the plain mesh's; the thickness copy keeps their
// lines and gives each element the plain copy's thicknesses.
TEST(DeckForms, LongNodeAndElementCards) {
  const TwoParts c;
  // The mesh with the blocks of the keyword in 20-column fields.
  const auto longForm = [](const std::string &mesh, const std::string &keyword) {
    std::string out, block;
    std::size_t at = 0;
    for (std::size_t next; (next = mesh.find('\n', at)) != std::string::npos; at = next + 1) {
      std::string line = mesh.substr(at, next - at);
      if (line[0] == '*') {
        block = line;
        if (line == keyword) line += " +";
      } else if (line[0] != '$' && block == keyword) {
        std::istringstream fields(line);
        line.clear();
        for (std::string v; fields >> v;) line += std::string(20 - std::min<std::size_t>(v.size(), 20), ' ') + v;
      }
      out += line + "\n";
    }
    return out;
  };
  // The copy's values line by line, its keywords without the "+".
  const auto values = [](const std::string &copy) {
    std::vector<std::string> lines;
    std::istringstream in(copy);
    for (std::string line; std::getline(in, line);) {
      if (line.size() > 2 && line.compare(line.size() - 2, 2, " +") == 0) line.resize(line.size() - 2);
      std::istringstream fields(line);
      std::string joined;
      for (std::string v; fields >> v;) joined += v + " ";
      lines.push_back(joined);
    }
    return lines;
  };
  const Files plain = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  const Result want = RunOn(plain);
  ASSERT_EQ(want.rc, 0) << want.out;
  const std::string nodes = longForm(c.mesh, "*NODE"), both = longForm(nodes, "*ELEMENT_SHELL");
  for (const std::string &mesh : {nodes, longForm(c.mesh, "*ELEMENT_SHELL"), both}) {
    SCOPED_TRACE(mesh.substr(mesh.find("*NODE"), 200));
    ASSERT_NE(mesh, c.mesh);
    const Files files = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", mesh}};
    if (ConvertCode(files) != 0) continue;
    const Result got = RunOn(files);
    EXPECT_EQ(got.rc, 0) << got.out;
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.kmi, want.kmi);
    EXPECT_EQ(values(got.copy), values(want.copy));
  }
  EXPECT_NE(both.find("*ELEMENT_SHELL +\n"), std::string::npos);
  EXPECT_NE(both.find("\n                   1                   3                  15"), std::string::npos);
}

// Lines that end with a carriage return alone, as older editors save them,
// are lines: such a deck and mesh read as with "\n", and the copy's lines
// end as the mesh file's do.
TEST(DeckForms, LinesEndingWithACarriageReturnAlone) {
  const TwoParts c;
  const Result plain = RunOn({{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}});
  ASSERT_EQ(plain.rc, 0) << plain.out;
  const auto ending = [](const std::string &text, const std::string &end) {
    std::string out;
    for (char ch : text) out += ch == '\n' ? end : std::string(1, ch);
    return out;
  };
  for (const char *meshEnd : {"\r", "\r\n", "\n"}) {
    SCOPED_TRACE(ending(meshEnd, "\\n"));
    const Result got =
        RunOn({{"QEN_blank_est.dyn", ending(c.deck, "\r")}, {"cup_two_parts_mesh.mod", ending(c.mesh, meshEnd)}});
    EXPECT_EQ(got.rc, 0) << got.out;
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.kmi, plain.kmi);
    EXPECT_EQ(got.copy, ending(plain.copy, meshEnd));
  }
}

// Element forms with cards of their own after each element line: a card of
// thicknesses and a coordinate system id (_MCID), a card of the offset, or
// both, read as the plain mesh's elements. The copy holds one card of
// thicknesses per element, the plain copy's, in the form's keyword: the
// coordinate system id and the offset card (with the comment before it)
// kept, the angle of a _BETA form too.
TEST(DeckForms, ElementFormsWithCardsOfTheirOwn) {
  const TwoParts c;
  const Result plain = RunOn({{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}});
  ASSERT_EQ(plain.rc, 0) << plain.out;
  const std::string columns = "$          THIC1           THIC2           THIC3           THIC4             PSI \n";
  const std::string offset = "          0.4500\n";
  const auto isThickness = [](const std::string &l) { return l.size() > 14 && l[2] == '.' && l[12] == 'E'; };
  const struct {
    const char *keyword, *copied;  // the mesh's, the copy's
    const char *fifth;             // of the thickness card, or null without one
    bool offset;
  } forms[] = {
      {"*ELEMENT_SHELL_MCID", "*ELEMENT_SHELL_MCID", "7", false},
      {"*ELEMENT_SHELL_OFFSET", "*ELEMENT_SHELL_THICKNESS_OFFSET", nullptr, true},
      {"*ELEMENT_SHELL_THICKNESS_OFFSET", "*ELEMENT_SHELL_THICKNESS_OFFSET", "", true},
      {"*ELEMENT_SHELL_BETA_OFFSET", "*ELEMENT_SHELL_THICKNESS_OFFSET", "30.0", true},
      {"*element_shell_mcid_offset", "*ELEMENT_SHELL_MCID_OFFSET", "7", true},
  };
  for (const auto &f : forms) {
    SCOPED_TRACE(f.keyword);
    // The mesh in the form, and the plain copy as the form's copy reads.
    std::string mesh, want;
    std::size_t elements = 0;
    std::istringstream in(c.mesh), copied(plain.copy);
    std::string block;
    for (std::string l; std::getline(in, l);) {
      if (l[0] == '*') block = l;
      mesh += (l == "*ELEMENT_SHELL" ? std::string(f.keyword) : l) + "\n";
      if (block != "*ELEMENT_SHELL" || l[0] == '*' || l[0] == '$') continue;
      ++elements;
      if (f.fifth) {
        const std::string fifth = f.fifth;
        mesh += "        1.000000        1.000000        1.000000        1.000000" + std::string(16 - fifth.size(), ' ') +
                fifth + "\n";
      }
      if (f.offset) mesh += "$   offset\n" + offset;
    }
    for (std::string l; std::getline(copied, l);) {
      if (l == "*ELEMENT_SHELL_THICKNESS ") l = std::string(f.copied) + " ";
      if (f.fifth && l + "\n" == columns) continue;
      if (isThickness(l) && f.fifth && *f.fifth) l += std::string(16 - std::strlen(f.fifth), ' ') + f.fifth;
      want += l + "\n";
      if (isThickness(l) && f.offset) want += "$   offset\n" + offset;
    }
    const Result got = RunOn({{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", mesh}});
    EXPECT_EQ(got.rc, 0) << got.out;
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.kmi, plain.kmi);
    EXPECT_EQ(got.copy, want);
    std::istringstream lines(got.copy);
    std::size_t cards = 0;
    for (std::string l; std::getline(lines, l);) cards += isThickness(l);
    EXPECT_EQ(cards, elements);
  }
}

// The punch's set in the other forms it reads: the union of the sets a
// *SET_PART_ADD names (in its block or another), ranges with a step
// (BEG, END, INC), and ranges to their last id in either order. Part 3's
// *PART stands in the die's block, so only the set makes it the punch's.
TEST(DeckForms, PunchSetOfEveryFormRead) {
  const TwoParts c;
  const std::string set = "*SET_PART_LIST\n$      sid\n         2\n$     pid1      pid2\n         2         3\n";
  const std::string dieOnly3 = With(c.Die(c.part3), c.part2 + c.part3, c.part2);
  const auto punchSet = [&](const std::string &cards) { return With(dieOnly3, set, cards); };
  const std::string list5 = "*SET_PART_LIST\n         5\n         2\n", list6 = "*SET_PART_LIST\n         6\n         3\n";
  const std::string ruler = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
  const Files reference = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  const struct {
    const char *name;
    std::string deck;
  } forms[] = {
      {"_GENERATE to its last id", punchSet("*SET_PART_LIST_GENERATE\n         2\n         2         3\n")},
      {"a reversed _GENERATE range", punchSet("*SET_PART_LIST_GENERATE\n         2\n         3         2\n")},
      {"part 3 as the low end of a reversed _GENERATE range",
       punchSet("*SET_PART_LIST_GENERATE\n         2\n         9         3\n")},
      {"a _GENERATE_INCREMENT card padded with zeros",
       punchSet("*SET_PART_LIST_GENERATE_INCREMENT\n         2\n         3         3         1         0         0"
                "         0         0         0\n")},
      {"_GENERATE_INCREMENT", punchSet("*SET_PART_LIST_GENERATE_INCREMENT\n         2\n         3         9         2\n")},
      {"a reversed _GENERATE_INCREMENT", punchSet("*SET_PART_LIST_GENERATE_INCREMENT\n         2\n         9         2         2\n")},
      {"_GENERATE_INCREMENT of two cards",
       punchSet("*SET_PART_LIST_GENERATE_INCREMENT_TITLE\nsteps\n         2\n         4         8         2\n"
                "         3         3         1\n")},
      {"*SET_PART_ADD of two lists", punchSet(list5 + list6 + "*SET_PART_ADD\n         2\n         5         6\n")},
      {"*SET_PART_ADD before its sets", punchSet("*SET_PART_ADD\n         2\n         5,6\n" + list5 + list6)},
      {"*SET_PART_ADD of a set in the die's block",
       With(punchSet(list5 + "*SET_PART_ADD\n         2\n         5         6\n"), c.part3, c.part3 + list6)},
      {"*SET_PART_ADD of an add and a range",
       punchSet(list5 + "*SET_PART_LIST_GENERATE\n         7\n         3         3\n*SET_PART_ADD\n         8\n"
                        "         7\n*SET_PART_ADD\n         2\n         5         8\n")},
      {"adds that share their sets",
       punchSet(list5 + list6 + "*SET_PART_ADD\n         7\n         5         6\n*SET_PART_ADD\n         8\n"
                        "         6         5\n*SET_PART_ADD\n         2\n         7         8\n")},
      {"a set given again alike in the die's block",
       With(punchSet(list5 + list6 + "*SET_PART_ADD\n         2\n         5         6\n"), c.part3,
            c.part3 + "*SET_PART_LIST\n         6\n         3         3\n")},
  };
  const Result want = RunOn(reference);
  ASSERT_EQ(want.rc, 0) << want.out;
  for (const auto &f : forms) {
    SCOPED_TRACE(f.name);
    ExpectReadsAs({{"QEN_blank_est.dyn", f.deck}, {"cup_two_parts_mesh.mod", c.mesh}}, want);
  }
}

// A part that is the blank's and the punch's, a set form not read and a set
// that an add names but no keyword reads are refused by name; so is a punch
// of two sets that no add joins. No solver input stays.
TEST(DeckForms, PunchSetsThatAreRefused) {
  const TwoParts c;
  const std::string set = "*SET_PART_LIST\n$      sid\n         2\n$     pid1      pid2\n         2         3\n";
  const std::string dieOnly3 = With(c.Die(c.part3), c.part2 + c.part3, c.part2);
  const auto punchSet = [&](const std::string &cards) { return With(dieOnly3, set, cards); };
  const std::string list5 = "*SET_PART_LIST\n         5\n         2\n";
  const std::string bothSheetAndTool = "; a part cannot be both the sheet and the tool";
  struct Case {
    const char *name;
    std::string deck;
    int rc;
    std::string line;
  } cases[] = {
      {"the set names the blank's part", With(c.deck, "         2         3\n", "         2         1\n"), 65,
       "BLANK_PART_IN_PUNCH: part 1 is the blank's, by its *PART in the BLANK block (QEN_blank_est.dyn line 9), and the "
       "punch's, by the *SET_PART_LIST 2 of the PUNCH block (QEN_blank_est.dyn line 21)" + bothSheetAndTool},
      {"a range over the blank's part", punchSet("*SET_PART_LIST_GENERATE\n         2\n         1         3\n"), 65,
       "BLANK_PART_IN_PUNCH: part 1 is the blank's, by its *PART in the BLANK block (QEN_blank_est.dyn line 9), and the "
       "punch's, by the *SET_PART_LIST_GENERATE 2 of the PUNCH block (QEN_blank_est.dyn line 21)" + bothSheetAndTool},
      {"a step onto the blank's part",
       punchSet("*SET_PART_LIST_GENERATE_INCREMENT\n         2\n         1         3         2\n"), 65,
       "BLANK_PART_IN_PUNCH: part 1 is the blank's, by its *PART in the BLANK block (QEN_blank_est.dyn line 9), and the "
       "punch's, by the *SET_PART_LIST_GENERATE_INCREMENT 2 of the PUNCH block (QEN_blank_est.dyn line 21)" +
           bothSheetAndTool},
      {"the blank's *PART in the punch's block", With(c.deck, c.part3, c.part3 + "*PART\nblank\n         1         1         1\n"),
       65,
       "BLANK_PART_IN_PUNCH: part 1 is the blank's, by its *PART in the BLANK block (QEN_blank_est.dyn line 9), and the "
       "punch's, by its *PART in the PUNCH block (QEN_blank_est.dyn line 36)" + bothSheetAndTool},
      {"a form not read", punchSet("*SET_PART_TREE\n         2\n         2\n"), 66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 21: the punch's *SET_PART_TREE is a part set form not read; thickmod "
       "reads *SET_PART, *SET_PART_LIST, *SET_PART_LIST_GENERATE, *SET_PART_LIST_GENERATE_INCREMENT and *SET_PART_ADD"},
      {"an add of a set no keyword defines", punchSet(list5 + "*SET_PART_ADD\n         2\n         5         9\n"), 66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 24: the punch's *SET_PART_ADD 2 adds part set 9, which no *SET_PART "
       "keyword of the files read defines"},
      {"an add of another block's form not read",
       With(punchSet(list5 + "*SET_PART_ADD\n         2\n         5         6\n"), c.part3,
            c.part3 + "*SET_PART_GENERAL\n         6\nPART 3\n"),
       66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 24: the punch's *SET_PART_ADD 2 adds part set 6, a *SET_PART_GENERAL "
       "(QEN_blank_est.dyn line 41); thickmod reads *SET_PART, *SET_PART_LIST, *SET_PART_LIST_GENERATE, "
       "*SET_PART_LIST_GENERATE_INCREMENT and *SET_PART_ADD"},
      {"adds that add each other",
       punchSet("*SET_PART_ADD\n         2\n         5\n*SET_PART_ADD\n         5\n         2\n"), 66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 21: every part set of the PUNCH block is added by another (a cycle of "
       "*SET_PART_ADD sets)"},
      {"a cycle below the top set",
       punchSet(list5 + "*SET_PART_ADD\n         2\n         5         6\n*SET_PART_ADD\n         6\n         7\n"
                        "*SET_PART_ADD\n         7\n         6\n"),
       66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 30: the punch's *SET_PART_ADD 7 adds part set 6, which adds it in "
       "turn: a cycle of *SET_PART_ADD sets"},
      {"a set given twice in the punch's block",
       punchSet(list5 + "*SET_PART_ADD\n         2\n         5\n*SET_PART_LIST\n         5\n         1\n"), 66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 27: part set 5 is defined twice with other contents: by the "
       "*SET_PART_LIST on QEN_blank_est.dyn line 21 and by this *SET_PART_LIST; give each set an id of its own"},
      {"a set id in two blocks",
       With(punchSet(list5 + "*SET_PART_ADD\n         2\n         5         6\n*SET_PART_LIST\n         6\n"
                             "         3\n"),
            c.part3, c.part3 + "*SET_PART_LIST\n         5\n         3\n"),
       66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 44: part set 5 is defined twice with other contents: by the "
       "*SET_PART_LIST on QEN_blank_est.dyn line 21 and by this *SET_PART_LIST; give each set an id of its own"},
      {"an increment of 0", punchSet("*SET_PART_LIST_GENERATE_INCREMENT\n         2\n         2         3         0\n"),
       66,
       "PART_SET_NOT_READ: QEN_blank_est.dyn line 23: the card of the punch's *SET_PART_LIST_GENERATE_INCREMENT 2 holds "
       "no range BEG, END, INC (ids above 0, an increment not 0): \"2         3         0\""},
      {"two sets no add joins", punchSet(list5 + "*SET_PART_LIST\n         6\n         3\n"), 41,
       "TWO_PART_SET_FOUND: the punch has a *SET_PART_LIST on line 21 already (QEN_blank_est.dyn line 24)"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    WorkIn in(dir.dir.string());
    dir.Write("QEN_blank_est.dyn", k.deck);
    dir.Write("cup_two_parts_mesh.mod", c.mesh);
    DynaPtr d(CreateDyna());
    SetUnitFactors(d.get(), 1);
    EXPECT_EQ(MainDyna2QEN("QEN_blank_est.dyn", "qen.kmi", d.get(), DYNA_CLASS_PUNCH), k.rc);
    EXPECT_FALSE(dir.Exists("qen.kmi"));
    testing::internal::CaptureStdout();
    DynaMessage(d.get(), k.rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Failed to transfer from TORVANEX to QEN:\n --- " + k.line + " ---\n");
  }
}

// A *PART of the punch's block whose part no element has is named in a
// warning with its file and line; the punch is its other parts (the solver
// input keeps the part's material group, without elements).
TEST(DeckForms, PunchPartWithoutElementsIsNamed) {
  const TwoParts c;
  const Result want = RunOn({{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}});
  ASSERT_EQ(want.rc, 0) << want.out;
  const std::string part9 = "*PART\nnone\n$      pid     secid       mid\n         9         1         1\n";
  const Result got = RunOn({{"QEN_blank_est.dyn", With(c.deck, c.part3, c.part3 + part9)},
                            {"cup_two_parts_mesh.mod", c.mesh}});
  EXPECT_EQ(got.rc, 0);
  EXPECT_EQ(got.out,
            " Warning: part 9 of the punch's *PART (QEN_blank_est.dyn line 37) has no element in the mesh; the punch is "
            "its other parts\n");
  EXPECT_EQ(got.copy, want.copy);
}

// A comment block naming no tool between the punch's *PART keywords ends
// the punch's block: the parts after it up to a block naming a tool are
// left out, as the deck without them gives, and a warning names those of
// them whose elements join the punch's mesh (through another such part
// too), with the line of that block. A part apart from the punch, or one
// in another tool's block, is not named.
TEST(DeckForms, PartsAfterABlockNamingNoToolAreNamed) {
  const TwoParts c;
  const std::string r = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
  const std::string noSet =
      With(c.deck, "*SET_PART_LIST\n$      sid\n         2\n$     pid1      pid2\n         2         3\n", "");
  const std::string part2Only = With(noSet, c.part3, "");
  const auto part = [](int id) {
    return "*PART\npart " + std::to_string(id) + "\n         " + std::to_string(id) + "         1         1\n";
  };
  // The punch's top (part 2), its wall (part 4, every element of part 2
  // below the top) and flange (3), which joins the top through the wall
  // only; half of the blank's elements part 5, apart from the punch.
  std::string split;
  {
    std::istringstream in(c.mesh);
    std::vector<double> z;
    std::string block;
    int blank = 0;
    for (std::string l; std::getline(in, l);) {
      if (l[0] == '*') block = l;
      if (l[0] != '*' && l[0] != '$' && block == "*NODE") {
        const int id = std::stoi(l.substr(0, 8));
        if (z.size() <= static_cast<std::size_t>(id)) z.resize(static_cast<std::size_t>(id) + 1, 0.0);
        z[static_cast<std::size_t>(id)] = std::stod(l.substr(40, 16));
      }
      if (l[0] != '*' && l[0] != '$' && block == "*ELEMENT_SHELL") {
        const int pid = std::stoi(l.substr(8, 8));
        bool top = true;
        for (int k = 2; k < 6; ++k) top = top && z[static_cast<std::size_t>(std::stoi(l.substr(8 * k, 8)))] == 20.0;
        if (pid == 2 && !top) l.replace(8, 8, "       4");
        if (pid == 1 && blank++ % 2 == 0) l.replace(8, 8, "       5");
      }
      split += l + "\n";
    }
  }
  const struct {
    const char *name;
    Files files, reference;
    std::string warning;
  } forms[] = {
      {"a lone ruler between the punch's *PART keywords",
       {{"QEN_blank_est.dyn", With(noSet, c.part3, r + c.part3)}, {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", part2Only}, {"cup_two_parts_mesh.mod", c.mesh}},
       " Warning: part 3, whose elements join the punch's mesh, stands in no tool's block, as the comment block on "
       "QEN_blank_est.dyn line 25 names no tool and ends the punch's block there; the punch is left without it\n"},
      {"two blocks naming no tool, the flange joined through the wall, a part apart",
       {{"QEN_blank_est.dyn", With(noSet, c.part3, r + part(4) + r + "$ flange\n" + r + c.part3 + part(5))},
        {"cup_two_parts_mesh.mod", split}},
       {{"QEN_blank_est.dyn", part2Only}, {"cup_two_parts_mesh.mod", split}},
       " Warning: parts 3, 4, whose elements join the punch's mesh, stand in no tool's block, as the comment block "
       "on QEN_blank_est.dyn line 25 names no tool and ends the punch's block there; the punch is left without "
       "them\n"},
      {"the ruler and the flange in an included file",
       {{"QEN_blank_est.dyn", With(noSet, c.part3, "*INCLUDE\nflange.k\n")},
        {"flange.k", r + c.part3},
        {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", part2Only}, {"cup_two_parts_mesh.mod", c.mesh}},
       " Warning: part 3, whose elements join the punch's mesh, stands in no tool's block, as the comment block on "
       "flange.k line 1 names no tool and ends the punch's block there; the punch is left without it\n"},
      {"the flange in the die's block",
       {{"QEN_blank_est.dyn", With(part2Only, r + "$             CONTACTS", r + "$             DIE\n" + r + c.part3 + r +
                                                                        "$             CONTACTS")},
        {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", part2Only}, {"cup_two_parts_mesh.mod", c.mesh}}, ""},
  };
  for (const auto &f : forms) {
    SCOPED_TRACE(f.name);
    const Result got = RunOn(f.files), want = RunOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    EXPECT_EQ(want.out, "");
    EXPECT_EQ(got.rc, 0);
    EXPECT_EQ(got.out, f.warning);
    EXPECT_EQ(got.kmi, want.kmi);
    EXPECT_EQ(got.copy, want.copy);
  }
}

// Include names not found in the current directory are looked for in the
// folders of *INCLUDE_PATH and *INCLUDE_PATH_RELATIVE cards, in their order;
// a name found nowhere says where it was looked for.
TEST(DeckForms, IncludePathFolders) {
  const TwoParts c;
  const Files reference = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  const std::string paths = "*INCLUDE_PATH\nother\n*INCLUDE_PATH_RELATIVE\n$ the meshes\nmeshes/\n";
  const Form forms[] = {
      {"the mesh in a path folder",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, paths + c.include)}, {"meshes/cup_two_parts_mesh.mod", c.mesh}},
       reference},
      {"the current directory first",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, paths + c.include)},
        {"cup_two_parts_mesh.mod", c.mesh},
        {"meshes/cup_two_parts_mesh.mod", c.head + c.nodes + c.PunchOf(2) + c.end}},
       reference},
      // The copy holds b.k, which a.k's include names: that card becomes comments.
      {"an include of an included file",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, paths + "*INCLUDE\na.k\n")},
        {"meshes/a.k", c.head + c.nodes + "*INCLUDE\nb.k\n"},
        {"other/b.k", c.punch + c.blank + c.end}},
       c.OneInclude(c.head + c.nodes + "$ *INCLUDE\n$ b.k\n" + c.punch + c.blank + c.end, c.deck)},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.name);
    if (ConvertCode(f.files) != 0) continue;
    const Result got = RunOn(f.files), want = RunOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    EXPECT_EQ(got.rc, 0) << got.out;
    EXPECT_EQ(got.kmi, want.kmi);
    EXPECT_EQ(got.copy, want.copy);
  }
  TempDir dir;
  WorkIn in(dir.dir.string());
  dir.Write("QEN_blank_est.dyn", With(c.deck, c.include, paths + c.include));
  DynaPtr d(CreateDyna());
  SetUnitFactors(d.get(), 1);
  EXPECT_EQ(MainDyna2QEN("QEN_blank_est.dyn", nullptr, d.get(), DYNA_CLASS_PUNCH), DYNA_MESH_NOT_OPENED);
  testing::internal::CaptureStdout();
  DynaMessage(d.get(), DYNA_MESH_NOT_OPENED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Failed to transfer from TORVANEX to QEN:\n --- NO_DYNA_INPUT_FILE2_OPENED: cup_two_parts_mesh.mod: No "
            "such file or directory (nor in the *INCLUDE_PATH folders other, meshes/) ---\n");
}

// Codes 13, 31, 32 and 60 name the files read, and what parts the punch
// names against those of the mesh's elements; an element form not read
// and a file in a text encoding not read are named by their keyword and
// line, and by the file and its encoding.
TEST(DeckForms, MeshFaultsNameTheFilesThePartsAndTheForms) {
  const TwoParts c;
  const std::string files = "the files read (QEN_blank_est.dyn, cup_two_parts_mesh.mod)";
  const std::string formsRead = " is an element form not read; thickmod reads *ELEMENT_SHELL without option or with "
                                "_THICKNESS, _BETA, _MCID, _OFFSET, _THICKNESS_OFFSET, _BETA_OFFSET or _MCID_OFFSET";
  const std::string utf = " text: save it as UTF-8 or ASCII";
  // The text in two or four bytes a character, with the byte-order mark.
  const auto wide = [](const std::string &text, const std::string &mark, int bytes, bool little) {
    std::string out = mark;
    for (char ch : text) {
      std::string w(static_cast<std::size_t>(bytes), '\0');
      w[little ? 0 : w.size() - 1] = ch;
      out += w;
    }
    return out;
  };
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
      {"a deck of a byte-order mark alone", {{"QEN_blank_est.dyn", "\xEF\xBB\xBF"}}, 13,
       "NO_DYNA_INPUT_FILE2: QEN_blank_est.dyn is empty"},
      {"no include",
       {{"QEN_blank_est.dyn", With(c.deck, c.include, "")}},
       13,
       "NO_DYNA_INPUT_FILE2: QEN_blank_est.dyn names no mesh file and holds no *NODE or *ELEMENT_SHELL keyword"},
      {"no include of a mesh",
       {{"QEN_blank_est.dyn", With(c.deck, c.curves + c.include, "*INCLUDE\ncurves.k\n")}, {"curves.k", c.curves}},
       13,
       "NO_DYNA_INPUT_FILE2: no file read (QEN_blank_est.dyn, curves.k) holds a *NODE or *ELEMENT_SHELL keyword"},
      {"an element form not read",
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", With(c.mesh, "*ELEMENT_SHELL\n", "*ELEMENT_SHELL_COMPOSITE\n")}},
       70, "ELEMENT_FORM_NOT_READ: cup_two_parts_mesh.mod line 199: *ELEMENT_SHELL_COMPOSITE" + formsRead},
      {"options in another order, in lower case",
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", With(c.mesh, "*ELEMENT_SHELL\n", "*element_shell_offset_beta\n")}},
       70, "ELEMENT_FORM_NOT_READ: cup_two_parts_mesh.mod line 199: *element_shell_offset_beta" + formsRead},
      {"a UTF-16 deck", {{"QEN_blank_est.dyn", wide(c.deck, "\xFF\xFE", 2, true)}, {"cup_two_parts_mesh.mod", c.mesh}},
       71, "TEXT_ENCODING: QEN_blank_est.dyn is UTF-16" + utf},
      {"a UTF-16 deck, big-endian", {{"QEN_blank_est.dyn", wide(c.deck, "\xFE\xFF", 2, false)}}, 71,
       "TEXT_ENCODING: QEN_blank_est.dyn is UTF-16" + utf},
      {"a UTF-16 deck without mark", {{"QEN_blank_est.dyn", wide(c.deck, "", 2, true)}}, 71,
       "TEXT_ENCODING: QEN_blank_est.dyn is UTF-16" + utf},
      {"a UTF-32 deck", {{"QEN_blank_est.dyn", wide(c.deck, std::string("\xFF\xFE\0\0", 4), 4, true)}}, 71,
       "TEXT_ENCODING: QEN_blank_est.dyn is UTF-32" + utf},
      {"a UTF-32 deck without mark", {{"QEN_blank_est.dyn", wide(c.deck, "", 4, true)}}, 71,
       "TEXT_ENCODING: QEN_blank_est.dyn is UTF-32" + utf},
      {"a UTF-32 deck without mark, big-endian", {{"QEN_blank_est.dyn", wide(c.deck, "", 4, false)}}, 71,
       "TEXT_ENCODING: QEN_blank_est.dyn is UTF-32" + utf},
      {"a UTF-16 mesh",
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", wide(c.mesh, "\xFF\xFE", 2, true)}}, 71,
       "TEXT_ENCODING: cup_two_parts_mesh.mod is UTF-16" + utf},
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

namespace {

const char kRulerLine[] = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
const char kMark[] = "\xEF\xBB\xBF";

// A run through the real solver: the solver input the converter writes,
// then the blank outline and the thickness copy of the program's run.
struct Blank {
  int rc;
  std::string out, kmi, lin, copy;
};

Blank SolveOn(const Files &files) {
  TempDir dir;
  WorkIn in(dir.dir.string());
  for (const auto &f : files) dir.Write(f.first, f.second);
  Blank b;
  DynaPtr d(CreateDyna());
  SetUnitFactors(d.get(), 1);
  testing::internal::CaptureStdout();
  b.rc = MainDyna2QEN("QEN_blank_est.dyn", "qen.kmi", d.get(), DYNA_CLASS_PUNCH);
  DynaMessage(d.get(), b.rc);
  b.kmi = dir.Read("qen.kmi");
  if (b.rc == 0) b.rc = ThickmodProgram();
  b.out = testing::internal::GetCapturedStdout();
  b.lin = dir.Read("QEN_blank_est.lin");
  b.copy = dir.Read("QEN_blank_est_thickness.mod");
  return b;
}

// The layout runs silently to the reference's solver input and blank, and
// to its thickness copy with the copied file's mark before it when given.
void ExpectBlankAs(const Files &files, const Blank &want, const std::string &mark = "") {
  const Blank got = SolveOn(files);
  EXPECT_EQ(got.rc, 0) << got.out;
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.kmi, want.kmi);
  EXPECT_EQ(got.lin, want.lin);
  EXPECT_EQ(got.copy, mark + want.copy);
}

// The cup of two parts whose part 3 only its set names: its *PART stands
// in the die's block, so that a set read in part gives another blank.
std::string SetOnly(const TwoParts &c) { return With(c.Die(c.part3), c.part2 + c.part3, c.part2); }

}  // namespace

// A ruler among a keyword's cards is a column guide whatever comment lines
// follow it, a tool word among them: in the punch's part set, a curve's
// points, under *INCLUDE, between a part's heading and card and among a
// mesh's node cards, each layout converts and unfolds as the plain deck
// does. A tool line of another tool under such a ruler is refused by its
// line where the cards are a part's, a set's, a material's or a section's,
// or such a keyword follows them before the next comment block.
TEST(DeckForms, RulersAmongCardsReadAsThePlainDeck) {
  const TwoParts c;
  const std::string r = kRulerLine, sid = "$      sid\n", pids = "$     pid1      pid2\n";
  const std::string point = "            0.100000          290.000000\n";
  const std::string node = c.nodes.substr(c.nodes.find("       2 "));
  const std::string setOnly = SetOnly(c);
  const Files plain = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  const auto deck = [&](const std::string &text) {
    return Files{{"QEN_blank_est.dyn", text}, {"cup_two_parts_mesh.mod", c.mesh}};
  };
  // The mesh read where the punch's block begins, a ruler among its nodes.
  const std::string punchBlock = "$             PUNCH\n" + r;
  const std::string early = With(With(c.deck, c.include, ""), punchBlock, punchBlock + c.include);
  const auto nodesWith = [&](const std::string &lines) { return With(c.mesh, node, lines + node); };
  std::string run;
  for (int k = 0; k < 50; ++k) run += r;
  const Blank want = SolveOn(plain);
  ASSERT_EQ(want.rc, 0) << want.out;
  const Form forms[] = {
      {"a tool word above the set's id card", deck(With(setOnly, sid, r + "$ punch parts of op20\n" + sid)), plain},
      {"another tool's word above the set's id card", deck(With(setOnly, sid, r + "$ die side\n" + sid)), plain},
      {"another tool's word above the set's parts", deck(With(setOnly, pids, r + "$ die side\n")), plain},
      {"a run of rulers and tool words", deck(With(setOnly, sid, run + "$ die\n" + r + "$ punch parts\n" + sid)),
       plain},
      {"the block's own tool line above the set's parts",
       deck(With(setOnly, pids, r + "$             PUNCH\n" + r)), plain},
      {"a tool word among a curve's points", deck(With(c.deck, point, point + r + "$ die curve\n")), plain},
      {"a tool word under *INCLUDE",
       deck(With(c.deck, c.include, "*INCLUDE\n" + r + "$ die mesh\ncup_two_parts_mesh.mod\n")), plain},
      {"a tool word between a part's heading and card",
       deck(With(c.deck, "punch flange\n", "punch flange\n" + r + "$ die side\n")), plain},
      {"a tool word among the nodes of a mesh read before the punch's keywords",
       {{"QEN_blank_est.dyn", early}, {"cup_two_parts_mesh.mod", nodesWith(r + "$ die nodes\n")}},
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", nodesWith(r + "$ die nodes\n")}}},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.name);
    ExpectBlankAs(f.files, f.reference == plain ? want : SolveOn(f.reference));
  }
  const struct {
    const char *name;
    Files files;
    std::string line;
  } refused[] = {
      {"another tool's line above the set's parts", deck(With(setOnly, pids, r + "$             DIE\n" + r)),
       "QEN_blank_est.dyn line 24: the ruler is a column guide, as cards of its keyword follow it, but its tool line "
       "25 names the DIE: the *SET_PART_LIST on line 21 is the PUNCH's by its block and the DIE's by that line"},
      {"another tool's line between a part's keyword and heading, a comment block after its card",
       deck(With(c.deck, c.part3, "*PART\n" + r + "$             DIE\n" + r + c.part3.substr(6))),
       "QEN_blank_est.dyn line 31: the ruler is a column guide, as cards of its keyword follow it, but its tool line "
       "32 names the DIE: the *PART on line 30 is the PUNCH's by its block and the DIE's by that line"},
      {"another tool's line among a section's cards, a comment block after them",
       deck(With(c.deck, "$       t1", r + "$             DIE\n" + r + "$       t1")),
       "QEN_blank_est.dyn line 16: the ruler is a column guide, as cards of its keyword follow it, but its tool line "
       "17 names the DIE: the *SECTION_SHELL on line 13 is the BLANK's by its block and the DIE's by that line"},
      {"another tool's line among the nodes of a mesh read before the punch's keywords",
       {{"QEN_blank_est.dyn", early}, {"cup_two_parts_mesh.mod", nodesWith(r + "$             DIE\n")}},
       "cup_two_parts_mesh.mod line 6: the ruler is a column guide, as cards of its keyword follow it, but its tool "
       "line 7 names the DIE: the *SET_PART_LIST on QEN_blank_est.dyn line 23 is the PUNCH's by its block and the "
       "DIE's by that line"},
  };
  for (const auto &k : refused) {
    SCOPED_TRACE(k.name);
    const Blank got = SolveOn(k.files);
    EXPECT_EQ(got.rc, DYNA_TOOL_IN_DOUBT);
    EXPECT_EQ(got.out, " Failed to transfer from TORVANEX to QEN:\n --- TOOL_IN_DOUBT: " + k.line +
                           "; put the comment block before a keyword ---\n");
    EXPECT_EQ(got.kmi, "");
  }
}

// A UTF-8 byte-order mark before a line of the deck or of an included file
// is no part of that line: before the deck's first ruler, a mesh file's
// *NODE or a second element file's *ELEMENT_SHELL, and before a keyword,
// a ruler, a tool line or a card further on (as files joined end to end
// leave it), the layout reads as without it. The thickness copy keeps the
// mark of the file it copies first, at its start; a later file's first
// mark would stand before a keyword in the middle of the copy and is left
// out. The others stay with their lines, as they stand.
TEST(DeckForms, ByteOrderMarksReadAsNothing) {
  const TwoParts c;
  const std::string fromRuler = c.deck.substr(c.deck.find(kRulerLine));
  const std::string fromNode = c.mesh.substr(c.mesh.find("*NODE"));
  const std::string twoFiles = With(c.deck, c.include, "*INCLUDE\na.k\nb.k\n");
  const std::string a = c.head + c.nodes + c.PunchOf(2), b = c.PunchOf(3) + c.blank + c.end;
  const Files plain = {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}};
  const auto marked = [&](const std::string &deckLine, const std::string &meshLine) {
    return Files{{"QEN_blank_est.dyn", deckLine.empty() ? c.deck : With(c.deck, deckLine, kMark + deckLine)},
                 {"cup_two_parts_mesh.mod", meshLine.empty() ? c.mesh : With(c.mesh, meshLine, kMark + meshLine)}};
  };
  const std::size_t n2 = c.nodes.find("       2 ");
  const std::string node = c.nodes.substr(n2, c.nodes.find('\n', n2) + 1 - n2);
  const std::string r = kRulerLine, punch = r + "$             PUNCH\n";
  const struct {
    const char *name;
    Files files, reference;
    std::string mark;  // before the reference's copy
    std::string kept = "";  // a line of the copy that keeps its mark
  } forms[] = {
      {"before the deck's first ruler",
       {{"QEN_blank_est.dyn", kMark + fromRuler}, {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", fromRuler}, {"cup_two_parts_mesh.mod", c.mesh}},
       ""},
      {"before a mesh file's *NODE",
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", kMark + fromNode}},
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", fromNode}},
       kMark},
      {"before a second element file's *ELEMENT_SHELL",
       {{"QEN_blank_est.dyn", twoFiles}, {"a.k", a}, {"b.k", kMark + b}},
       {{"QEN_blank_est.dyn", twoFiles}, {"a.k", a}, {"b.k", b}},
       ""},
      {"before both files of the mesh",
       {{"QEN_blank_est.dyn", twoFiles}, {"a.k", kMark + a}, {"b.k", kMark + b}},
       {{"QEN_blank_est.dyn", twoFiles}, {"a.k", a}, {"b.k", b}},
       kMark},
      {"before the blank's *SECTION_SHELL", marked("*SECTION_SHELL", ""), plain, ""},
      {"before the punch's ruler and tool line",
       {{"QEN_blank_est.dyn", With(c.deck, punch, kMark + r + kMark + "$             PUNCH\n")},
        {"cup_two_parts_mesh.mod", c.mesh}},
       plain, ""},
      {"before the deck's *PART card", marked("         2         1         1\n", ""), plain, ""},
      {"before the blank's *ELEMENT_SHELL further on in the mesh", marked("", c.blank), plain, ""},
      {"before a node card", marked("", node), plain, "", node},
  };
  for (const auto &f : forms) {
    SCOPED_TRACE(f.name);
    Blank want = SolveOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    if (!f.kept.empty()) want.copy = With(want.copy, f.kept, kMark + f.kept);
    ExpectBlankAs(f.files, want, f.mark);
  }
}

// The comment blocks of an included file set the tool of its own keywords:
// after the file, the keywords of the block that holds the *INCLUDE keep
// that block's tool, whether the file ends with a ruler or opens with a
// title framed by rulers. A doubt of that block goes on through the file.
TEST(DeckForms, BlocksOfAnIncludedFileSetItsOwnToolOnly) {
  const TwoParts c;
  const std::string r = kRulerLine;
  const std::size_t m = c.deck.find("*MAT_"), s = c.deck.find("*SECTION_SHELL");
  const std::string material = c.deck.substr(m, s - m);
  const std::string set = "*SET_PART_LIST\n$      sid\n         2\n$     pid1      pid2\n         2         3\n";
  // Part 3 is the punch's by its *PART after the include alone.
  const std::string set2 = With(set, "         2         3\n", "         2\n");
  const std::string titled = r + "$ Mesh of the cup\n" + r + c.mesh.substr(c.mesh.find('\n') + 1);
  const std::string punchBlock = "$             PUNCH\n" + r;
  const std::string early = With(With(c.deck, c.include, ""), punchBlock, punchBlock + c.include);
  const Form forms[] = {
      {"the punch's set in a file that ends with a ruler",
       {{"QEN_blank_est.dyn", With(c.deck, set, "*INCLUDE\nset.k\n")}, {"set.k", set2 + r},
        {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", With(c.deck, set, set2)}, {"cup_two_parts_mesh.mod", c.mesh}}},
      {"the blank's material in a file that ends with a ruler and a comment",
       {{"QEN_blank_est.dyn", With(c.deck, material, "*INCLUDE\nmat.k\n")},
        {"mat.k", material + r + "$ end of the material\n"},
        {"cup_two_parts_mesh.mod", c.mesh}},
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}}},
      {"the mesh first in the punch's block, its file's title framed by rulers",
       {{"QEN_blank_est.dyn", early}, {"cup_two_parts_mesh.mod", titled}},
       {{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", titled}}},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.name);
    const Blank want = SolveOn(f.reference);
    ASSERT_EQ(want.rc, 0) << want.out;
    ExpectBlankAs(f.files, want);
  }
  const Blank got = SolveOn({{"QEN_blank_est.dyn", With(c.deck, set, "*INCLUDE\n" + r + "$             DIE\nhead.k\n" + set)},
                             {"head.k", r + "$ the cup's curves\n" + r + "*KEYWORD\n"},
                             {"cup_two_parts_mesh.mod", c.mesh}});
  EXPECT_EQ(got.rc, DYNA_TOOL_IN_DOUBT);
  EXPECT_EQ(got.out,
            " Failed to transfer from TORVANEX to QEN:\n --- TOOL_IN_DOUBT: QEN_blank_est.dyn line 22: the ruler is a "
            "column guide, as cards of its keyword follow it, but its tool line 23 names the DIE: the *SET_PART_LIST "
            "on line 25 is the PUNCH's by its block and the DIE's by that line; put the comment block before a "
            "keyword ---\n");
}

// One set in two forms, in the punch's block or another, is one set: the
// layout converts and unfolds as the plain deck does.
TEST(DeckForms, OneSetInTwoFormsReadsAsOne) {
  const TwoParts c;
  const std::string setOnly = SetOnly(c);
  const std::string set = "*SET_PART_LIST\n$      sid\n         2\n$     pid1      pid2\n         2         3\n";
  const auto again = [&](const std::string &cards) {
    return Files{{"QEN_blank_est.dyn", With(setOnly, set, set + cards)}, {"cup_two_parts_mesh.mod", c.mesh}};
  };
  const auto inDie = [&](const std::string &cards) {
    return Files{{"QEN_blank_est.dyn", With(setOnly, c.part3, c.part3 + cards)}, {"cup_two_parts_mesh.mod", c.mesh}};
  };
  const Blank want = SolveOn({{"QEN_blank_est.dyn", c.deck}, {"cup_two_parts_mesh.mod", c.mesh}});
  ASSERT_EQ(want.rc, 0) << want.out;
  const struct {
    const char *name;
    Files files;
  } forms[] = {
      {"again as a range", again("*SET_PART_LIST_GENERATE\n         2\n         2         3\n")},
      {"again as a step, in the die's block",
       inDie("*SET_PART_LIST_GENERATE_INCREMENT\n         2\n         3         2         1\n")},
      {"again as an add of two lists, in the die's block",
       inDie("*SET_PART_ADD\n         2\n         5         6\n*SET_PART_LIST\n         5\n         2\n"
             "*SET_PART_LIST\n         6\n         3\n")},
      {"again alike", again(set)},
  };
  for (const auto &f : forms) {
    SCOPED_TRACE(f.name);
    ExpectBlankAs(f.files, want);
  }
}

// Each run of digits of a list card is one id, wherever it stands in the
// card's columns: the drawbead's node set with each id on a card of its own
// after eight blanks, the ids of three digits across the tenth column,
// converts and unfolds as the plain deck does.
TEST(DeckForms, ListIdsAcrossTheColumnsReadAsThePlainDeck) {
  const std::string deck = ThickmodCase::Text(DataPath("thickmod/cup_drawbead.dyn"));
  const std::string mesh = ThickmodCase::Text(DataPath("thickmod/cup_drawbead_mesh.mod"));
  const std::string head = "*SET_NODE_LIST\n$      sid\n        10\n";
  const std::size_t from = deck.find(head) + head.size(), to = deck.find("*DEFINE_CURVE", from);
  ASSERT_LT(from, to);
  std::istringstream ids(deck.substr(from, to - from));
  std::string cards;
  for (std::string id; ids >> id;) cards += "        " + id + "\n";
  ASSERT_NE(cards.find("\n        102\n"), std::string::npos);
  std::string layout = deck;
  layout.replace(from, to - from, cards);
  const Blank want = SolveOn({{"QEN_blank_est.dyn", deck}, {"cup_drawbead_mesh.mod", mesh}});
  ASSERT_EQ(want.rc, 0) << want.out;
  ExpectBlankAs({{"QEN_blank_est.dyn", layout}, {"cup_drawbead_mesh.mod", mesh}}, want);
}
