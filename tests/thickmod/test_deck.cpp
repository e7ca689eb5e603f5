// Keyword deck reader: tool classes, dispatch, cards and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dyna_internal.h"
#include "dyna_test_util.h"
#include "fixtures.h"
#include "solver_test_util.h"

namespace {

const char *kRuler = "$---+----1----+----2----+----3----+----4";

std::vector<int> SetNodes(const Dyna *d, int id) {
  if (!d->node_sets) return {};
  for (int i = 0; i < d->node_sets->count; ++i) {
    const DynaNodeSet &s = d->node_sets->records[i];
    if (s.id == id) return std::vector<int>(s.node_ids, s.node_ids + s.node_count);
  }
  return {};
}

// A fresh working directory for decks whose includes name files in it.
struct IncludeDir {
  TempDir dir;
  WorkIn in{dir.dir.string()};
};

// Names of the files read, the deck first.
std::vector<std::string> FileNames(const Dyna *d) {
  std::vector<std::string> names;
  for (int i = 0; d->files && i < d->files->count; ++i) names.push_back(d->files->records[i].name);
  return names;
}

int Count(const DynaMaterialTable *t) { return t ? t->count : 0; }
int Count(const DynaSectionTable *t) { return t ? t->count : 0; }
int Count(const DynaPartList *t) { return t ? t->count : 0; }

// A shown text too long for its fault field is cut where no character and
// no escape splits, and says so; one that fits is kept whole.
TEST(DynaDeck, ShownFaultTextCutOnlyBetweenWholeCharacters) {
  char field[16];
  SetShownField(field, sizeof field, "short \\x1B");
  EXPECT_STREQ(field, "short \\x1B");
  const struct {
    const char *shown, *kept;
  } cases[] = {{"abcdefghij\\x1Bzzzz", "abcdefghij ..."},
               {"abcdefghi\\x1Bzzzzz", "abcdefghi ..."},
               {"abcdefgh\\x1Bzzzzzz", "abcdefgh ..."},
               {"abcdefg\\x1Bzzzzzzz", "abcdefg\\x1B ..."},
               {"abcdefghij\xc3\xa9zzzz", "abcdefghij ..."},
               {"abcdefghi\xc3\xa9zzzzz", "abcdefghi\xc3\xa9 ..."}};
  for (const auto &c : cases) {
    SetShownField(field, sizeof field, c.shown);
    EXPECT_STREQ(field, c.kept) << c.shown;
  }
}

TEST(DynaDeck, CommentLineClassesInAllThreeForms) {
  struct Case {
    const char *line;
    int before, after;
  } cases[] = {
      {"$                    (3) third group", 0, 3},
      {"$                    (x)", 52, 52},       // not a group digit: the class stays
      {"$                    (9)", 0, 0},
      {"$             PUNCH", 0, DYNA_CLASS_PUNCH},
      {"$             LOWER TOOL", 0, DYNA_CLASS_LOWER},
      {"$             DIE", 0, DYNA_CLASS_DIE},
      {"$ BLANKHOLDER ring", 0, DYNA_CLASS_BLANK},  // second token starts with the word
      {"$,UPPER,x", 0, DYNA_CLASS_UPPER},
      {"$\tdie", 0, DYNA_CLASS_DIE},               // words in any case
      {"$             Punch", 0, DYNA_CLASS_PUNCH},
      {"$ blank", 0, DYNA_CLASS_BLANK},
      {"$ (6) sixth", 0, 6},
      {"$ (7)", 0, 7},
      {"$ (8)", 0, 0},
      {"$                    (7)", 0, 7},
      {"$                    (8)", 5, 5},
      {"$ tool (6)", 0, 0},                        // only the second token counts
      {"$ PUNCH", 53, 53},                         // the token form needs class 0
      {"$---+----1----+----2", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CommentLineClass(c.line, c.before), c.after);
  }
}

// Byte-order marks before any line of a file, its first or another (files
// joined end to end leave them), are read as nothing; bytes that only begin
// one are the line's own, and a file of a mark alone has no line.
TEST(DynaDeck, ByteOrderMarksBeforeAnyLineReadAsNothing) {
  const std::string m = "\xEF\xBB\xBF";
  const struct {
    std::string text;
    std::vector<std::pair<std::string, int>> lines;  // each line and the marks before it
  } cases[] = {
      {m + "*NODE\r\nx", {{"*NODE", 1}, {"x", 0}}},
      {"\xEF\xBB*NODE\n", {{"\xEF\xBB*NODE", 0}}},
      {"\xEF\n", {{"\xEF", 0}}},
      {m, {}},
      {m + "\n", {{"", 1}}},
      {"", {}},
      {"*NODE\n" + m + "*END\n", {{"*NODE", 0}, {"*END", 1}}},
      {m + m + "*END\n" + m + "\xEF\xBB$\n" + m, {{"*END", 2}, {"\xEF\xBB$", 1}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(ConsoleText(c.text));
    File f = TextStream(c.text);
    std::vector<std::pair<std::string, int>> lines;
    std::string line, end;
    int marks = -1;
    while (DynaReadLineEnd(f.get(), &line, &end, nullptr, &marks)) lines.emplace_back(line, marks);
    EXPECT_EQ(lines, c.lines);
  }
}

// A material and a section in each class, read with several targets.
std::string ClassDeck() {
  std::string deck;
  const char *heads[] = {nullptr, "$             BLANK", "$             DIE", "$             PUNCH",
                         "$ no tool named here"};
  int id = 1;
  for (const char *head : heads) {
    if (head) deck += Lines({kRuler, head});
    deck += Lines({"*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC"});
    deck += std::to_string(id) + " 7.9e-9 210000 0.3 200 500 1.6 0\n";
    deck += Lines({"*SECTION_SHELL"});
    deck += std::to_string(id) + " 2 0.833 5 1 0 0\n1.0 1.0 1.0 1.0 0\n";
    deck += Lines({"*PART", "heading"});
    deck += std::to_string(id) + " " + std::to_string(id) + " " + std::to_string(id) + "\n";
    ++id;
  }
  return deck + "*END\n";
}

std::vector<int> MaterialIds(const Dyna *d) {
  std::vector<int> ids;
  for (int i = 0; i < Count(d->materials); ++i) ids.push_back(d->materials->records[i].id);
  return ids;
}

TEST(DynaDeck, ToolKeywordsAreReadForTheBlankAndTheTargetOnly) {
  struct Case {
    int target;
    std::vector<int> materials;
    std::vector<int> parts;
  } cases[] = {
      {DYNA_CLASS_PUNCH, {2, 4}, {4}},
      {DYNA_CLASS_DIE, {2, 3}, {3}},
      {DYNA_CLASS_NONE, {1, 2, 5}, {1, 5}},  // class 0 before any block and after an unnamed block
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.target);
    int rc = -1;
    DynaPtr d = ReadDeckText(ClassDeck(), &rc, c.target);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(MaterialIds(d.get()), c.materials);
    EXPECT_EQ(Count(d->sections), static_cast<int>(c.materials.size()));
    std::vector<int> parts;
    for (int i = 0; i < Count(d->part_list); ++i) parts.push_back(d->part_list->parts[i].id);
    EXPECT_EQ(parts, c.parts);
  }
}

TEST(DynaDeck, ToolFreeKeywordsAreReadInAnyClass) {
  IncludeDir dir;
  // The include's cards are read in the block of its card: the die's.
  dir.dir.Write("die.k", Lines({"*KEYWORD", "*SET_NODE_LIST", "6", "3 4", "*MAT_037", "9 7.9e-9 210000", "*END"}));
  const std::string deck = Lines({kRuler, "$             DIE", "*CONTACT_FORMING_ONE_WAY", "1 2 3 3", "0.2", "0 0 0",
                                  "*CONTACT_DRAWBEAD", "5 6 4 3", "0.1", "0", "3", "*CONSTRAINED_EXTRA_NODES_SET",
                                  "9 5", "*SET_NODE_LIST", "5", "1 2", "*DEFINE_CURVE", "3", "0 1", "*INCLUDE",
                                  "die.k", "*SET_PART_LIST", "1", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckText(deck, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(d->contacts && d->drawbeads && d->curves && d->node_sets);
  EXPECT_EQ(d->contacts->count, 1);
  EXPECT_DOUBLE_EQ(d->contacts->records[0].static_friction, 0.2);
  EXPECT_EQ(d->drawbeads->count, 1);
  EXPECT_EQ(d->curves->count, 1);
  EXPECT_EQ(FileNames(d.get()), (std::vector<std::string>{"the deck", "die.k"}));
  EXPECT_EQ(d->part_list, nullptr);
  EXPECT_EQ(d->materials, nullptr);
  ASSERT_EQ(d->node_sets->count, 2);
  EXPECT_EQ(d->node_sets->records[0].part_id, 9);
  EXPECT_EQ(SetNodes(d.get(), 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(SetNodes(d.get(), 6), (std::vector<int>{3, 4}));
}

TEST(DynaDeck, PartKeywordsAndPartSets) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  struct Case {
    const char *name;
    std::string deck;
    int rc;
    int parts;
  } cases[] = {
      {"two part keywords", punch + Lines({"*PART", "a", "1 1 1", "*PART", "b", "2 1 1", "*END"}), 0, 2},
      {"two parts in one keyword", punch + Lines({"*PART", "a", "1 1 1", "$ c", "b", "2 1 1", "*END"}), 0, 2},
      {"part set then parts", punch + Lines({"*SET_PART_LIST", "7", "1 2", "*PART", "a", "1 1 1", "*END"}), 0, 2},
      {"part before part set", punch + Lines({"*PART", "a", "1 1 1", "*SET_PART_LIST", "7", "1", "*END"}), 41, 1},
      {"two part sets", punch + Lines({"*SET_PART_LIST", "7", "*SET_PART_LIST", "8", "*END"}), 41, 0},
      // Another block's set without cards ends at the ruler: the punch's block keeps its tool.
      {"an empty set before a comment block",
       Lines({kRuler, "$             DIE", "*SET_PART_LIST_TITLE", kRuler, "$             PUNCH", "*PART", "a", "1 1 1",
              "*END"}),
       0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck, &rc);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(Count(d->part_list), c.parts);
  }
}

// Each part of a part keyword, past the cards of its options; a *PART_
// keyword of another kind gives its first part only.
TEST(DynaDeck, EveryPartOfAPartKeyword) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  const char *inertia0 = "0 0 10 0.001 0 0\n1 0 0 1 0 1\n0 0 0 0 0 0\n";
  const char *inertia1 = "0 0 10 0.001 1 0\n1 0 0 1 0 1\n0 0 0 0 0 0\n1 0 0 0 1 0 0\n";
  struct Case {
    const char *name;
    std::string cards;
    std::vector<int> parts;
  } cases[] = {
      {"inertia, ircs 0 then 1", std::string("*PART_INERTIA\na\n1 1 1\n") + inertia0 + "b\n2 1 1\n" + inertia1 +
                                     "c\n3 1 1\n" + inertia0, {1, 2, 3}},
      {"contact option", "*part_contact\na\n1 1 1\n0.1 0.1\nb\n2 1 1\n0.2 0.2\n", {1, 2}},
      {"inertia and contact", std::string("*PART_INERTIA_CONTACT\na\n4 1 1\n") + inertia0 + "0.1\nb\n5 1 1\n" +
                                  inertia0 + "0.1\n", {4, 5}},
      {"other *PART_ keywords: the first part only", "*PART_MOVE\n1 0 0 5\n2 0 0 5\n3 0 0 5\n4 0 0 5\n", {2}},
      {"a known option, then another", "*PART_CONTACT_MOVE\na\n1 1 1\nb\n2 1 1\n", {1}},
      {"an option twice", std::string("*PART_INERTIA_INERTIA\na\n1 1 1\n") + inertia0 + "b\n2 1 1\n", {1}},
      {"heading without card", "*PART\na\n1 1 1\nb\n", {1}},
      // A comment block ends the parts: the die's part that follows is no punch part.
      {"comment block after the parts", Lines({"*PART", "a", "1 1 1", kRuler, "$             DIE", "*PART", "d",
                                               "9 1 1"}), {1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckText(punch + c.cards + "*END\n", &rc);
    ASSERT_EQ(rc, 0);
    std::vector<int> ids;
    for (int i = 0; i < Count(d->part_list); ++i) ids.push_back(d->part_list->parts[i].id);
    EXPECT_EQ(ids, c.parts);
  }
  int rc = -1;
  DynaPtr d = ReadDeckText(punch + "*PART_INERTIA\na\n1 1 1\n0 0 0 1 one 0\n*END\n", &rc);
  EXPECT_EQ(rc, DYNA_NOT_A_NUMBER);
  EXPECT_STREQ(d->fault.text, "one");
}

// The punch is every part its set names: the parts of its *PART cards
// first, then the set's others, each with the ids of its own *PART in
// another block, or else of the blank's part. The ranges of a _GENERATE
// set name no part before the mesh is read.
TEST(DynaDeck, PartsOfThePunchSet) {
  const std::string blank = Lines({kRuler, "$             BLANK", "*PART", "blank", "1 1 1"});
  const std::string punch = Lines({kRuler, "$             PUNCH", "*SET_PART_LIST", "7", "$ pids", "2 3 4 5", "3,2,0",
                                   "*PART", "punch", "2 2 2"});
  const std::string die = Lines({kRuler, "$             DIE", "*PART_COMPOSITE", "c", "6 2 0.833", "*PART", "die",
                                 "3 3 3", kRuler, "$ (1) group", "*PART_INERTIA", "g", "5 9 9", "0 0 0 1 one 0"});
  struct Case {
    const char *name;
    std::string deck;
    std::vector<std::vector<int>> parts;  // id, section id, material id
  } cases[] = {
      {"blank first", blank + punch + die, {{2, 2, 2}, {3, 3, 3}, {4, 1, 1}, {5, 9, 9}}},
      {"blank last", punch + die + blank, {{2, 2, 2}, {3, 3, 3}, {4, 1, 1}, {5, 9, 9}}},
      {"no blank part", punch + die, {{2, 2, 2}, {3, 3, 3}, {4, 0, 0}, {5, 9, 9}}},
      {"ranges", blank + Lines({kRuler, "$             PUNCH", "*SET_PART_LIST_GENERATE", "7", "2 5", "*PART", "p",
                                "2 2 2"}), {{2, 2, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck + "*END\n", &rc);
    ASSERT_EQ(rc, 0);
    std::vector<std::vector<int>> parts;
    for (int i = 0; i < Count(d->part_list); ++i) {
      const DynaPart &p = d->part_list->parts[i];
      parts.push_back({p.id, p.section_id, p.material_id});
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(d->part_list->set_id, 7);
    EXPECT_STREQ(d->fault.text, "");  // other tools' cards that do not read are no fault
  }
}

TEST(DynaDeck, PartSetFaultsNameTheirLines) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  int rc = -1;
  DynaPtr after = ReadDeckText(punch + Lines({"*PART", "a", "1 1 1", "*SET_PART_LIST", "7", "*END"}), &rc);
  EXPECT_EQ(rc, DYNA_TWO_PART_SETS);
  EXPECT_STREQ(after->fault.text,
               "PART_SET_AFTER_PART: the punch's *SET_PART_LIST follows its *PART on line 3; put the set first");
  EXPECT_EQ(after->fault.line, 6);
  // The first set's file is named where it is not the second's.
  IncludeDir dir;
  dir.dir.Write("set.k", Lines({"*SET_PART_LIST", "9"}));
  const struct {
    std::string deck;
    const char *text, *file;
    int line;
  } cases[] = {
      {punch + Lines({"*SET_PART_LIST", "7", "*PART", "a", "1 1 1", "*SET_PART_LIST", "8", "*END"}),
       "TWO_PART_SET_FOUND: the punch has a *SET_PART_LIST on line 3 already", "the deck", 8},
      {punch + Lines({"*INCLUDE", "set.k", "*SET_PART_LIST", "8", "*END"}),
       "TWO_PART_SET_FOUND: the punch has a *SET_PART_LIST on set.k line 1 already", "the deck", 5},
      {punch + Lines({"*SET_PART_LIST", "8", "*INCLUDE", "set.k", "*END"}),
       "TWO_PART_SET_FOUND: the punch has a *SET_PART_LIST on the deck line 3 already", "set.k", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.deck);
    DynaPtr two = ReadDeckText(c.deck, &rc);
    EXPECT_EQ(rc, DYNA_TWO_PART_SETS);
    EXPECT_STREQ(two->fault.text, c.text);
    EXPECT_STREQ(two->fault.file, c.file);
    EXPECT_EQ(two->fault.line, c.line);
  }
}

// Two definitions of a set id are one set when they name the same parts,
// in whatever forms, through the sets they add; other contents are refused
// naming both lines. Each set is expanded once however many paths reach it.
TEST(DynaDeck, SetDefinitionsComparedByWhatTheyName) {
  const std::string punch = Lines({kRuler, "$             PUNCH"}), die = Lines({kRuler, "$             DIE"});
  const auto set = [](const char *keyword, int id, const char *card) {
    return std::string(keyword) + "\n" + std::to_string(id) + "\n" + card + "\n";
  };
  const std::string add1 = set("*SET_PART_ADD", 1, "10");
  // Sets 100 + 2k and 101 + 2k each add both sets of level k + 1, down to
  // part 2: 2^40 paths, each set expanded once, in both definitions of 10.
  std::string lattice;
  for (int k = 0; k < 40; ++k) {
    const std::string next = std::to_string(102 + 2 * k) + " " + std::to_string(103 + 2 * k);
    lattice += set("*SET_PART_ADD", 100 + 2 * k, next.c_str()) + set("*SET_PART_ADD", 101 + 2 * k, next.c_str());
  }
  lattice += set("*SET_PART_LIST", 180, "2") + set("*SET_PART_LIST", 181, "2");
  struct Case {
    const char *name;
    std::string deck;
    int rc;
    std::vector<int> parts, ranges;  // of the punch's list
    const char *fault;
  } cases[] = {
      {"a list and a range", punch + set("*SET_PART_LIST", 10, "2 3 4") + set("*SET_PART_LIST_GENERATE", 10, "4 2"), 0,
       {2, 3, 4}, {}, ""},
      {"a range and a list", punch + set("*SET_PART_LIST_GENERATE", 10, "2 4") + set("*SET_PART_LIST", 10, "4 3 2 3"),
       0, {}, {2, 4, 1}, ""},
      {"a list and a step", punch + set("*SET_PART_LIST", 10, "2 4 6") +
                                set("*SET_PART_LIST_GENERATE_INCREMENT", 10, "6 2 2"), 0, {2, 4, 6}, {}, ""},
      {"a list and an add in another block",
       punch + add1 + set("*SET_PART_LIST", 10, "2 3") + die + set("*SET_PART_ADD", 10, "11 12") +
           set("*SET_PART_LIST", 11, "3") + set("*SET_PART_LIST_GENERATE", 12, "2 2"),
       0, {2, 3}, {}, ""},
      {"the top set given twice", punch + set("*SET_PART_LIST", 10, "2 3") + set("*SET_PART_LIST", 10, "3 2"), 0,
       {2, 3}, {}, ""},
      {"a range of shared adds, expanded once",
       punch + set("*SET_PART_ADD", 1, "2 3") + set("*SET_PART_ADD", 2, "4") + set("*SET_PART_ADD", 3, "4") +
           set("*SET_PART_LIST_GENERATE", 4, "5 9") + set("*SET_PART_LIST_GENERATE_INCREMENT", 4, "5 9 1"),
       0, {}, {5, 9, 1}, ""},
      {"a list and a wider range",
       punch + set("*SET_PART_LIST", 10, "2 3 4") + set("*SET_PART_LIST_GENERATE", 10, "2 5"), DYNA_PART_SET_NOT_READ,
       {}, {},
       "part set 10 is defined twice with other contents: by the *SET_PART_LIST on the deck line 3 and by this "
       "*SET_PART_LIST_GENERATE; give each set an id of its own"},
      {"a list and a step of other parts",
       punch + set("*SET_PART_LIST", 10, "2 3 4") + set("*SET_PART_LIST_GENERATE_INCREMENT", 10, "2 4 2"),
       DYNA_PART_SET_NOT_READ, {}, {},
       "part set 10 is defined twice with other contents: by the *SET_PART_LIST on the deck line 3 and by this "
       "*SET_PART_LIST_GENERATE_INCREMENT; give each set an id of its own"},
      {"an add of itself", punch + add1 + set("*SET_PART_LIST", 10, "2") + die + set("*SET_PART_ADD", 10, "10"),
       DYNA_PART_SET_NOT_READ, {}, {},
       "the punch's *SET_PART_ADD 10 adds part set 10, which adds it in turn: a cycle of *SET_PART_ADD sets"},
      // Each set of a chain given in two forms is expanded once: the
      // second form of a set takes the first's expansion of those it adds.
      {"a chain given twice",
       punch + add1 + set("*SET_PART_ADD", 10, "11") + set("*SET_PART_ADD", 11, "12") +
           set("*SET_PART_LIST", 12, "2") + die + set("*SET_PART_LIST", 13, "2") +
           set("*SET_PART_ADD", 10, "11 12") + set("*SET_PART_ADD", 11, "12 13"),
       0, {2}, {}, ""},
      {"a chain given twice, its last set of another part",
       punch + add1 + set("*SET_PART_ADD", 10, "11") + set("*SET_PART_ADD", 11, "12") +
           set("*SET_PART_LIST", 12, "2") + die + set("*SET_PART_LIST", 13, "3") +
           set("*SET_PART_ADD", 10, "11 12") + set("*SET_PART_ADD", 11, "12 13"),
       DYNA_PART_SET_NOT_READ, {}, {},
       "part set 11 is defined twice with other contents: by the *SET_PART_ADD on the deck line 9 and by this "
       "*SET_PART_ADD; give each set an id of its own"},
      // Runs of ids of the sets an add names join where they touch.
      {"an add of runs that touch and a list",
       punch + add1 + set("*SET_PART_LIST", 10, "2 3 4 5 7") + die + set("*SET_PART_ADD", 10, "11 12 13") +
           set("*SET_PART_LIST_GENERATE", 11, "5 4") + set("*SET_PART_LIST", 12, "7 2") +
           set("*SET_PART_LIST_GENERATE", 13, "3 3"),
       0, {2, 3, 4, 5, 7}, {}, ""},
      {"an add of runs with a gap and a list",
       punch + add1 + set("*SET_PART_LIST", 10, "2 3 4 5 6 7") + die + set("*SET_PART_ADD", 10, "11 12") +
           set("*SET_PART_LIST_GENERATE", 11, "2 3") + set("*SET_PART_LIST_GENERATE", 12, "5 7"),
       DYNA_PART_SET_NOT_READ, {}, {},
       "part set 10 is defined twice with other contents: by the *SET_PART_LIST on the deck line 6 and by this "
       "*SET_PART_ADD; give each set an id of its own"},
      // Of the ranges with a step, the same are listed whatever their order.
      {"long steps in either order",
       punch + set("*SET_PART_LIST_GENERATE_INCREMENT", 10, "1 79999 2 100001 179999 2") + die +
           set("*SET_PART_ADD", 10, "11 12") + set("*SET_PART_LIST_GENERATE_INCREMENT", 11, "100001 179999 2") +
           set("*SET_PART_LIST_GENERATE_INCREMENT", 12, "1 79999 2"),
       0, {}, {1, 79999, 2, 100001, 179999, 2}, ""},
      {"adds of each other by their second definitions",
       punch + add1 + set("*SET_PART_LIST", 10, "2") + die + set("*SET_PART_LIST", 11, "2") +
           set("*SET_PART_ADD", 10, "11") + set("*SET_PART_ADD", 11, "10"),
       DYNA_PART_SET_NOT_READ, {}, {},
       "the punch's *SET_PART_ADD 11 adds part set 10, which adds it in turn: a cycle of *SET_PART_ADD sets"},
      {"a lattice of shared adds, both definitions of its head",
       punch + add1 + set("*SET_PART_ADD", 10, "100 101") + lattice + die + set("*SET_PART_LIST", 99, "2") +
           set("*SET_PART_ADD", 10, "99 100 101"),
       0, {2}, {}, ""},
      // A form not read is no contents to compare.
      {"a second definition of a form not read",
       punch + add1 + set("*SET_PART_LIST", 10, "2") + die + set("*SET_PART_TREE", 10, "2"), DYNA_PART_SET_NOT_READ,
       {}, {},
       "part set 10 is defined twice: by the *SET_PART_LIST on the deck line 6 and by this *SET_PART_TREE, a part set "
       "form not read; thickmod reads *SET_PART, *SET_PART_LIST, *SET_PART_LIST_GENERATE, "
       "*SET_PART_LIST_GENERATE_INCREMENT and *SET_PART_ADD"},
      // The sets only the other definition reaches are checked too.
      {"two definitions below an add",
       punch + add1 + set("*SET_PART_LIST", 10, "2") + die + set("*SET_PART_ADD", 10, "11") +
           set("*SET_PART_LIST", 11, "2") + set("*SET_PART_LIST", 11, "3"),
       DYNA_PART_SET_NOT_READ, {}, {},
       "part set 11 is defined twice with other contents: by the *SET_PART_LIST on the deck line 14 and by this "
       "*SET_PART_LIST; give each set an id of its own"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck + "*END\n", &rc);
    ASSERT_EQ(rc, c.rc) << d->fault.text;
    EXPECT_STREQ(d->fault.text, c.fault);
    if (rc != 0) continue;
    const DynaPartList *l = d->part_list;
    EXPECT_EQ(std::vector<int>(l->set_parts, l->set_parts + l->set_part_count), c.parts);
    EXPECT_EQ(std::vector<int>(l->set_ranges, l->set_ranges + 3 * l->set_range_count), c.ranges);
  }
}

// Keywords in lower or mixed case and the material by its number.
TEST(DynaDeck, KeywordsInAnyCaseAndMaterialNumbers) {
  IncludeDir dir;
  dir.dir.Write("mesh.k", Lines({"*keyword", "*define_curve", "9", "0 1", "*end"}));
  const std::string deck =
      Lines({kRuler, "$             Blank", "*Section_Shell", "1 2", "1.2", "*mat_037", "1 7.9e-9 210000 0.3 200",
             kRuler, "$ punch tool", "*set_part_list", "5", "*part", "punch", "2 1 1", "*MAT_037_TITLE", "steel",
             "2 7.8e-9 70000 0.33 100", "*MAT_0370", "3 0 0 0 0", "*define_curve_title", "c", "4", "0 1",
             "*include", "mesh.k", "*end", "*INCLUDE", "after.k"});
  int rc = -1;
  DynaPtr d = ReadDeckText(deck, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(MaterialIds(d.get()), (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(d->materials->records[1].youngs, 70000.0);
  ASSERT_EQ(Count(d->part_list), 1);
  EXPECT_EQ(d->part_list->set_id, 5);
  ASSERT_EQ(Count(d->sections), 1);
  EXPECT_EQ(d->blank_section, &d->sections->records[0]);
  EXPECT_EQ(d->curves->records[0].id, 4);
  // Read to its *end, which ends the include only; the deck's *end ends the deck.
  ASSERT_EQ(d->curves->count, 2);
  EXPECT_EQ(d->curves->records[1].id, 9);
  EXPECT_EQ(FileNames(d.get()), (std::vector<std::string>{"the deck", "mesh.k"}));
}

// The blank's first section is the sheet's; a section of the punch or of a
// later blank block is not.
TEST(DynaDeck, BlankSectionOfTheDeck) {
  const std::string blank = Lines({kRuler, "$             BLANK"}), punch = Lines({kRuler, "$             PUNCH"});
  const std::string sec1 = Lines({"*SECTION_SHELL", "1 2", "1.2"}), sec2 = Lines({"*SECTION_SHELL", "2 2", "1.0"});
  struct Case {
    const char *name;
    std::string deck;
    int blank_id;  // 0: none
  } cases[] = {
      {"blank then punch", blank + sec1 + punch + sec2, 1},
      {"punch then blank", punch + sec2 + blank + sec1, 1},
      {"punch only", punch + sec2 + sec1, 0},
      {"two blank sections", blank + sec2 + sec1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck + "*END\n", &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(d->blank_section ? d->blank_section->id : 0, c.blank_id);
  }
}

TEST(DynaDeck, CurveFirstCardFieldsNearTheLastField) {
  struct Case {
    const char *card;
    int sidr;
    double sfa, sfo, offa;
    int data_type;
  } cases[] = {
      {"1 0 2.0", 0, 2.0, 1.0, 0.0, 0},
      {"1 0 -2.0", 0, -2.0, 1.0, 0.0, 0},       // a number may start with a sign or a point
      {"1 -1 .5 -2e1 +3", -1, 0.5, -20.0, 3.0, 0},
      {"1 0 2.0 3.0 4.0 5.0 1", 0, 2.0, 3.0, 4.0, 1},
      {"1 0          2.0", 0, 1.0, 1.0, 0.0, 2},  // beyond 10 characters: left for the data type
      {"         1         0      -2.0", 0, -2.0, 1.0, 0.0, 0},  // fixed fields read whole
      {"         1                           3.0", 0, 1.0, 3.0, 0.0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.card);
    int rc = -1;
    DynaPtr d = ReadDeckText(Lines({"*DEFINE_CURVE", c.card, "0.0 1.0", "", "$ comment", "2.5, 7.0", "*END"}), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(d->curves);
    const DynaCurve &k = d->curves->records[0];
    EXPECT_EQ(k.id, 1);
    EXPECT_EQ(k.sidr, c.sidr);
    EXPECT_DOUBLE_EQ(k.sfa, c.sfa);
    EXPECT_DOUBLE_EQ(k.sfo, c.sfo);
    EXPECT_DOUBLE_EQ(k.offa, c.offa);
    EXPECT_EQ(k.data_type, c.data_type);
    ASSERT_EQ(k.point_count, 2);
    EXPECT_DOUBLE_EQ(k.x[1], 2.5);
    EXPECT_DOUBLE_EQ(k.y[1], 7.0);
  }
}

TEST(DynaDeck, NodeListsWithCommasBlanksAndZeroPadding) {
  const char *cards[] = {"11, 12,13", "11 12 13", "        11        12        13         0         0",
                         "11\t12,,13 0"};
  for (const char *card : cards) {
    SCOPED_TRACE(card);
    DynaPtr d = ReadDeckText(Lines({"*SET_NODE_LIST", "4", card, "$ c", "14", "*END"}));
    EXPECT_EQ(SetNodes(d.get(), 4), (std::vector<int>{11, 12, 13, 14}));
  }
  // Each run of digits is one id, wherever it stands in the card's columns.
  DynaPtr across = ReadDeckText(Lines({"*SET_NODE_LIST", "4", "        102", "       2101         3", "*END"}));
  EXPECT_EQ(SetNodes(across.get(), 4), (std::vector<int>{102, 2101, 3}));
  // A later list of the same set replaces its nodes.
  DynaPtr d = ReadDeckText(Lines({"*SET_NODE_LIST", "4", "1 2", "*SET_NODE_LIST", "4", "3", "*END"}));
  EXPECT_EQ(SetNodes(d.get(), 4), (std::vector<int>{3}));
  // A long card is one card, not several.
  std::string card;
  std::vector<int> ids;
  for (int i = 1; i <= 60; ++i) {
    card += "      " + std::to_string(1000 + i);
    ids.push_back(1000 + i);
  }
  ASSERT_GT(card.size(), 255u);
  DynaPtr l = ReadDeckText("*SET_NODE_LIST\n4\n" + card + "\n*END\n");
  EXPECT_EQ(SetNodes(l.get(), 4), ids);
}

TEST(DynaDeck, DrawbeadFourthCard) {
  struct Case {
    const char *card;
    int force, normal;
    double depth, scale;
  } cases[] = {
      {"7", 7, 0, 0.0, 1.0},
      {"7 8 0.5", 7, 8, 0.5, 1.0},
      {"-7 8 -0.5 2.0", -7, 8, -0.5, 2.0},
      {"7 8            0.5", 7, 8, 0.0, 1.0},  // more than 10 characters away: not read
      {"         7                 0.5", 7, 0, 0.5, 1.0},  // fixed, blank normal-force field
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.card);
    DynaPtr d = ReadDeckText(Lines({"*CONTACT_DRAWBEAD", "1 2 4 3", "$ c", "0.3", "0 0 0", c.card, "*END"}));
    ASSERT_TRUE(d->drawbeads);
    const DynaDrawbead &b = d->drawbeads->records[0];
    EXPECT_EQ(b.slave_id, 1);
    EXPECT_EQ(b.master_type, 3);
    EXPECT_DOUBLE_EQ(b.static_friction, 0.3);
    EXPECT_EQ(b.force_curve_id, c.force);
    EXPECT_EQ(b.normal_curve_id, c.normal);
    EXPECT_DOUBLE_EQ(b.depth, c.depth);
    EXPECT_DOUBLE_EQ(b.force_scale, c.scale);
  }
}

TEST(DynaDeck, FixedFieldCardsWithRunTogetherValuesAndBlankFields) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  DynaPtr d = ReadDeckText(punch + Lines({"*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC",
                                          "         17.90000E-9  210000.0       0.3     200.0     500.0       1.6       5.0",
                                          "*SECTION_SHELL", "         1                 5.0",
                                          "       1.5                 2.5", "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC",
                                          "2 7.8e-9 70000 0.33 100 300 0.7 0", "*END"}));
  ASSERT_EQ(Count(d->materials), 2);
  const DynaMaterial &fixed = d->materials->records[0];
  EXPECT_EQ(fixed.id, 1);
  EXPECT_DOUBLE_EQ(fixed.density, 7.9e-9);
  EXPECT_DOUBLE_EQ(fixed.youngs, 210000.0);
  EXPECT_DOUBLE_EQ(fixed.r, 1.6);
  EXPECT_DOUBLE_EQ(fixed.curve_id, 5.0);
  const DynaMaterial &free = d->materials->records[1];
  EXPECT_EQ(free.id, 2);
  EXPECT_DOUBLE_EQ(free.density, 7.8e-9);
  EXPECT_DOUBLE_EQ(free.poisson, 0.33);
  ASSERT_EQ(Count(d->sections), 1);
  const DynaSection &s = d->sections->records[0];
  EXPECT_EQ(s.id, 1);
  EXPECT_EQ(s.elform, 0);
  EXPECT_DOUBLE_EQ(s.shrf, 5.0);
  EXPECT_DOUBLE_EQ(s.t[0], 1.5);
  EXPECT_DOUBLE_EQ(s.t[1], 1.5);
  EXPECT_DOUBLE_EQ(s.t[2], 2.5);
  EXPECT_DOUBLE_EQ(s.t[3], 1.5);
}

// Fixed fields whose exponent is a sign alone stay fields, beside blank
// fields and when they fill their columns.
TEST(DynaDeck, FixedFieldsWithSignOnlyExponents) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  struct Case {
    const char *card;
    double density, youngs, tangent, r, curve;
  } cases[] = {
      {"         1 7.850E-09     2.1+5      0.30     200.0                 1.5         5", 7.85e-9, 2.1e5, 0.0,
       1.5, 5.0},
      {"         17.8500E-092.100000+5      0.30     200.0     500.0       1.6         5", 7.85e-9, 2.1e5, 500.0,
       1.6, 5.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.card);
    int rc = -1;
    DynaPtr d = ReadDeckText(punch + Lines({"*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", c.card, "*END"}), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(Count(d->materials), 1);
    const DynaMaterial &m = d->materials->records[0];
    EXPECT_EQ(m.id, 1);
    EXPECT_DOUBLE_EQ(m.density, c.density);
    EXPECT_DOUBLE_EQ(m.youngs, c.youngs);
    EXPECT_DOUBLE_EQ(m.poisson, 0.3);
    EXPECT_DOUBLE_EQ(m.yield, 200.0);
    EXPECT_DOUBLE_EQ(m.tangent, c.tangent);
    EXPECT_DOUBLE_EQ(m.r, c.r);
    EXPECT_DOUBLE_EQ(m.curve_id, c.curve);
  }
}

TEST(DynaDeck, CommentBlockRightAfterAListKeepsItsClass) {
  const std::string deck = Lines({kRuler, "$             PUNCH", "*SET_PART_LIST", "1", "1", kRuler, "$             DIE",
                                  "*PART", "die", "2 1 1", "*SET_NODE_LIST", "5", "1 2", kRuler, "$             PUNCH",
                                  "*PART", "punch", "1 1 1", "*DEFINE_CURVE", "3", "0 1", kRuler, "$             DIE",
                                  "*PART", "die", "3 1 1", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckText(deck, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(Count(d->part_list), 1);
  EXPECT_EQ(d->part_list->set_id, 1);
  EXPECT_EQ(d->part_list->parts[0].id, 1);
  EXPECT_EQ(SetNodes(d.get(), 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(d->curves->records[0].point_count, 1);
}

std::vector<int> PartIds(const DynaPartList *list) {
  std::vector<int> ids;
  for (int i = 0; list && i < list->count; ++i) ids.push_back(list->parts[i].id);
  return ids;
}

// A ruler followed by a data card, past comment and blank lines, is a
// column guide whatever its comments say: a comment, in a list as in the
// cards the deck's loop passes over and the cards of a keyword of fixed
// cards. Followed by a keyword, a blank line and a keyword or the end, it
// opens a comment block, whose class the keywords after it take, and a
// keyword of fixed cards ends at it. A tool line of the block's form that
// names another tool under a guide leaves the tool of a part, set,
// material or section keyword in doubt, whose cards those are (read or
// passed over) or that follows them: refused by the ruler's line, unless a
// comment block names the tool of the keyword after them first.
TEST(DynaDeck, RulerBeforeACardIsAColumnGuide) {
  const std::vector<std::string> punch = {kRuler, "$             PUNCH"};
  const std::vector<std::string> set = {"*SET_PART_LIST", "7", "1"}, part9 = {"*PART", "p", "9 1 1"};
  const auto deck = [&](std::vector<std::vector<std::string>> parts) {
    std::string text;
    for (const auto &p : parts)
      for (const std::string &line : p) text += line + "\n";
    return text;
  };
  const struct {
    const char *name;
    std::string deck;
    std::vector<int> parts;  // of the part list: *PART cards, then the set's
    int rc, line;            // a refusal and the line it names
  } cases[] = {
      {"guides in a set and a part",
       deck({punch, {"*SET_PART_LIST", kRuler, "7", kRuler, "1", "*PART", kRuler, "p", kRuler, "9 1 1"}}), {9, 1}, 0,
       0},
      {"a guide in a skipped keyword's cards", deck({punch, {"*CONTROL_TERMINATION", kRuler, "1.0"}, part9}), {9}, 0,
       0},
      {"a ruler and a keyword", deck({punch, set, {kRuler}, part9}), {1}, 0, 0},
      {"a ruler, a comment without tool word and a keyword",
       deck({punch, set, {kRuler, "$             CONTACTS", kRuler}, part9}), {1}, 0, 0},
      {"a ruler, a blank line and a keyword", deck({punch, set, {kRuler, ""}, part9}), {1}, 0, 0},
      {"a ruler at the end", deck({punch, set, part9, {kRuler}}), {9, 1}, 0, 0},
      {"a ruler and a tool word before a keyword", deck({punch, set, {kRuler, "$ die side"}, part9}), {1}, 0, 0},
      {"a ruler, a tool word and a set's card", deck({punch, set, {kRuler, "$ die side", "2"}, part9}), {9, 1, 2}, 0,
       0},
      {"rulers, tool words and a set's id card",
       deck({punch, {"*SET_PART_LIST", kRuler, kRuler, "$ punch parts of op20", kRuler, "$ die", "7", "1"},
             part9}),
       {9, 1}, 0, 0},
      {"the block's own tool line and a card", deck({punch, set, {kRuler, "$             PUNCH", kRuler, "2"}, part9}),
       {9, 1, 2}, 0, 0},
      {"a tool word between a part's cards", deck({punch, {"*PART", "p", kRuler, "$ die side", "9 1 1"}}), {9}, 0, 0},
      // A keyword of fixed cards that ends early keeps the comment block after it.
      {"a comment block after a section's first card",
       deck({punch, {"*SECTION_SHELL", "1 2", kRuler, "$             DIE", kRuler}, part9}), {}, 0, 0},
      {"another tool's line and a card, then a part",
       deck({punch, set, {kRuler, "$             DIE", "2"}, part9}), {}, DYNA_TOOL_IN_DOUBT, 6},
      {"the block's tool line, another tool's and a card, then a part",
       deck({punch, set, {kRuler, "$             PUNCH", "$             DIE", "2"}, part9}), {}, DYNA_TOOL_IN_DOUBT, 6},
      {"another tool's line and a card, then a set",
       deck({punch, {"*DEFINE_CURVE", "5", kRuler, "$                    (3) group", "0 1", "*CONTACT", "1 2 3 3"},
             set}),
       {}, DYNA_TOOL_IN_DOUBT, 5},
      {"another tool's line and a card, then a comment block",
       deck({punch, {"*DEFINE_CURVE", "5", kRuler, "$             DIE", "0 1"}, punch, part9}), {9}, 0, 0},
      {"another tool's line among a part's cards, then a comment block",
       deck({punch, {"*PART", "p", kRuler, "$             DIE", "9 1 1"}, punch}), {}, DYNA_TOOL_IN_DOUBT, 5},
      {"another tool's line among the cards of a material passed over, then a comment block",
       deck({{kRuler, "$             DIE", "*MAT_RIGID", kRuler, "$             PUNCH", "5 7.85e-9 210000 0.3"},
             punch, part9}),
       {}, DYNA_TOOL_IN_DOUBT, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck + "*END\n", &rc);
    ASSERT_EQ(rc, c.rc);
    if (rc != 0) {
      EXPECT_EQ(d->fault.line, c.line);
      continue;
    }
    std::vector<int> parts = PartIds(d->part_list);
    for (int i = 0; d->part_list && i < d->part_list->set_part_count; ++i) {
      const int id = d->part_list->set_parts[i];
      if (std::find(parts.begin(), parts.end(), id) == parts.end()) parts.push_back(id);
    }
    EXPECT_EQ(parts, c.parts);
  }
  int rc = -1;
  DynaPtr d = ReadDeckText(Lines({"*SET_NODE_LIST", kRuler, "5", kRuler, "3 4", kRuler, "6", "*DEFINE_CURVE", kRuler,
                                  "3", kRuler, "0 1", kRuler, "$ punch curve", "1 2", "*END"}),
                           &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(SetNodes(d.get(), 5), (std::vector<int>{3, 4, 6}));
  ASSERT_EQ(d->curves ? d->curves->count : 0, 1);
  EXPECT_EQ(d->curves->records[0].id, 3);
  EXPECT_EQ(d->curves->records[0].point_count, 2);
}

// The refusal names the ruler, the tool line and the keyword in doubt, in
// the file of each, and the tool of the keyword's block, or none.
TEST(DynaDeck, ToolInDoubtNamesItsLines) {
  IncludeDir dir;
  dir.dir.Write("die.k", Lines({"*NODE", kRuler, "$             DIE", "1 0 0 0", "*END"}));
  const struct {
    std::string deck;
    const char *keyword;
  } cases[] = {
      {Lines({kRuler, "$             PUNCH", kRuler, "*INCLUDE", "die.k", "*PART", "p", "9 1 1"}),
       "the *PART on the deck line 6 is the PUNCH's"},
      {Lines({"*INCLUDE", "die.k", "*PART", "p", "9 1 1"}), "the *PART on the deck line 3 is no tool's"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.deck);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck, &rc);
    ASSERT_EQ(rc, DYNA_TOOL_IN_DOUBT);
    testing::internal::CaptureStdout();
    DynaMessage(d.get(), rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Failed to transfer from TORVANEX to QEN:\n --- TOOL_IN_DOUBT: die.k line 2: the ruler is a column "
              "guide, as cards of its keyword follow it, but its tool line 3 names the DIE: " +
                  std::string(c.keyword) + " by its block and the DIE's by that line; put the comment block before a "
                  "keyword ---\n");
  }
}

// Every include is read where it stands, to the deck's end; its name is
// the card trimmed, continued in the next card after " +".
TEST(DynaDeck, IncludeNamesAndDeckEnd) {
  IncludeDir dir;
  std::filesystem::create_directory(dir.dir.dir / "meshes");
  for (const char *name : {"mesh.k", "first.k", "second.k", "before.k", "meshes/a_long_name.kx.k", "my mesh.k",
                           "last", "sum+"})
    dir.dir.Write(name, "*KEYWORD\n*END\n");
  struct Case {
    std::string deck;
    std::vector<std::string> read;
  } cases[] = {
      {"*INCLUDE\r\n  mesh.k  \r\n*END\r\n", {"mesh.k"}},
      {"*INCLUDE\nfirst.k\n*INCLUDE\nsecond.k\n", {"first.k", "second.k"}},  // no *END: read to the end
      {"*INCLUDE\nbefore.k\n*END\n*INCLUDE\nafter.k\n", {"before.k"}},
      {"*INCLUDE\n  meshes/a_long +\n$ c\n  _name.k +  \nx.k\n*END\n", {"meshes/a_long_name.kx.k"}},
      {"*INCLUDE\nmy mesh.k\n", {"my mesh.k"}},
      {"*INCLUDE\nlast +\n*END\n", {"last"}},
      {"*INCLUDE\nsum+\n", {"sum+"}},
      // A file included twice is one file of the table.
      {"*INCLUDE\nmesh.k\n*INCLUDE\n./mesh.k\n", {"mesh.k"}},
      // A blank card names no file, first or between names.
      {"*INCLUDE\n   \n$ c\nfirst.k\n\nsecond.k\n", {"first.k", "second.k"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.deck);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck, &rc);
    ASSERT_EQ(rc, 0);
    std::vector<std::string> read = {"the deck"};
    read.insert(read.end(), c.read.begin(), c.read.end());
    EXPECT_EQ(FileNames(d.get()), read);
  }
  // A name longer than a card of the format is not cut.
  int rc = -1;
  DynaPtr d = ReadDeckText("*INCLUDE\n" + std::string(300, 'm') + "\n", &rc);
  EXPECT_EQ(rc, DYNA_MESH_NOT_OPENED);
  EXPECT_STREQ(d->fault.text, "File name too long");
}

TEST(DynaDeck, SetLinkFallbacks) {
  const std::string deck =
      Lines({kRuler, "$             PUNCH", "*SET_PART_LIST", "30", "*PART", "a", "1 5 6", "*PART", "b", "2 2 2",
             "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "1 0 0 0 0 0 0 4.6",
             "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "2 0 0 0 0 0 0 9", "*SECTION_SHELL", "1 2", "1 1 1 1",
             "*SECTION_SHELL", "2 2", "2 2 2 2", "*CONTACT_ONE", "11 12 3 3", "0.1", "0", "*CONTACT_TWO",
             "40 30 3 3", "0.2", "0", "*CONTACT_DRAWBEAD", "8 9 3 4", "0", "0", "-5 6",
             "*CONSTRAINED_EXTRA_NODES_SET", "2 9", "*SET_NODE_LIST", "8", "1", "*SET_NODE_LIST", "9", "2",
             "*DEFINE_CURVE", "6", "0 1", "*DEFINE_CURVE", "5", "0 1", "*END"});
  int rc = -1;
  DynaPtr d = ReadDeckText(deck, &rc);
  ASSERT_EQ(rc, 0);
  const DynaPart &a = d->part_list->parts[0], &b = d->part_list->parts[1];
  EXPECT_EQ(a.section, nullptr);  // no section 5 or material 6: none in their place
  EXPECT_EQ(a.material, nullptr);
  EXPECT_EQ(b.section, &d->sections->records[1]);
  EXPECT_EQ(b.material, &d->materials->records[1]);
  EXPECT_EQ(d->part_list->contact, &d->contacts->records[1]);  // master id 30 is the set
  EXPECT_EQ(a.contact, &d->contacts->records[1]);
  EXPECT_EQ(d->materials->records[0].curve, &d->curves->records[1]);  // 4.6 lies within 0.5 of 5
  EXPECT_EQ(d->materials->records[1].curve, nullptr);
  const DynaDrawbead &bead = d->drawbeads->records[0];
  EXPECT_EQ(bead.node_set->id, 9);   // master type 4; the slave's type is not
  EXPECT_EQ(bead.force_curve->id, 5);  // by the absolute value
  EXPECT_EQ(bead.normal_curve->id, 6);
  EXPECT_EQ(bead.node_set->part, &d->part_list->parts[1]);

  // No matching contact: the first; no set of the bead: none.
  DynaPtr e = ReadDeckText(Lines({kRuler, "$             PUNCH", "*SET_PART_LIST", "30", "*PART", "a", "1 5 6",
                                  "*CONTACT_ONE", "11 12 3 3", "*CONTACT_DRAWBEAD", "8 9 4 4", "*END"}));
  EXPECT_EQ(e->part_list->contact, &e->contacts->records[0]);
  EXPECT_EQ(e->part_list->parts[0].section, nullptr);
  EXPECT_EQ(e->drawbeads->records[0].node_set, nullptr);
}

TEST(DynaDeck, CommaCardsKeepTheirBlankFields) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  int rc = -1;
  DynaPtr d = ReadDeckText(punch + Lines({"*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC",
                                          "1,7.85e-9,210000.,0.3,200.,,1.5,5", "*SECTION_SHELL", "3,,0.8",
                                          "1.2,,1.4", "*DEFINE_CURVE", "5,,-2.0,,1.5", "0.0,", ",7.0",
                                          "*CONTACT_DRAWBEAD", "1,2,4,3", "0.3", "0", "7,,-0.5", "*END"}),
                           &rc);
  ASSERT_EQ(rc, 0);
  const DynaMaterial &m = d->materials->records[0];
  EXPECT_EQ(m.id, 1);
  EXPECT_DOUBLE_EQ(m.yield, 200.0);
  EXPECT_DOUBLE_EQ(m.tangent, 0.0);
  EXPECT_DOUBLE_EQ(m.r, 1.5);
  EXPECT_DOUBLE_EQ(m.curve_id, 5.0);
  const DynaSection &s = d->sections->records[0];
  EXPECT_EQ(s.id, 3);
  EXPECT_EQ(s.elform, 0);
  EXPECT_DOUBLE_EQ(s.shrf, 0.8);
  EXPECT_DOUBLE_EQ(s.t[0], 1.2);
  EXPECT_DOUBLE_EQ(s.t[1], 1.2);
  EXPECT_DOUBLE_EQ(s.t[2], 1.4);
  // A comma field is a field whatever its first character.
  const DynaCurve &c = d->curves->records[0];
  EXPECT_EQ(c.id, 5);
  EXPECT_EQ(c.sidr, 0);
  EXPECT_DOUBLE_EQ(c.sfa, -2.0);
  EXPECT_DOUBLE_EQ(c.sfo, 1.0);
  EXPECT_DOUBLE_EQ(c.offa, 1.5);
  ASSERT_EQ(c.point_count, 2);
  EXPECT_DOUBLE_EQ(c.y[0], 0.0);
  EXPECT_DOUBLE_EQ(c.x[1], 0.0);
  EXPECT_DOUBLE_EQ(c.y[1], 7.0);
  const DynaDrawbead &b = d->drawbeads->records[0];
  EXPECT_EQ(b.force_curve_id, 7);
  EXPECT_EQ(b.normal_curve_id, 0);
  EXPECT_DOUBLE_EQ(b.depth, -0.5);
  EXPECT_DOUBLE_EQ(b.force_scale, 1.0);
}

TEST(DynaDeck, TitleOptionsAndIncludeOptions) {
  IncludeDir dir;
  dir.dir.Write("mesh.k", "*KEYWORD\n*END\n");
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  int rc = -1;
  DynaPtr d = ReadDeckText(
      punch + Lines({"*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC_TITLE", "steel 1 2 3", "4 7.9e-9 210000 0.3 200",
                     "*SECTION_SHELL_TITLE", "$ c", "sheet", "6 2", "1.5 1.5 1.5", "*DEFINE_CURVE_TITLE", "hardening",
                     "5", "0.0 1.0", "*SET_NODE_LIST_TITLE", "set", "9", "1 2", "*CONTACT_FORMING_TITLE", "forming",
                     "1 2 3 3", "0.2", "*INCLUDE", "mesh.k", "*INCLUDE_PATH", ".", "*INCLUDE_PATH_RELATIVE", "sub",
                     "*SET_PART_LIST_TITLE", "parts", "11", "*END"}),
      &rc);
  ASSERT_EQ(rc, 0);
  const DynaMaterial &m = d->materials->records[0];
  EXPECT_EQ(m.id, 4);
  EXPECT_DOUBLE_EQ(m.youngs, 210000.0);
  EXPECT_EQ(d->sections->records[0].id, 6);
  EXPECT_DOUBLE_EQ(d->sections->records[0].t[0], 1.5);
  ASSERT_EQ(d->curves->count, 1);
  EXPECT_EQ(d->curves->records[0].id, 5);
  EXPECT_EQ(d->curves->records[0].point_count, 1);
  EXPECT_EQ(SetNodes(d.get(), 9), (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(d->contacts->records[0].static_friction, 0.2);
  EXPECT_EQ(FileNames(d.get()), (std::vector<std::string>{"the deck", "mesh.k"}));
  EXPECT_EQ(d->part_list->set_id, 11);
}

TEST(DynaDeck, ContactIdOptionSkipsItsHeadingCard) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  int rc = -1;
  DynaPtr d = ReadDeckText(punch + Lines({"*CONTACT_FORMING_ONE_WAY_SURFACE_TO_SURFACE_ID", "         1die to blank",
                                          "1 2 3 3", "0.2", "*CONTACT_DRAWBEAD_ID", "2 bead", "4 5 6 7", "0.1",
                                          "*END"}),
                           &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(d->contacts->count, 1);
  EXPECT_EQ(d->contacts->records[0].slave_id, 1);
  EXPECT_EQ(d->contacts->records[0].master_type, 3);
  EXPECT_DOUBLE_EQ(d->contacts->records[0].static_friction, 0.2);
  ASSERT_EQ(d->drawbeads->count, 1);
  EXPECT_EQ(d->drawbeads->records[0].slave_id, 4);
  EXPECT_EQ(d->drawbeads->records[0].master_type, 7);
}

TEST(DynaDeck, BlankThicknessesAtNodesTwoToFourAreTheFirst) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  const struct {
    const char *card;
    double t[4];
  } cases[] = {{"2.0", {2.0, 2.0, 2.0, 2.0}}, {"2.0,,1.0", {2.0, 2.0, 1.0, 2.0}}, {"2.0 0.0 1.0 4.0", {2.0, 0.0, 1.0, 4.0}}};
  for (const auto &c : cases) {
    int rc = -1;
    DynaPtr d = ReadDeckText(punch + Lines({"*SECTION_SHELL", "1 2", c.card, "*END"}), &rc);
    ASSERT_EQ(rc, 0) << c.card;
    const DynaSection &s = d->sections->records[0];
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(s.t[i], c.t[i]) << c.card << " node " << i + 1;
  }
}

TEST(DynaDeck, FieldsThatAreNoNumbersStopTheDeck) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  const std::string mat = "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC\n";
  struct Case {
    std::string cards;
    const char *text;
    int line;
    int rc = DYNA_NOT_A_NUMBER;
  } cases[] = {
      {mat + "         1 7.850E-09  207x00.0     0.300\n", "207x00.0", 4},
      {mat + "         1 7.850E-09      21x0     0.300\n", "21x0", 4},
      {mat + "         1 7.850E-09      2.1+     0.300\n", "2.1+", 4},
      {mat + "         1 7.850E-09     2.1+5x    0.300\n", "2.1+5x", 4},
      {mat + "1,7.85e-9,nan\n", "nan", 4},
      {mat + "1 7.85e-9 inf\n", "inf", 4},
      {mat + "1 7.85e-9 1e999\n", "1e999", 4},
      {"*SECTION_SHELL\n1 2\n$ t\n1.0 1.0 1..0\n", "1..0", 6},
      {"*DEFINE_CURVE\n5\n0.0 180.0\n0.1 2x0.0\n", "2x0.0", 6},
      {"*DEFINE_CURVE\n5 0 2.0x\n", "2.0x", 4},
      {"*PART\nheading\n1 1 one\n", "one", 5},
      {"*CONTACT_FORMING\n1 2 3 3\n0.1f\n", "0.1f", 5},
      {"*CONTACT_DRAWBEAD\n1 2 4 3\n0.1\n0\n7 8 0.5mm\n", "0.5mm", 7},
      // Ids are whole numbers, in node lists too.
      {"*PART\nheading\n1.7 1 1\n", "1.7", 5},
      {"*SET_NODE_LIST\n9\n1 2\n3 2x3\n", "2x3", 6},
      {"*SET_NODE_LIST\n9\n1,4.5\n", "4.5", 5},
      {"*SET_NODE_LIST\n9\n-6\n", "-6", 5},
      // A run-together fixed card is read by blanks: the value that is no
      // number is named, not the id run into the next field.
      {mat + "         17.90000E-9  207x00.0\n", "207x00.0", 4},
      // A whole number past 2^31 - 1 is out of range, named by the deck's
      // field: where two full 10-column fields run together into one number
      // (on a list card or a card read by blanks), the field that is out of
      // range by itself; else the number as written.
      {"*SET_PART_LIST\n3000000000\n", "3000000000", 4, DYNA_ID_OUT_OF_RANGE},
      {"*SET_PART_LIST\n5\n         44294967298\n", "4294967298", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SET_PART_LIST\n5\n44294967298\n", "4429496729", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SET_PART_LIST\n5\n         2 3000000000\n", "3000000000", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SET_PART_LIST\n5\n   3000000000\n", "3000000000", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SET_PART_LIST\n5\n         4, 44294967298\n", "44294967298", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SET_PART_LIST_GENERATE_INCREMENT\n5\n2 -3000000000 1\n", "-3000000000", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SET_NODE_LIST\n9\n2147483648\n", "2147483648", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SET_NODE_LIST\n9\n10000000011000000002\n", "10000000011000000002", 5, DYNA_ID_OUT_OF_RANGE},
      {"*PART\nheading\n2147483648         1         1\n", "2147483648", 5, DYNA_ID_OUT_OF_RANGE},
      {"*SECTION_SHELL\n1 3e10\n", "3e10", 4, DYNA_ID_OUT_OF_RANGE},
      {"*SECTION_SHELL\n         1300000000000     1.000\n", "3000000000", 4, DYNA_ID_OUT_OF_RANGE},
      {"*DEFINE_CURVE\n5 -3000000000\n", "-3000000000", 4, DYNA_ID_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cards);
    int rc = -1;
    DynaPtr d = ReadDeckText(punch + c.cards + "*END\n", &rc);
    EXPECT_EQ(rc, c.rc);
    EXPECT_STREQ(d->fault.text, c.text);
    EXPECT_EQ(d->fault.line, c.line);
  }
  // Exponent forms, with or without letter, are numbers.
  int rc = -1;
  DynaPtr d = ReadDeckText(punch + mat + "1 7.85D-9 2.1+5 .3 +2.0E2\n*END\n", &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_DOUBLE_EQ(d->materials->records[0].density, 7.85e-9);
  EXPECT_DOUBLE_EQ(d->materials->records[0].youngs, 210000.0);
  EXPECT_DOUBLE_EQ(d->materials->records[0].poisson, 0.3);
  EXPECT_DOUBLE_EQ(d->materials->records[0].yield, 200.0);
}

// The line of a number out of range gives the range of every whole number
// of the deck, on the side the number passes.
TEST(DynaDeck, IdsOutOfRangeNameTheirField) {
  const std::string punch = Lines({kRuler, "$             PUNCH"});
  const struct {
    const char *cards;
    const char *line;
  } cases[] = {
      {"*SET_PART_LIST\n5\n         44294967298\n",
       "\"4294967298\" in the deck line 5 is out of range: a whole number of the deck runs up to 2147483647 (2^31 - 1)"},
      {"*SECTION_SHELL\n1 -3000000000\n",
       "\"-3000000000\" in the deck line 4 is out of range: a whole number of the deck runs down to -2147483648 (-2^31)"},
      // A material's curve id, read as a real, is out of range as a whole number.
      {"*MAT_037\n1,7.85e-9,210000,0.3,180,0,1.6,4294967396\n",
       "\"4294967396\" in the deck line 4 is out of range: a whole number of the deck runs up to 2147483647 (2^31 - 1)"},
      {"*MAT_037\n         1 7.850E-09  210000.0     0.300     180.0       0.0     1.6009999999999\n",
       "\"9999999999\" in the deck line 4 is out of range: a whole number of the deck runs up to 2147483647 (2^31 - 1)"},
      {"*MAT_037\n1 7.85e-9 210000 0.3 180 0 1.6 -1e10\n",
       "\"-1e10\" in the deck line 4 is out of range: a whole number of the deck runs down to -2147483648 (-2^31)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cards);
    int rc = -1;
    DynaPtr d = ReadDeckText(punch + c.cards + "*END\n", &rc);
    testing::internal::CaptureStdout();
    DynaMessage(d.get(), rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(" Failed to transfer from TORVANEX to QEN:\n --- ID_OUT_OF_RANGE: ") + c.line + " ---\n");
  }
}

}  // namespace

// The long format's 20-column fields would be read as two 10-column ones:
// *KEYWORD LONG=Y, and a keyword with "+" after its name but the mesh's
// node and element keywords, are refused by their line; LONG=S and other
// *KEYWORD options are read as before.
TEST(DynaDeck, LongFormatIsRefusedByItsLine) {
  const struct {
    const char *deck;
    int rc;
    int line;
    const char *shown;
  } cases[] = {
      {"*KEYWORD LONG=Y\n*END\n", DYNA_LONG_FORMAT, 1, "*KEYWORD LONG=Y"},
      {"$ deck\n*keyword  long = y\n*END\n", DYNA_LONG_FORMAT, 2, "*keyword  long = y"},
      {"*KEYWORD MEMORY=2000000 LONG=K\n*END\n", DYNA_LONG_FORMAT, 1, "*KEYWORD MEMORY=2000000 LONG=K"},
      {"*KEYWORD\n*PART +\np\n                   2                   1                   1\n*END\n", DYNA_LONG_FORMAT, 2,
       "*PART +"},
      {"*KEYWORD\n*BOUNDARY_SPC_NODE+\n*END\n", DYNA_LONG_FORMAT, 2, "*BOUNDARY_SPC_NODE+"},
      {"*KEYWORD\n*SET_NODE_LIST +\n*END\n", DYNA_LONG_FORMAT, 2, "*SET_NODE_LIST +"},
      {"*KEYWORD\n*NODE+\n*ELEMENT_SHELL +\n*ELEMENT_SHELL_THICKNESS +\n*END\n", 0, 0, ""},
      {"*KEYWORD LONG=S\n*END\n", 0, 0, ""},
      {"*KEYWORD 2000000\n*NODE %\n*END\n", 0, 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.deck);
    int rc = -1;
    DynaPtr d = ReadDeckText(c.deck, &rc);
    EXPECT_EQ(rc, c.rc);
    if (c.rc == 0) continue;
    EXPECT_EQ(d->fault.line, c.line);
    EXPECT_EQ(std::string(d->fault.text),
              std::string("\"") + c.shown +
                  "\" asks for the long format (20-column fields), which thickmod reads on *NODE and *ELEMENT_SHELL "
                  "cards only; write the deck and its includes in the standard format (LONG=S)");
    testing::internal::CaptureStdout();
    DynaMessage(d.get(), rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(" Failed to transfer from TORVANEX to QEN:\n --- LONG_FORMAT: the deck line ") +
                  std::to_string(c.line) + ": " + d->fault.text + " ---\n");
  }
}
