// Replays the conversion fuzz corpus in the normal build, each input in a
// folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../fuzz/fuzz_conversion_input.h"
#include "fixtures.h"
#include "solver_test_util.h"

namespace {

TEST(ConversionCorpus, EveryDeckAndMeshConvertsOrGivesItsCode) {
  int converted = 0;
  for (const auto &[path, data] : DataFolderFiles("conversion")) {
    SCOPED_TRACE(path);
    TempDir dir;
    WorkIn work(dir.dir.string());
    testing::internal::CaptureStdout();
    const int rc = conversion_fuzz::RunConversion(reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GE(rc, 0);
    // A refusal names its code's cause; a conversion prints at most warnings.
    EXPECT_EQ(rc != 0, out.find(" Failed to transfer from TORVANEX to QEN:\n") == 0) << out;
    if (rc == 0) ++converted;
    if (std::filesystem::path(path).filename() == "no_include") {
      EXPECT_EQ(DYNA_NO_MESH_NAME, rc);
    }
  }
  EXPECT_GE(converted, 2);
}

}  // namespace
