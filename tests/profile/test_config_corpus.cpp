// Replays the configuration fuzz corpus in the normal build.
#include <gtest/gtest.h>

#include <string>

#include "../fuzz/fuzz_config_input.h"
#include "fixtures.h"

namespace {

int Replay(const std::string &text) {
  // The size goes along with the bytes, so a NUL inside a text does not end it early.
  return config_fuzz::RunConfig(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

TEST(ConfigCorpus, EveryConfigurationReadsOrSaysWhy) {
  int read = 0, refused = 0;
  for (const auto &[path, text] : DataFolderFiles("config")) {
    SCOPED_TRACE(path);
    const int rc = Replay(text);
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    (rc == 0 ? read : refused) += 1;
  }
  // With no files the loop checks nothing and would pass; both counts must be above zero, so the
  // corpus has to hold texts of either outcome.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(2, Replay(""));
}

}  // namespace
