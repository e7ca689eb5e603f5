// Replacement of a run's output files: stale ones removed first, new ones
// given their name only when whole.
#include "output_files.h"

#include <limits.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "working_files.h"

namespace {
const char kTemporarySuffix[] = ".tmp";
// What a new output file may be: as a file made by open, the umask decides.
const int kOutputMode = 0666;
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

namespace {

// The descriptor closed, errno kept.
void CloseKeepingError(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

// A new file under the temporary name, known by its device and inode. The
// run cleared the name at its start: whatever stands there now is
// another's, and the open fails on it (EEXIST) rather than remove it.
int BeginNamed(const std::string &path, OutputFile *out) {
  const int fd =
      open(TemporaryOutputName(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOutputMode);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    CloseKeepingError(fd);
    return -1;
  }
  out->dev = static_cast<unsigned long long>(st.st_dev);
  out->ino = static_cast<unsigned long long>(st.st_ino);
  return fd;
}

bool StandsUnder(const std::string &name, const OutputFile &out) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<unsigned long long>(st.st_dev) == out.dev && static_cast<unsigned long long>(st.st_ino) == out.ino;
}

// The file written through fd under the final name; the link fails on
// anything that stands there. Through /proc, which any process may; without
// /proc by the descriptor itself, where the process is allowed to.
int LinkByDescriptor(int fd, const std::string &path) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return OUTPUT_DONE;
  if (errno == ENOENT && linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return OUTPUT_DONE;
  return errno == EEXIST ? OUTPUT_NAME_TAKEN : OUTPUT_FAILED;
}

// A link refused for want of hard links on the file system or of /proc,
// not for the file or the folder.
bool NoLinkByDescriptor(int error) {
  return error == EPERM || error == ENOENT || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV ||
         error == EMLINK;
}

// The unnamed file can be named at the end only through /proc.
bool UnnamedFilesCanBeNamed() { return access("/proc/self/fd", X_OK) == 0; }

// The temporary under the final name, a file standing there kept where the
// file system can refuse to replace it.
int RenameToFinal(const std::string &temporary, const std::string &path) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return OUTPUT_DONE;
  if (errno == EEXIST) return OUTPUT_NAME_TAKEN;
  if (errno != EINVAL && errno != ENOSYS) return OUTPUT_FAILED;
#endif
  return std::rename(temporary.c_str(), path.c_str()) == 0 ? OUTPUT_DONE : OUTPUT_FAILED;
}

// The test seam's moment just before the final name is made.
void AtName(const OutputFile &out, const std::string &path) {
  if (out.seam && out.seam->at_name) out.seam->at_name(path.c_str(), out.seam->user);
}

// The file written is linked under the final name by its descriptor, so
// that no file put under the temporary name meanwhile can take that name;
// renamed only where the file system cannot link it so. A file another
// process put under the temporary name stays; the run's own goes.
int FinishNamed(const std::string &path, bool written, const OutputFile &out) {
  const std::string temporary = TemporaryOutputName(path);
  if (!StandsUnder(temporary, out)) return OUTPUT_TEMPORARY_TAKEN;
  int rc = OUTPUT_FAILED;
  bool renamed = false;
  if (written) {
    AtName(out, path);
    rc = LinkByDescriptor(out.fd, path);
    const int error = errno;
    struct stat st;
    // A file whose last name went (another process removed it and put its
    // own there) cannot be linked; nothing then is renamed.
    if (rc == OUTPUT_FAILED && fstat(out.fd, &st) == 0 && st.st_nlink == 0) {
      rc = OUTPUT_TEMPORARY_TAKEN;
    } else if (rc == OUTPUT_FAILED && NoLinkByDescriptor(error)) {
      renamed = (rc = RenameToFinal(temporary, path)) == OUTPUT_DONE;
    } else {
      errno = error;
    }
  }
  if (!renamed && StandsUnder(temporary, out)) {
    const int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
  }
  return rc;
}

}  // namespace

int BeginOutput(const std::string &path, OutputFile *out) {
  const OutputSeam *seam = out->seam;
  *out = OutputFile{};
  out->seam = seam;
  int fd = -1;
  if ((!seam || !seam->named) && UnnamedFilesCanBeNamed()) {
    fd = OpenUnnamedFile(path, kOutputMode);
    if (fd < 0 && !NoUnnamedFiles(errno)) return -1;
  }
  const bool unnamed = fd >= 0;
  if (!unnamed) fd = BeginNamed(path, out);
  if (fd < 0) {
    out->begin_fault = OutputBeginFault(errno);
    return -1;
  }
  const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held < 0) {
    if (!unnamed) unlink(TemporaryOutputName(path).c_str());
    CloseKeepingError(fd);
    return -1;
  }
  out->fd = held;
  out->unnamed = unnamed ? 1 : 0;
  return fd;
}

std::FILE *BeginOutputStream(const std::string &path, const char *mode, OutputFile *out) {
  const int fd = BeginOutput(path, out);
  if (fd < 0) return nullptr;
  std::FILE *stream = fdopen(fd, mode);
  if (stream) return stream;
  CloseKeepingError(fd);
  const int saved = errno;
  FinishOutput(path, false, out);
  errno = saved;
  return nullptr;
}

std::FILE *CreateOutputStream(const std::string &path, const char *mode, OutputFile *out) {
  return out ? BeginOutputStream(path, mode, out) : CreateNewStream(path, mode);
}

int FinishOutput(const std::string &path, bool written, OutputFile *out) {
  if (out->fd < 0) return out->begin_fault;
  if (out->seam && out->seam->at_finish) out->seam->at_finish(path.c_str(), out->seam->user);
  int rc = OUTPUT_FAILED;
  if (!out->unnamed) rc = FinishNamed(path, written, *out);
  else if (written) {
    AtName(*out, path);
    rc = LinkByDescriptor(out->fd, path);
  }
  CloseKeepingError(out->fd);
  out->fd = -1;
  out->unnamed = 0;
  return rc;
}

int OutputBeginFault(int error) { return error == EEXIST ? OUTPUT_TEMPORARY_TAKEN : OUTPUT_FAILED; }

std::string OutputFaultText(int finished, const std::string &path, int error) {
  if (finished == OUTPUT_NAME_TAKEN)
    return "something this run did not write stands under " + path + "; it is left as it is";
  if (finished == OUTPUT_TEMPORARY_TAKEN)
    return "something this run did not write stands under " + TemporaryOutputName(path) + "; it is left as it is";
  return std::strerror(error ? error : EIO);
}
