// Replays the deck and mesh fuzz corpus in the normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/fuzz_dyna_input.h"
#include "../fuzz/fuzz_part_sets_input.h"
#include "fixtures.h"

namespace {

TEST(DynaCorpus, EveryDeckAndMeshInputReadsCleanly) {
  int files = 0;
  for (const auto &[path, data] : DataFolderFiles("thickmod")) {
    SCOPED_TRACE(path);
    EXPECT_GE(dyna_fuzz::RunDyna(reinterpret_cast<const std::uint8_t *>(data.data()), data.size()), 0);
    ++files;
  }
  EXPECT_GT(files, 0);
  EXPECT_EQ(dyna_fuzz::RunDyna(reinterpret_cast<const std::uint8_t *>(""), 0), DYNA_NO_MESH_NAME);
}

// Each input of the corpus gives its code and, when it reads, the punch's
// parts of the fixed deck's mesh (parts 1, 2, 3 and 7, part 1 the blank's).
TEST(PartSetsCorpus, EverySetInputReadsOrGivesItsCode) {
  const struct {
    const char *name;
    int rc;
    std::vector<int> parts;
  } expected[] = {
      {"adds_across_blocks", 0, {2, 3}},       // an add of a set of its block and one of the die's
      {"cycle_below_top", DYNA_PART_SET_NOT_READ, {}},
      {"given_twice", DYNA_PART_SET_NOT_READ, {}},  // an added set given in two blocks with other parts
      {"guides_and_part", DYNA_TWO_PART_SETS, {}},  // a *SET_PART after the *PART: a second top set
      {"id_out_of_range", DYNA_ID_OUT_OF_RANGE, {}},
      {"increment_padded", 0, {3, 7}},          // 3 to 7 by 4, zeros after the triple
      {"list", 0, {2, 3}},
      {"ruler_tool_line", DYNA_TOOL_IN_DOUBT, {}},  // the DIE's tool line under a guide, then a *PART
      {"ruler_tool_words", 0, {2, 3}},         // tool words under guides of the set's cards
      {"shared_adds", 0, {2, 3, 7}},           // two adds of the same two sets, a reversed range 7 to 3
      {"top_given_twice", 0, {2, 3}},
      {"two_forms", 0, {2, 3}},                // a list and a range of the same parts
      {"two_forms_other", DYNA_PART_SET_NOT_READ, {}},  // a list and a range of other parts
  };
  for (const auto &[path, data] : DataFolderFiles("part_sets")) {
    SCOPED_TRACE(path);
    const std::string name = std::filesystem::path(path).filename().string();
    const auto *e =
        std::find_if(std::begin(expected), std::end(expected), [&](const auto &x) { return name == x.name; });
    ASSERT_NE(e, std::end(expected)) << "no expectation for " << name;
    std::vector<int> parts;
    EXPECT_EQ(part_sets_fuzz::RunPartSets(reinterpret_cast<const std::uint8_t *>(data.data()), data.size(), &parts),
              e->rc);
    EXPECT_EQ(parts, e->parts);
  }
}

}  // namespace
