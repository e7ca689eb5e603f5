// Replacement of a run's output files: stale ones removed first, new ones
// renamed into place only when whole.
#include "output_files.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>

#include "working_files.h"

namespace {
const char kTemporarySuffix[] = ".tmp";
}

std::string TemporaryOutputName(const std::string &path) { return path + kTemporarySuffix; }

int RemoveEarlierOutput(const std::string &path) { return RemoveEarlierOutput(path.c_str()); }

int RemoveEarlierOutput(const char *path) {
  char temporary[PATH_MAX];
  const int n = std::snprintf(temporary, sizeof temporary, "%s%s", path, kTemporarySuffix);
  // A folder of either name is no run's file: it stays, and the write fails
  // on it.
  const int file = RemoveNonFolder(path);
  const int left = n > 0 && static_cast<std::size_t>(n) < sizeof temporary ? RemoveNonFolder(temporary) : 1;
  return file || left ? 1 : 0;
}

int FinishOutput(const std::string &path, bool written) {
  const std::string temporary = TemporaryOutputName(path);
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return 0;
  unlink(temporary.c_str());
  return 1;
}
