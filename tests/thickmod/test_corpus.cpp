// Replays the deck and mesh fuzz corpus in the normal build.
#include <gtest/gtest.h>

#include <string>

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

TEST(PartSetsCorpus, EverySetInputReadsOrGivesItsCode) {
  int read = 0;
  for (const auto &[path, data] : DataFolderFiles("part_sets")) {
    SCOPED_TRACE(path);
    const int rc = part_sets_fuzz::RunPartSets(reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
    EXPECT_GE(rc, 0);
    read += rc == 0;
  }
  EXPECT_GT(read, 0);
}

}  // namespace
