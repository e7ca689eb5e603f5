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

// The file a writer made under the temporary name, known by the device and
// inode of the descriptor it wrote through: another file put under that
// name meanwhile is not the run's.
struct OutputIdentity {
  unsigned long long dev;
  unsigned long long ino;
  int known;
};

// The identity of an open descriptor; 0, or 1 when it cannot be had (it
// then stays unknown).
int TakeOutputIdentity(int fd, OutputIdentity *made);

// Renames the temporary to the final name only when the file standing under
// the temporary name is the one made. 0 renamed; 1 the rename failed; 2 no
// file, or another one than made, stands there (it is left alone).
int RenameOwnOutput(const std::string &temporary, const std::string &path, const OutputIdentity &made);

// Renames the temporary to the final name when it was written whole and is
// still the file made, else removes it when it is the run's (as it does when
// the rename fails); 0 when the file stands complete under its final name,
// else 1.
int FinishOutput(const std::string &path, bool written, const OutputIdentity &made);

#endif
