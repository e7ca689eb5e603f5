// Replacement of a run's output files: stale ones removed first, new ones
// renamed into place only when whole.
#include "output_files.h"

#include <limits.h>
#include <fcntl.h>
#include <sys/stat.h>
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

int TakeOutputIdentity(int fd, OutputIdentity *made) {
  *made = OutputIdentity{};
  made->fd = -1;
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held < 0) return 1;
  *made = OutputIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                         held, 1};
  return 0;
}

void ReleaseOutputIdentity(OutputIdentity *made) {
  if (made->known && made->fd >= 0) close(made->fd);
  made->fd = -1;
  made->known = 0;
}

namespace {

bool StandsUnder(const std::string &name, const OutputIdentity &made) {
  struct stat st;
  return made.known && lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<unsigned long long>(st.st_dev) == made.dev && static_cast<unsigned long long>(st.st_ino) == made.ino;
}

}  // namespace

int FinishOutput(const std::string &path, bool written, OutputIdentity *made) {
  const std::string temporary = TemporaryOutputName(path);
  // A file the run did not make stays where another process put it; a
  // temporary the run never made is a stale one.
  const bool own = !made->known || StandsUnder(temporary, *made);
  int rc = own ? 1 : 2;
  if (written && own && made->known) rc = std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 1;
  if (rc != 0 && own) unlink(temporary.c_str());
  ReleaseOutputIdentity(made);
  return rc;
}
