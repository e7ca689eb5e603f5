// Replays the block-reader fuzz corpus in the normal build.
#include <gtest/gtest.h>

#include <string>

#include "../fuzz/fuzz_bcread_input.h"
#include "fixtures.h"

namespace {

TEST(BlockReaderCorpus, EveryInputReadsCleanly) {
  int files = 0;
  for (const auto &[path, data] : DataFolderFiles("bcread")) {
    SCOPED_TRACE(path);
    // Whatever the run writes to stderr is captured and dropped unread.
    testing::internal::CaptureStderr();
    int result = bcread_fuzz::RunInput(reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result == 0 || result == 1 || result == 255) << result;
    ++files;
  }
  // An empty folder would skip the loop and pass, so at least one file must have been replayed.
  EXPECT_GT(files, 0);
}

}  // namespace
