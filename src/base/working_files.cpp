// Files of a run's working directory, made anew or opened only when regular.
#include "working_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// The folder a path names its file in.
std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The flags of a descriptor without O_NONBLOCK, which was only there so that
// the open itself could not wait.
int Blocking(int fd) {
  const int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

}  // namespace

int RemoveNonFolder(const std::string &path) { return RemoveNonFolder(path.c_str()); }

int RemoveNonFolder(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) return errno == ENOENT ? 0 : (errno ? errno : EIO);
  if (S_ISDIR(st.st_mode)) return 0;
  // A device node is no run's file, and its name may be the only one.
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return ENXIO;
  errno = 0;
  if (unlink(path) == 0 || errno == ENOENT || errno == EISDIR) return 0;
  return errno ? errno : EIO;
}

int CreateNewFile(const std::string &path) {
  // Another process may put something under the name between the removal
  // and the exclusive create: remove it again, a few times.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (const int rc = RemoveNonFolder(path)) {
      errno = rc;
      return -1;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

namespace {

// The descriptor as a stream, closed when it cannot be one (errno kept).
std::FILE *StreamOf(int fd, const char *mode) {
  if (fd < 0) return nullptr;
  std::FILE *stream = fdopen(fd, mode);
  if (!stream) {
    const int saved = errno;
    close(fd);
    errno = saved;
  }
  return stream;
}

}  // namespace

std::FILE *CreateNewStream(const std::string &path, const char *mode) { return StreamOf(CreateNewFile(path), mode); }

namespace {

// Writable by its mode bits and for this process: root may write any file,
// yet one without write permission counts as read-only.
bool Writable(const std::string &path, const struct stat &st) {
  return (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int OpenExistingFile(const std::string &path, int *read_only) {
  *read_only = 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  const int ro = S_ISREG(st.st_mode) && !Writable(path, st) ? 1 : 0;
  const int fd = OpenRegularFile(path, ro ? O_RDONLY : O_RDWR);
  if (fd >= 0) *read_only = ro;
  return fd;
}

int OpenOwnFile(const std::string &path, int *read_only) {
  *read_only = 0;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return -1;
    return CreateNewFile(path);
  }
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return CreateNewFile(path);
  const int ro = Writable(path, st) ? 0 : 1;
  const int fd = OpenRegularFile(path, (ro ? O_RDONLY : O_RDWR) | O_NOFOLLOW);
  if (fd < 0) return errno == ENXIO || errno == ELOOP ? CreateNewFile(path) : -1;
  struct stat now;
  if (fstat(fd, &now) != 0 || !SameFile(st, now) || now.st_nlink != 1) {
    close(fd);
    return CreateNewFile(path);
  }
  *read_only = ro;
  return fd;
}

int OpenUnnamedFile(const std::string &path, int mode) {
#ifdef O_TMPFILE
  return open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
#else
  (void)path;
  (void)mode;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

int CreateUnnamedFile(const std::string &path) {
  const int fd = OpenUnnamedFile(path, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files: a unique name, removed at once.
  if (!NoUnnamedFiles(errno)) return -1;
  std::string name = path + ".XXXXXX";
  std::vector<char> text(name.begin(), name.end());
  text.push_back('\0');
  const int named = mkostemp(text.data(), O_CLOEXEC);
  if (named >= 0) unlink(text.data());
  return named;
}

int OpenRegularFile(const std::string &path, int flags) {
  struct stat st;
  const int looked = (flags & O_NOFOLLOW) ? lstat(path.c_str(), &st) : stat(path.c_str(), &st);
  if (looked != 0) return -1;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISLNK(st.st_mode) ? ELOOP : ENXIO;
    return -1;
  }
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // What was looked at may have been swapped since.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = ENXIO;
    return -1;
  }
  return Blocking(fd);
}

std::FILE *OpenInputStream(const std::string &path, const char *mode) {
  return StreamOf(OpenRegularFile(path, O_RDONLY), mode);
}
