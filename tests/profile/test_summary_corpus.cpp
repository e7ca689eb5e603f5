// Replays the solver summary fuzz corpus in the normal build.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../fuzz/fuzz_summary_input.h"
#include "fixtures.h"

namespace {

// The length goes along with the bytes, so a zero byte inside the text does not cut it short.
std::string Replay(const std::string &text) {
  return summary_fuzz::RunSummary(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

TEST(SummaryCorpus, CausesOfTheSeedSummaries) {
  const struct {
    const char *file;
    std::string cause;
  } seeds[] = {
      {"binder_too_small.sum",
       "Nodes detected outside the Curved Binder, 2 nodes listed; Failure in projecting Part onto Binder; The "
       "Binder is too small to cover the Part"},
      {"output_folder_crlf.sum", "error while attempting to open a file file # 11; ./part.kmo: Is a directory"},
      {"read_only.sum",
       "Error: output file already exists as READ-ONLY. Please rename the file or change file properties. "
       "RIRUZIDI3V was stopped."},
      {"ended_well.sum", ""},
  };
  for (const auto &s : seeds) {
    // Binary mode keeps the line ends of the seed as stored.
    std::ifstream in(DataPath("summary/" + std::string(s.file)), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A seed that cannot be opened reads as empty text, which might otherwise pass where the
    // expected cause is empty.
    ASSERT_FALSE(text.empty()) << s.file;
    EXPECT_EQ(Replay(text), s.cause) << s.file;
  }
  // A closing line cut from its summary, and bytes no text holds.
  EXPECT_EQ(Replay(" error in block II\n merr"), "");
  // The count of 23 is needed because the literal starts with a zero byte and would otherwise give
  // an empty string.
  EXPECT_EQ(Replay(std::string("\0\xff error\0 x\n merror= 1\n", 23)).find('\n'), std::string::npos);
}

}  // namespace
