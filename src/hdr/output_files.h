#ifndef QEN_OUTPUT_FILES_H
#define QEN_OUTPUT_FILES_H
// Output files a run replaces whole: the file of an earlier run goes before
// the run starts, and the new one is written under a temporary name in the
// same folder and renamed when complete, so that no cut or stale file ever
// stands under the final name.

#include <string>

// The temporary name of an output file: beside it, in the same folder.
std::string TemporaryOutputName(const std::string &path);

// Removes the file and its temporary of an earlier run (a folder of either
// name stays). 0 when no such file is left; 1 when one cannot be removed or
// a device stands under a name.
int RemoveEarlierOutput(const std::string &path);
// The same without allocating, for a run whose memory ran out (1 also for
// a name too long to take ".tmp").
int RemoveEarlierOutput(const char *path);

// The file a writer made under the temporary name, known by the device and
// inode of the descriptor it wrote through: another file put under that
// name meanwhile is not the run's. A copy of the descriptor stays open
// until the rename, so that no new file can take the inode over.
struct OutputIdentity {
  unsigned long long dev;
  unsigned long long ino;
  int fd;     // the copy held open
  int known;  // dev, ino and fd are set
};

// The identity of an open descriptor; 0, or 1 when it cannot be had (it
// then stays unknown). ReleaseOutputIdentity, or a rename below, lets it go.
int TakeOutputIdentity(int fd, OutputIdentity *made);
void ReleaseOutputIdentity(OutputIdentity *made);

// Renames the temporary to the final name when it was written whole and is
// still the file made, else removes it when it is the run's (as it does when
// the rename fails); 0 when the file stands complete under its final name,
// 2 when another file than the one made stands under the temporary name (it
// is left alone), else 1. The identity is released.
int FinishOutput(const std::string &path, bool written, OutputIdentity *made);

#endif
