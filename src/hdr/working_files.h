#ifndef QEN_WORKING_FILES_H
#define QEN_WORKING_FILES_H
// Files a run makes in its working directory. A name there is the run's own
// only once the run has made the file: a link standing under it is removed,
// never written through, and a FIFO is removed without being opened, so
// that another file is not written and no open waits for a writer. A folder
// or a device under a name stays, and the open fails on it (EISDIR, ENXIO).

#include <cstdio>
#include <string>

// Removes what stands under the name (a file, a link but not what it points
// to, a FIFO). 0 when nothing or a folder is left there; ENXIO for a device,
// which stays; else the system's error code.
int RemoveNonFolder(const std::string &path);
// The same without allocating, for a run whose memory ran out.
int RemoveNonFolder(const char *path);

// A new regular file under the name, open for reading and writing, made
// after what stood there was removed. The descriptor, or -1 with errno set.
int CreateNewFile(const std::string &path);

// The same as a stream opened with mode ("w", "wb", "w+"); null with errno
// set on failure.
std::FILE *CreateNewStream(const std::string &path, const char *mode);

// An existing regular file (through a link too), as OpenRegularFile opens
// it: for reading and writing, or for reading alone when it has no write
// permission (*read_only is then 1).
int OpenExistingFile(const std::string &path, int *read_only);

// The file under the name that a run writes and may first read back: the
// regular file standing there with no other link to it, kept as it is and
// opened for reading and writing (for reading alone when it has no write
// permission: *read_only is then 1), or else a new file made in place of
// whatever stood there. The descriptor, or -1 with errno set (EISDIR for a
// folder).
int OpenOwnFile(const std::string &path, int *read_only);

// A file without a name in the folder of path, open for reading and
// writing, with mode (masked by the umask, as a new file's is); it may be
// linked under a name later. The descriptor, or -1 with errno set
// (NoUnnamedFiles(errno) where the file system has no such files).
int OpenUnnamedFile(const std::string &path, int mode);
// True for the errors of a file system (or kernel) without unnamed files.
bool NoUnnamedFiles(int error);

// A file without a name, made in the folder of path, open for reading and
// writing: nothing of it is left once it is closed or the process ends, and
// nothing that stands under path is touched. The descriptor, or -1.
int CreateUnnamedFile(const std::string &path);

// Opens an existing file with flags (O_RDONLY, O_RDWR, O_WRONLY | O_APPEND,
// O_NOFOLLOW ...) only when it is a regular file: a FIFO is refused without
// waiting for a writer (ENXIO), and so is a device. The descriptor, or -1.
int OpenRegularFile(const std::string &path, int flags);

// An input file (through a link too) open for reading as a stream with mode
// ("r", "rb") only when it is a regular file: a FIFO is never opened for a
// read that would wait. Null with errno set (ENXIO for a FIFO or device,
// EISDIR for a folder).
std::FILE *OpenInputStream(const std::string &path, const char *mode);

#endif
