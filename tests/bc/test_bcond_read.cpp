/*
 * Feeds short block texts to the boundary condition readers and checks the tables and entries they
 * add to a state. RunReader hands the text to one reader and returns its result, its error output
 * and the part of the stream left unread. Tables and Entries then turn the state's linked lists
 * into vectors. The unread rest matters as much as the result, because blocks follow one another
 * in a stream and a reader has to stop just behind the '*' that ends its own. Several tests run
 * two texts on one state, so tables from the first run come before those of the second.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "bcond.h"
#include "bcond_test_util.h"

namespace {

// Values are kept as 32-bit words, whether they hold flag bits or a float. The tests compare flag
// words as integers and read float words through this.
float Word(uint32_t w) { return BCWordFloat(w); }

TEST(BlockVIII, HeaderAndThreeEntriesMakeOneActiveTable) {
  StateHolder h;
  ReaderRun run = RunReader(h.state,
                            "BLOCK VIII displacements\n1 3 0 0 1 0\n"
                            "12 110000 0 0 0 0 0 0\n12 110000 0 0 0 0 0 0\n12 110000 0 0 0 0 0 0\n"
                            "*\nBLOCK IX\n",
                            [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 1, 3); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.err, "");
  // The closing '*' is consumed while the title after it stays in the stream for the next reader.
  EXPECT_EQ(run.rest, "BLOCK IX\n");
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 1u);
  BoundaryCondition *bc = tables[0];
  EXPECT_EQ(bc->kind, SBC_DISPLACEMENT);
  EXPECT_EQ(bc->num_bconde, 3);
  // The fifth header number is the active switch: 1 here gives inactive 0, while the 0 in the
  // following test gives inactive 1.
  EXPECT_EQ(bc->inactive, 0);
  EXPECT_EQ(bc->read_flag, 1);
  EXPECT_EQ(bc->reserved3, -1);
  auto entries = Entries(bc);
  ASSERT_EQ(entries.size(), 3u);
  for (BCElement *e : entries) {
    // Entries are not merged by number, so three lines for node 12 stay three entries.
    EXPECT_EQ(e->number, 12);
    // Character k of the code, counted from 0, sets bit 27 - k, so 110000 becomes bits 27 and 26.
    EXPECT_EQ(e->values[0], Bit(27) | Bit(26));
  }
}

TEST(BlockVIII, FieldsOfHeaderAndEntry) {
  StateHolder h;
  // Table code 31 keeps its four bits, location code -12006 its two low bits;
  // the over-long code counts its first six characters only.
  ReaderRun run = RunReader(h.state,
                            "block viii\n0 1 31 -12006 0 0\n-7 0010011111 1.5 2 3 4 5 6.25\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 1, 1); });
  EXPECT_EQ(run.result, 0);
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 1u);
  // 31 is binary 11111, of which the low four bits remain, giving 15.
  EXPECT_EQ(BCBits(tables[0]->values[0], 31, 28), 15u);
  // -12006 lies two above a multiple of four, so its low two bits are 2. Going through uint32_t
  // makes that well defined for a negative number.
  EXPECT_EQ(BCBits(tables[0]->values[0], 21, 20), static_cast<uint32_t>(-12006) & 3u);
  EXPECT_EQ(BCBits(tables[0]->values[0], 27, 0) & ~(3u << 20), 0u);
  EXPECT_EQ(tables[0]->inactive, 1);
  auto entries = Entries(tables[0]);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->number, -7);
  // The first six characters are 001001, with ones at places 2 and 5, hence bits 25 and 22. The
  // four ones behind them have no effect.
  EXPECT_EQ(entries[0]->values[0], Bit(25) | Bit(22));
  EXPECT_FLOAT_EQ(Word(entries[0]->values[1]), 1.5f);
  EXPECT_FLOAT_EQ(Word(entries[0]->values[6]), 6.25f);
}

TEST(BlockVIII, ShortCodeKeepsEntryWithoutRestraints) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK VIII\n0 1 0 0 1\n5 11 1 2 3 4 5 6\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 1, 1); });
  // A code shorter than six characters is reported, but the entry survives with a zero restraint
  // word and its six numbers still go to words 1 to 6.
  EXPECT_EQ(run.err, "Error in Displacement Code.\n");
  auto entries = Entries(Tables(h.state).at(0));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->number, 5);
  EXPECT_EQ(entries[0]->values[0], 0u);
  EXPECT_FLOAT_EQ(Word(entries[0]->values[6]), 6.0f);
}

// Headers come first, then the entry lines of each table in turn. A bad line still uses up its
// place: the four header places take "0 2 0 0 1", "*", "7" and "0 1 0 0 1", the first table's two
// entries take "3" and "*", and "4 111111" goes to the second table. If bad lines were not
// counted, the entries would slip into the wrong table.
TEST(BlockVIII, MissingLinesAndShortLines) {
  StateHolder h;
  // Second header is a '*' line (255, next header tried); a single-value
  // header makes no table; a one-value entry is refused; a '*' entry counts.
  ReaderRun run = RunReader(h.state,
                            "BLOCK VIII\n0 2 0 0 1\n*\n7\n0 1 0 0 1\n"
                            "3\n*\n4 111111\n*\nAFTER\n",
                            [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 4, 0); });
  EXPECT_EQ(run.result, 255);
  EXPECT_EQ(run.err, "Error in Displacement Boundary Conditions\nError in Displacement BC Block.\n");
  EXPECT_EQ(run.rest, "AFTER\n");
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_TRUE(Entries(tables[0]).empty());  // its lines were "3" and "*"
  ASSERT_EQ(Entries(tables[1]).size(), 1u);
  EXPECT_EQ(Entries(tables[1])[0]->values[0], 0x3fu << 22);
}

TEST(BlockVIII, TitleCases) {
  StateHolder h;
  ReaderRun star = RunReader(h.state, "*\nNEXT\n", [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 1, 1); });
  // A '*' where the title should stand means an empty block, which is no error.
  EXPECT_EQ(star.result, 0);
  EXPECT_EQ(star.rest, "NEXT\n");
  ReaderRun wrong = RunReader(h.state, "BLOCK IX\n1 2\n*\nNEXT\n",
                              [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 1, 1); });
  // A wrong title gives 1, yet the block is still read through its '*', so the stream is in step
  // for whatever follows.
  EXPECT_EQ(wrong.result, 1);
  EXPECT_EQ(wrong.err, "Block Header wrong on Block VIII.\n");
  EXPECT_EQ(wrong.rest, "NEXT\n");
  ReaderRun none = RunReader(h.state, "", [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 1, 1); });
  EXPECT_EQ(none.result, 0);
  EXPECT_TRUE(Tables(h.state).empty());
  EXPECT_EQ(LoadDBC(nullptr, nullptr, 1, 1), 0);
}

// With a header count of 0 the second count argument says how many entry lines to read, and they
// go into a single active table with a zero flag word. Where headers exist, their own counts set
// the number of entries.
TEST(BlockVIII, EntriesWithoutHeadersGetOneTable) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK VIII\n1 100000\n2 010000\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadDBC(s, f, 0, 2); });
  EXPECT_EQ(run.result, 0);
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->inactive, 0);
  EXPECT_EQ(tables[0]->values[0], 0u);
  EXPECT_EQ(Entries(tables[0]).size(), 2u);
}

// The title passes because its first eight characters are "BLOCK XI", the same as those of the
// block wanted.
TEST(BlockXI, AcceptsBlockXIITitleAndReadsForces) {
  StateHolder h;
  ReaderRun run = RunReader(h.state,
                            "BLOCK XII (eight characters compared)\n0 2 1 300 0.0 0\n"
                            "4 1 2 3 4 5 6\n9\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadFBC(s, f, 1, 2); });
  ReaderRun wide = RunReader(h.state, "BLOCK XI\n0 1 1\n5 1e39 -1e39 3\n*\n",
                             [](BCState *s, std::FILE *f) { return LoadFBC(s, f, 1, 0); });
  // Both runs added to the same state, so index 0 belongs to the first text and index 1 to the
  // second.
  ASSERT_EQ(Tables(h.state).size(), 2u);
  auto wide_entry = Entries(Tables(h.state)[1]);
  ASSERT_EQ(wide_entry.size(), 1u);
  // 1e39 exceeds the largest float, about 3.4e38. Such a number is stored as zero, and the one
  // after it is still read into its own word.
  EXPECT_EQ(wide_entry[0]->values[1], 0u);  // beyond the float range: no number
  EXPECT_EQ(wide_entry[0]->values[2], 0u);
  EXPECT_FLOAT_EQ(Word(wide_entry[0]->values[3]), 3.0f);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.err, "Error in Nodal Force BC Block.\n");
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->kind, SBC_NODAL_FORCE);
  EXPECT_EQ(tables[0]->inactive, 0);
  // The fourth header number keeps its low eight bits: 300 becomes 44 in bits 31 to 24.
  EXPECT_EQ(tables[0]->values[0], (300u & 0xffu) << 24);
  auto entries = Entries(tables[0]);
  // The lone 9 is refused with the message above, so one of the two announced entries remains.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->number, 4);
  EXPECT_EQ(entries[0]->values[0], 0u);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Word(entries[0]->values[1 + i]), i + 1.0f);
}

TEST(BlockXI, WrongTitleAndMissingHeader) {
  StateHolder h;
  ReaderRun wrong = RunReader(h.state, "BLOCK X\n*\n", [](BCState *s, std::FILE *f) { return LoadFBC(s, f, 1, 1); });
  EXPECT_EQ(wrong.result, 1);
  EXPECT_EQ(wrong.err, "Block Header wrong on Block XI.\n");
  ReaderRun missing = RunReader(h.state, "BLOCK XI\n", [](BCState *s, std::FILE *f) { return LoadFBC(s, f, 3, 0); });
  // No header is left to read, which gives 255, and the message is not repeated for each of the
  // three headers asked for.
  EXPECT_EQ(missing.result, 255);
  EXPECT_EQ(missing.err, "Error in Nodal Force Boundary Conditions\n");  // once at the end of the file
}

// The third header number decides the kind: 0.005 gives an edge stress table and 10 a blankholder
// table. Each entry takes two lines, the first with the number and three integers, the second with
// floats, so both must be consumed together for the following entry to start in the right place.
TEST(BlockXII, ForceDecidesTableKind) {
  StateHolder h;
  ReaderRun run = RunReader(h.state,
                            "BLOCK XII\n0 1 0.005 0 7 8 1\n0 1 10 0 2.5 3.5 0\n"
                            "21 1 2 3\n1 2 3 4 5 6\n"
                            "22 4 5 6\n0.5 0.75\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadEDGE(s, f, 2, 0); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.err, "");
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  BoundaryCondition *stress = tables[0], *bhf = tables[1];
  EXPECT_EQ(stress->kind, SBC_EDGE_STRESS);
  EXPECT_EQ(stress->kind_default, 1);
  EXPECT_EQ(stress->inactive, 0);
  EXPECT_EQ(bhf->kind, SBC_BLANKHOLDER);
  EXPECT_EQ(bhf->inactive, 1);
  EXPECT_FLOAT_EQ(Word(bhf->values[3]), 10.0f);
  // The header gives 2.5 before 3.5, but the words hold them the other way round.
  EXPECT_FLOAT_EQ(Word(bhf->values[4]), 3.5f);
  EXPECT_FLOAT_EQ(Word(bhf->values[5]), 2.5f);
  // Edge stress: t0, t2, t4, t1, t3, t5 in words 4-9, copied to the table.
  auto se = Entries(stress);
  ASSERT_EQ(se.size(), 1u);
  EXPECT_EQ(se[0]->number, 21);
  EXPECT_EQ(se[0]->values[0], 1u);
  EXPECT_EQ(se[0]->values[2], 3u);
  const float want[6] = {1, 3, 5, 2, 4, 6};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(Word(se[0]->values[3 + i]), want[i]);
    EXPECT_FLOAT_EQ(Word(stress->values[3 + i]), want[i]);
  }
  auto be = Entries(bhf);
  ASSERT_EQ(be.size(), 1u);
  EXPECT_EQ(be[0]->values[1], 5u);
  // 2.5 does not occur in the entry's lines. It is the number from the table's header, while 0.75
  // comes from the entry's second line.
  EXPECT_FLOAT_EQ(Word(be[0]->values[5]), 2.5f);
  EXPECT_FLOAT_EQ(Word(be[0]->values[6]), 0.75f);
}

// Three entries are announced, but none arrives as a complete pair of lines: there is a '*', a
// second line with one value, and a first line followed by the end of the text. The table itself
// stays, without entries.
TEST(BlockXII, BrokenEntryPairs) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK XII\n0 3 0 0 0 0 1\n*\n5 1 2 3\n1\n6 1 2 3\n",
                            [](BCState *s, std::FILE *f) { return LoadEDGE(s, f, 1, 0); });
  EXPECT_EQ(run.err, "Error in Edge Stress Block.\nError in Edge Stress Block.\n");
  EXPECT_TRUE(Entries(Tables(h.state).at(0)).empty());
}

// Friction spans two blocks: the headers in XIII, then the node entries in XIV, shared out by the
// counts in the headers. The line after the second header is passed over and must not be taken for
// an entry.
TEST(BlockXIII, FrictionTablesAndNodes) {
  StateHolder h;
  ReaderRun run = RunReader(h.state,
                            "BLOCK XIII\n"
                            "1 2 0 1 1 0.3 0.2 1 2 7 0\n"
                            "2 1 5 0 2 0.4 0.5 0 9 1 1\nextra line\n"
                            "*\nBLOCK XIV\n3 1 2 3\n4 4 5 6\n8 7 8 9\n*\nNEXT\n",
                            [](BCState *s, std::FILE *f) { return LoadFriction(s, f, 2, 0); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rest, "NEXT\n");
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->kind, SBC_FRICTION_SEL1);
  // A third header number of 0 sets bit 30, and the 5 in the other header leaves it clear. The
  // tenth number, 7, is cut to 3 in the two bits from 24 up, and the selector 1 ends in bit 22.
  EXPECT_EQ(tables[0]->values[0], Bit(30) | Bit(28) | Bit(27) | (3u << 24) | Bit(22));
  // The header lists 0.3 before 0.2, and the words hold them in reverse order.
  EXPECT_FLOAT_EQ(Word(tables[0]->values[2]), 0.2f);
  EXPECT_FLOAT_EQ(Word(tables[0]->values[3]), 0.3f);
  EXPECT_EQ(tables[0]->inactive, 0);
  EXPECT_EQ(tables[1]->kind, SBC_FRICTION);
  // Value 8 outside 0-2 gives 0; selector 2 goes into bits 23-22.
  EXPECT_EQ(tables[1]->values[0], Bit(24) | Bit(23));
  EXPECT_EQ(tables[1]->inactive, 1);
  // The header counts 2 and 1 split the three entry lines: nodes 3 and 4 go to the first table,
  // node 8 to the second.
  ASSERT_EQ(Entries(tables[0]).size(), 2u);
  ASSERT_EQ(Entries(tables[1]).size(), 1u);
  EXPECT_EQ(Entries(tables[1])[0]->number, 8);
  EXPECT_FLOAT_EQ(Word(Entries(tables[1])[0]->values[2]), 9.0f);
}

// Each of the two titles is checked on its own. A wrong first title yields no tables but still
// consumes both blocks, without an error. A wrong second title keeps the table already made and
// leaves it empty. In either case the stream stands behind the second '*'.
TEST(BlockXIII, WrongTitlesConsumeTheBlocks) {
  StateHolder h;
  ReaderRun first = RunReader(h.state, "BLOCK XX\n1 2 0 1 1\n*\nBLOCK XIV\n1 2 3 4\n*\nNEXT\n",
                              [](BCState *s, std::FILE *f) { return LoadFriction(s, f, 1, 0); });
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.rest, "NEXT\n");
  EXPECT_TRUE(Tables(h.state).empty());
  ReaderRun second = RunReader(h.state, "BLOCK XIII\n1 1 0 1 1\n*\nBLOCK XV\n1 2 3 4\n*\nNEXT\n",
                               [](BCState *s, std::FILE *f) { return LoadFriction(s, f, 1, 0); });
  EXPECT_EQ(second.rest, "NEXT\n");
  ASSERT_EQ(Tables(h.state).size(), 1u);
  EXPECT_TRUE(Entries(Tables(h.state)[0]).empty());
  ReaderRun missing = RunReader(h.state, "BLOCK XIII\n*\nBLOCK XIV\n*\n",
                                [](BCState *s, std::FILE *f) { return LoadFriction(s, f, 2, 0); });
  // Two headers were asked for and the '*' came before the first, which is reported with 1.
  EXPECT_EQ(missing.result, 1);
}

// Entry lines start with a number that is not used as the entry's own; the second one is, so the
// entries are 11 and 12. Their floats go to the tables, and the last line read wins: 6 and 7
// replace 1 and 2.
TEST(BlockXV, BendingTakesFloatsOfLastEntry) {
  StateHolder h;
  // The first header gives no float: word 1 stays 0.1.
  ReaderRun run = RunReader(h.state, "BLOCK XV\n0 2 1\n0 0 0 2.5 0 3 2\n*\nBLOCK XVI\n"
                            "0 11 1 2 3 4 5\n0 12 6 7 8 9 10\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadBending(s, f, 2, 0); });
  EXPECT_EQ(run.result, 0);
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->values[0], 0u);
  EXPECT_EQ(Word(tables[0]->values[1]), 0.1f);
  EXPECT_FLOAT_EQ(Word(tables[0]->values[2]), 6.0f);
  EXPECT_FLOAT_EQ(Word(tables[0]->values[3]), 7.0f);
  // Bit 30 comes from the third header number being 0, while the closing 3 and 2 fill the two-bit
  // fields at 28 and 26. The first header has a 1 in third place, and its whole word is 0.
  EXPECT_EQ(tables[1]->values[0], Bit(30) | (3u << 28) | (2u << 26));
  EXPECT_FLOAT_EQ(Word(tables[1]->values[1]), 2.5f);
  // The second table announces no entries but still receives the 6 from the last line of the
  // block, which belongs to the first table.
  EXPECT_FLOAT_EQ(Word(tables[1]->values[2]), 6.0f);  // no entry of its own
  EXPECT_EQ(Entries(tables[0])[1]->number, 12);
}

// One header is asked for, so the lone 2 before the '*' makes no table of its own, and the entry
// block behind it is still found.
TEST(BlockXVII, DrawbeadFurtherLine) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK XVII\n0 1 0 1.5 2 2.5 3.5 1 1 1 1\n2\n*\nBLOCK XVIII\n5 1 2 3\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadDrawBead(s, f, 1, 0); });
  EXPECT_EQ(run.result, 0);
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->values[0], Bit(30) | (2u << 28) | Bit(26) | Bit(23));
  EXPECT_FLOAT_EQ(Word(tables[0]->values[3]), 3.5f);
  ASSERT_EQ(Entries(tables[0]).size(), 1u);
}

// Both headers announce zero entries, yet block XXII is still present with its title and '*'.
TEST(BlockXXI, MaterialBoundaryDefaultsOfSides) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK XXI\n0 0 0 1 1 2 5 0 0 0 0\n0 0 1 0 1 0 0 0 0\n*\nBLOCK XXII\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadMatBound(s, f, 2, 0); });
  EXPECT_EQ(run.result, 0);
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  // The third number 0 sets bit 30, and the 1, 2 and 5 from the fifth place on stand at bits 28,
  // 26 and 22.
  EXPECT_EQ(tables[0]->values[0], Bit(30) | Bit(28) | (2u << 26) | (5u << 22) | Bit(18));
  // With 1 in third place bit 30 stays clear, and the word comes down to bit 20 alone.
  EXPECT_EQ(tables[1]->values[0], Bit(20));
}

TEST(BlockXXIII, EmbossHeader) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK XXIII\n0 1 1 1 0 1 2 3\n*\nBLOCK XXIV\n1 0.5 0.25 0\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadEmboss(s, f, 1, 0); });
  EXPECT_EQ(run.result, 0);
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 1u);
  // The last three header numbers 1, 2 and 3 fill two-bit fields at 28, 26 and 24. Bit 30 is clear
  // because the third number is not 0.
  EXPECT_EQ(tables[0]->values[0], Bit(28) | (2u << 26) | (3u << 24));
  EXPECT_EQ(tables[0]->inactive, 0);
  EXPECT_FLOAT_EQ(Word(Entries(tables[0])[0]->values[1]), 0.25f);
}

// This block has no headers: the count argument gives the number of lines, and they share one
// table. The '*' in the middle uses one of the three places without making an entry or ending the
// block, so "4 5" is still read.
TEST(BlockXIX, NeutralKeepsLastLineValues) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK XIX\n3 1 2 3\n*\n4 5\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadNeutral(s, f, 3); });
  EXPECT_EQ(run.result, 0);
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 1u);
  auto entries = Entries(tables[0]);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]->number, 4);
  // The table words follow the last line, where 5 is the first value after the number 4.
  EXPECT_FLOAT_EQ(Word(tables[0]->values[0]), 5.0f);
  EXPECT_FLOAT_EQ(Word(tables[0]->values[1]), 2.0f);  // missing token keeps the line before's
}

// A count of 0 skips through the next '*' without looking at the title, so text that is no title
// passes. With a count above 0 the title is checked and a wrong one gives 1.
TEST(BlockXIX, CountZeroSkipsWithoutTitle) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "NOT A TITLE\n1 2 3\n*\nNEXT\n",
                            [](BCState *s, std::FILE *f) { return LoadNeutral(s, f, 0); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rest, "NEXT\n");
  EXPECT_TRUE(Tables(h.state).empty());
  ReaderRun wrong = RunReader(h.state, "BLOCK XX\n*\n", [](BCState *s, std::FILE *f) { return LoadNeutral(s, f, 2); });
  EXPECT_EQ(wrong.result, 1);
}

// Collects the entry numbers in list order, so a comparison covers which ids were kept as well as
// their sequence.
std::vector<int> Ids(const BoundaryCondition *bc) {
  std::vector<int> out;
  for (BCElement *e : Entries(bc)) out.push_back(e->number);
  return out;
}

// Ids stand ten to a line, and a table starts on a fresh line. The first table takes three ids and
// ignores 90 to 96, since otherwise those would become the second table's ids. Ids of zero or
// below use up one of the announced places, so the second table's ten places give eight entries.
TEST(BlockXX, TablesStartOnNewLines) {
  StateHolder h;
  ReaderRun run = RunReader(h.state,
                            "BLOCK XX\n0 3 1 7\n0 10 0 8\n"
                            "1 2 3 90 91 92 93 94 95 96\n"
                            "11 12 13 14 0 -5 17 18 19 20\n*\nNEXT\n",
                            [](BCState *s, std::FILE *f) { return LoadSetMatl(s, f, 2, 0); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rest, "NEXT\n");
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(Ids(tables[0]), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Ids(tables[1]), (std::vector<int>{11, 12, 13, 14, 17, 18, 19, 20}));  // 0 and -5 skipped
  // The fourth header number goes to the upper half of the word, 8 for this table.
  EXPECT_EQ(BCBits(tables[1]->values[0], 31, 16), 8u);
  EXPECT_EQ(BCBits(tables[1]->values[0], 15, 0), 1u);
  EXPECT_EQ(tables[1]->inactive, 1);
  // Each entry starts with its table's flag word, not with a value from its own line.
  EXPECT_EQ(Entries(tables[1])[0]->values[0], tables[1]->values[0]);
}

// Twenty ids fill two lines exactly. The reader has to stop there, find the '*' and leave the next
// title alone, without fetching a third line of ids.
TEST(BlockXX, TwentyIdsBeforeAnotherBlock) {
  StateHolder h;
  std::string ids = "1 2 3 4 5 6 7 8 9 10\n11 12 13 14 15 16 17 18 19 20\n";
  ReaderRun run = RunReader(h.state, "BLOCK XX\n0 20 1 3\n" + ids + "*\nBLOCK XXI\n",
                            [](BCState *s, std::FILE *f) { return LoadSetMatl(s, f, 1, 0); });
  EXPECT_EQ(run.rest, "BLOCK XXI\n");
  EXPECT_EQ(Entries(Tables(h.state).at(0)).size(), 20u);
}

TEST(BlockXX, IdsAboveModelElementCount) {
  Model *m = BuildGrid(2, 1);
  // Links the state back to its model, whose element count limits the ids.
  m->bc->model = m;
  ReaderRun run = RunReader(m->bc, "BLOCK XX\n0 3 1 3\n1 2 3\n*\n",
                            [](BCState *s, std::FILE *f) { return LoadSetMatl(s, f, 1, 0); });
  // The 2 by 1 grid has two elements, so id 3 is dropped although the header announces three.
  EXPECT_EQ(Ids(Tables(m->bc).at(0)), (std::vector<int>{1, 2}));
  DestroyModel(m);
}

// The '*' stands where the second header should be and closes the block. The ids behind it are
// therefore left in the stream, and the first table stays empty.
TEST(BlockXX, MissingHeaderReadsNoIds) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK XX\n0 3 1 3\n*\n1 2 3\n",
                            [](BCState *s, std::FILE *f) { return LoadSetMatl(s, f, 2, 0); });
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.rest, "1 2 3\n");
  EXPECT_TRUE(Entries(Tables(h.state).at(0)).empty());
}

// The index counts ids at ten to a line: 0, 10 and 20 fetch a new line, and the indexes between
// read further tokens of the line held in the struct. Calls must therefore go in rising order on
// the same struct. Negative results are no ids: -3 for a null stream, -2 when the line has no such
// token, -1 for a '*' or the end of the text.
TEST(LoadElemNum, LineAndTokenResults) {
  BCElemNumLine line;
  InitElemNumLine(&line);
  EXPECT_EQ(LoadElemNum(0, nullptr, &line), -3);
  File f = TextStream("4 5\n*\n");
  EXPECT_EQ(LoadElemNum(0, f.get(), &line), 4);
  EXPECT_EQ(LoadElemNum(1, f.get(), &line), 5);
  EXPECT_EQ(LoadElemNum(2, f.get(), &line), -2);
  EXPECT_EQ(LoadElemNum(10, f.get(), &line), -1);
  EXPECT_EQ(LoadElemNum(20, f.get(), &line), -1);
}

// A table is a header followed by groups of numbers, each group starting on a new line and running
// on until the table's count is met. With count 3 these are the ids 10 11 12, the integers 1 2 3,
// the floats 0.5 0.25 0.125 and, because the header's last number is 0, a fourth group 7 8 9. The
// lone '*' between the tables uses up one of the three announced tables, so two are made.
TEST(BlockIX, GroupsRunOverLines) {
  StateHolder h;
  ReaderRun run = RunReader(h.state,
                            "BLOCK IX\n"
                            "4 3 1 0\n10 11\n12 13\n1 2 3\n0.5 0.25 0.125\n7\n8 9\n"
                            "*\n5 2 0 1\n20 21\n6 7\n1.5 2.5\n*\nNEXT\n",
                            [](BCState *s, std::FILE *f) { return LoadConstraint(s, f, 3); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rest, "NEXT\n");
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->values[0], 4u);
  EXPECT_EQ(tables[0]->inactive, 0);
  EXPECT_EQ(Ids(tables[0]), (std::vector<int>{10, 11, 12}));  // 13 lies past the count
  auto e = Entries(tables[0]);
  // Position ties the groups together: the third number of each group belongs to the third id,
  // here 3 from the integers and 9 from the fourth group.
  EXPECT_EQ(e[2]->values[0], 3u);
  EXPECT_FLOAT_EQ(Word(e[1]->values[1]), 0.25f);
  EXPECT_FLOAT_EQ(Word(e[0]->values[2]), 7.0f);
  EXPECT_FLOAT_EQ(Word(e[2]->values[2]), 9.0f);
  // Flag 1: no fourth group.
  EXPECT_EQ(tables[1]->inactive, 1);
  auto e2 = Entries(tables[1]);
  ASSERT_EQ(e2.size(), 2u);
  EXPECT_EQ(e2[1]->values[0], 7u);
  EXPECT_FLOAT_EQ(Word(e2[1]->values[1]), 2.5f);
  // Without a fourth group the word stays zero.
  EXPECT_EQ(e2[1]->values[2], 0u);
}

// The block is skipped through its '*' and adds nothing. A '*' in place of the title ends it at
// once, so the line after it must not be swallowed.
TEST(BlockX, RigidReadsNothing) {
  StateHolder h;
  ReaderRun run = RunReader(h.state, "BLOCK X\n1 2\n*\nNEXT\n", [](BCState *s, std::FILE *f) { return LoadRigid(s, f, 1); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rest, "NEXT\n");
  ReaderRun star = RunReader(h.state, "*\nNEXT\n", [](BCState *s, std::FILE *f) { return LoadRigid(s, f, 1); });
  EXPECT_EQ(star.rest, "NEXT\n");
}

TEST(BlockReaders, AppendAfterExistingTables) {
  StateHolder h;
  BoundaryCondition *old = CreateBoundaryCondition(nullptr, SBC_NEUTRAL, 1);
  // Sets the list head by hand, so the reader meets a state that already has a table and must
  // append behind it without replacing first.
  h.state->first = old;
  RunReader(h.state, "BLOCK XI\n0 0 1\n*\n", [](BCState *s, std::FILE *f) { return LoadFBC(s, f, 1, 0); });
  auto tables = Tables(h.state);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0], old);
  EXPECT_EQ(h.state->first, old);
  EXPECT_EQ(tables[1]->kind, SBC_NODAL_FORCE);
}

// Huge counts at the end of the file, and headers announcing huge tables.
struct HugeCase {
  // The name labels a failure through SCOPED_TRACE, so it has to tell the cases apart.
  const char *name;
  std::string text;
  std::function<int(BCState *, std::FILE *)> reader;
  // The return value depends on where the text runs out: 255 or 1 when announced headers are
  // missing, depending on the reader, and 0 when the headers were complete and just entries are
  // lacking.
  int result;
};

// The counts come from the caller or the text itself and can reach INT_MAX while the text holds a
// line or two. A reader has to stop at the end of the input, and neither loop nor allocate by the
// announced count.
TEST(BlockReaders, HugeCountsReturnAtOnce) {
  const int n = INT_MAX;
  const std::vector<HugeCase> cases = {
      {"VIII", "BLOCK VIII\n", [n](BCState *s, std::FILE *f) { return LoadDBC(s, f, n, n); }, 255},
      {"VIII table", "BLOCK VIII\n0 2147483647 0 0 1\n", [n](BCState *s, std::FILE *f) { return LoadDBC(s, f, 1, n); }, 0},
      {"VIII default", "BLOCK VIII\n", [n](BCState *s, std::FILE *f) { return LoadDBC(s, f, 0, n); }, 0},
      {"IX", "BLOCK IX\n1 2147483647 1 0\n1 2\n", [n](BCState *s, std::FILE *f) { return LoadConstraint(s, f, n); }, 0},
      {"X", "BLOCK X\n", [n](BCState *s, std::FILE *f) { return LoadRigid(s, f, n); }, 0},
      {"XI", "BLOCK XI\n0 2147483647 1\n", [n](BCState *s, std::FILE *f) { return LoadFBC(s, f, n, n); }, 255},
      {"XII", "BLOCK XII\n0 2147483647 1\n1 2 3 4\n", [n](BCState *s, std::FILE *f) { return LoadEDGE(s, f, n, n); }, 255},
      {"XIII", "BLOCK XIII\n1 2147483647\n*\nBLOCK XIV\n1 2 3 4\n", [n](BCState *s, std::FILE *f) { return LoadFriction(s, f, 1, n); }, 0},
      {"XV", "BLOCK XV\n", [n](BCState *s, std::FILE *f) { return LoadBending(s, f, n, n); }, 1},
      {"XVII", "BLOCK XVII\n0 2147483647\n*\nBLOCK XVIII\n", [n](BCState *s, std::FILE *f) { return LoadDrawBead(s, f, 1, n); }, 0},
      {"XIX", "BLOCK XIX\n1 2 3 4\n", [n](BCState *s, std::FILE *f) { return LoadNeutral(s, f, n); }, 0},
      {"XX", "BLOCK XX\n0 2147483647 1 1\n1 2 3\n", [n](BCState *s, std::FILE *f) { return LoadSetMatl(s, f, n, n); }, 1},
      {"XXI", "BLOCK XXI\n", [n](BCState *s, std::FILE *f) { return LoadMatBound(s, f, n, n); }, 1},
      {"XXIII", "BLOCK XXIII\n0 2147483647\n*\nBLOCK XXIV\n1 2 3 4\n", [n](BCState *s, std::FILE *f) { return LoadEmboss(s, f, 1, n); }, 0},
  };
  for (const HugeCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case keeps tables of one reader out of the next one's list.
    StateHolder h;
    auto start = std::chrono::steady_clock::now();
    ReaderRun run = RunReader(h.state, c.text, c.reader);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A loop over two billion missing lines would far exceed this limit, while reading these texts
    // takes a tiny part of it. The steady clock keeps changes of the system time out of the
    // measurement.
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(run.result, c.result);
  }
}

}  // namespace
