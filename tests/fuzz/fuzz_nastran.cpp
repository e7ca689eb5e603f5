// Fuzz target of the NASTRAN reader: each input becomes a file that is loaded
// and destroyed. The report is written beside the input, so the input lives in
// a scratch directory of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model.h"
#include "nastran.h"

namespace {

std::string MakeScratchDir() {
  char pattern[] = "/tmp/qen_fuzz_nas_XXXXXX";
  const char *dir = mkdtemp(pattern);
  if (!dir) {
    std::perror("mkdtemp");
    std::abort();
  }
  return dir;
}

const std::string &ScratchDir() {
  static const std::string dir = MakeScratchDir();
  return dir;
}

std::string InputPath() { return ScratchDir() + "/input.nas"; }
std::string ReportPath() { return ScratchDir() + "/NasReadError.txt"; }

void RemoveScratch() {
  unlink(InputPath().c_str());
  unlink(ReportPath().c_str());
  rmdir(ScratchDir().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ScratchDir();
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string input = InputPath();
  std::FILE *f = std::fopen(input.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  Model *model = LoadNASFile(input.c_str(), nullptr);
  DestroyModel(model);
  unlink(ReportPath().c_str());
  return 0;
}
