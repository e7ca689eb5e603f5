// Replacement of a run's output files: stale ones removed first, new ones
// renamed into place only when whole.
#include "output_files.h"

#include <sys/stat.h>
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

int TakeOutputIdentity(int fd, OutputIdentity *made) {
  *made = OutputIdentity{};
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  *made = OutputIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino), 1};
  return 0;
}

namespace {

bool StandsUnder(const std::string &name, const OutputIdentity &made) {
  struct stat st;
  return made.known && lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<unsigned long long>(st.st_dev) == made.dev && static_cast<unsigned long long>(st.st_ino) == made.ino;
}

}  // namespace

int RenameOwnOutput(const std::string &temporary, const std::string &path, const OutputIdentity &made) {
  if (!StandsUnder(temporary, made)) return 2;
  return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 1;
}

int FinishOutput(const std::string &path, bool written, const OutputIdentity &made) {
  const std::string temporary = TemporaryOutputName(path);
  const int renamed = written ? RenameOwnOutput(temporary, path, made) : 1;
  if (renamed == 0) return 0;
  // A file the run did not make stays where another process put it; a
  // temporary the run never made is a stale one.
  if (!made.known || StandsUnder(temporary, made)) unlink(temporary.c_str());
  return 1;
}
