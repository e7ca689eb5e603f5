// Replacement of a run's output files: stale ones removed first, new ones
// renamed into place only when whole.
#include "output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// 0 when no file of the name is left, whether or not one was there. A
// folder of the name is no run's file: it stays, and the write fails on it.
int RemoveIfThere(const std::string &path) {
  errno = 0;
  if (unlink(path.c_str()) == 0 || errno == ENOENT || errno == EISDIR) return 0;
  return 1;
}

}  // namespace

std::string TemporaryOutputName(const std::string &path) { return path + ".tmp"; }

int RemoveEarlierOutput(const std::string &path) {
  const int file = RemoveIfThere(path);
  const int temporary = RemoveIfThere(TemporaryOutputName(path));
  return file || temporary ? 1 : 0;
}

int FinishOutput(const std::string &path, bool written) {
  const std::string temporary = TemporaryOutputName(path);
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return 0;
  unlink(temporary.c_str());
  return 1;
}
