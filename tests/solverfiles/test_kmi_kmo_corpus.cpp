// Replays the KMI and KMO fuzz corpora in the normal build.
#include <gtest/gtest.h>

#include <string>

#include "../fuzz/fuzz_kmi_input.h"
#include "fixtures.h"

namespace {

// Returns how many files were run, since an empty folder would check nothing and still pass; the
// caller requires more than zero.
template <class Run>
int ReplayDir(const std::string &dir, Run run) {
  int files = 0;
  for (const auto &[path, data] : DataFolderFiles(dir)) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    int result = run(reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
    testing::internal::GetCapturedStderr();
    EXPECT_GE(result, 0);
    ++files;
  }
  return files;
}

TEST(ReaderCorpus, EveryKmiAndKmoInputReadsCleanly) {
  EXPECT_GT(ReplayDir("kmi", kmi_fuzz::RunKmi), 0);
  EXPECT_GT(ReplayDir("kmo", kmi_fuzz::RunKmo), 0);
  // Empty input must give exactly 1, while corpus files only need a result of 0 or more.
  EXPECT_EQ(kmi_fuzz::RunKmo(reinterpret_cast<const std::uint8_t *>(""), 0), 1);
}

}  // namespace
