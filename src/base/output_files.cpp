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

// A link by name refused because the file system has no hard links.
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// The unnamed file can be named at the end only through /proc.
bool UnnamedFilesCanBeNamed() { return access("/proc/self/fd", X_OK) == 0; }

// A file whose last name went: another process removed the temporary or
// put its own under that name.
bool LostItsName(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_nlink == 0;
}

bool SameFile(const std::string &a, const std::string &b) {
  struct stat sa, sb;
  return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The temporary linked by its name, where the descriptor cannot be. A file
// swapped in under the temporary name between its check and the link is
// another's: the final name this run made for it goes again, and it keeps
// the name its process gave it.
int LinkByName(const std::string &temporary, const std::string &path, const OutputFile &out) {
  if (out.seam && out.seam->links_refused >= 2) {
    errno = EPERM;
    return OUTPUT_FAILED;
  }
  if (link(temporary.c_str(), path.c_str()) != 0) return errno == EEXIST ? OUTPUT_NAME_TAKEN : OUTPUT_FAILED;
  if (StandsUnder(path, out)) return OUTPUT_DONE;
  if (SameFile(path, temporary)) unlink(path.c_str());
  return OUTPUT_TEMPORARY_TAKEN;
}

// A rename that replaces nothing where the file system can refuse that.
int RenameOverNothing(const std::string &from, const std::string &to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  return std::rename(from.c_str(), to.c_str());
}

// The temporary under the final name, where the file system has no hard
// links. Another's file swapped in under the temporary name goes back
// there, so that it keeps the name its process gave it.
int RenameToFinal(const std::string &temporary, const std::string &path, const OutputFile &out) {
  if (RenameOverNothing(temporary, path) != 0) return errno == EEXIST ? OUTPUT_NAME_TAKEN : OUTPUT_FAILED;
  if (StandsUnder(path, out)) return OUTPUT_DONE;
  struct stat st;
  if (lstat(temporary.c_str(), &st) != 0 && errno == ENOENT) RenameOverNothing(path, temporary);
  return OUTPUT_TEMPORARY_TAKEN;
}

// The test seam's moment just before the final name is made.
void AtName(const OutputFile &out, const std::string &path) {
  if (out.seam && out.seam->at_name) out.seam->at_name(path.c_str(), out.seam->user);
}

// The named temporary under the final name: linked by its descriptor, so
// that no file put under the temporary name meanwhile can take that name;
// where the process cannot link so, by its name, and renamed only where
// the file system has no hard links, each checked to have named the run's
// own file.
int NameTemporary(const std::string &temporary, const std::string &path, const OutputFile &out) {
  const int refused = out.seam ? out.seam->links_refused : 0;
  if (refused < 1) {
    AtName(out, path);
    const int rc = LinkByDescriptor(out.fd, path);
    const int error = errno;
    if (rc != OUTPUT_FAILED) return rc;
    if (LostItsName(out.fd)) return OUTPUT_TEMPORARY_TAKEN;
    errno = error;
    if (!NoLinkByDescriptor(error)) return OUTPUT_FAILED;
  } else {
    if (LostItsName(out.fd)) return OUTPUT_TEMPORARY_TAKEN;
    AtName(out, path);
  }
  const int rc = LinkByName(temporary, path, out);
  if (rc != OUTPUT_FAILED || !NoHardLinks(errno)) return rc;
  return RenameToFinal(temporary, path, out);
}

// A file another process put under the temporary name stays; the run's
// own goes.
int FinishNamed(const std::string &path, bool written, const OutputFile &out) {
  const std::string temporary = TemporaryOutputName(path);
  if (!StandsUnder(temporary, out)) return OUTPUT_TEMPORARY_TAKEN;
  const int rc = written ? NameTemporary(temporary, path, out) : OUTPUT_FAILED;
  if (StandsUnder(temporary, out)) {
    const int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
  }
  return rc;
}

// The test seam's full disk: the descriptor written through becomes one of
// the device that takes no byte, the file itself stays held.
void FillDisk(int fd) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) return;
  dup3(full, fd, O_CLOEXEC);
  close(full);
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
    const int saved = errno;
    if (!unnamed && StandsUnder(TemporaryOutputName(path), *out)) unlink(TemporaryOutputName(path).c_str());
    close(fd);
    errno = saved;
    return -1;
  }
  out->fd = held;
  out->unnamed = unnamed ? 1 : 0;
  if (seam && seam->full_disk && path == seam->full_disk) FillDisk(fd);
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
