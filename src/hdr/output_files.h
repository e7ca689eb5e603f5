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

// Renames the temporary to the final name when it was written whole, else
// removes it (as it does when the rename fails); 0 when the file stands
// complete under its final name, else 1.
int FinishOutput(const std::string &path, bool written);

#endif
