// Replacement of a run's output files: stale ones removed first, new ones
// renamed into place only when whole.
#include "output_files.h"

#include <unistd.h>

#include <cstdio>

#include "working_files.h"

std::string TemporaryOutputName(const std::string &path) { return path + ".tmp"; }

int RemoveEarlierOutput(const std::string &path) {
  // A folder of either name is no run's file: it stays, and the write fails
  // on it.
  const int file = RemoveNonFolder(path);
  const int temporary = RemoveNonFolder(TemporaryOutputName(path));
  return file || temporary ? 1 : 0;
}

int FinishOutput(const std::string &path, bool written) {
  const std::string temporary = TemporaryOutputName(path);
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return 0;
  unlink(temporary.c_str());
  return 1;
}
