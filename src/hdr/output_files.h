#ifndef QEN_OUTPUT_FILES_H
#define QEN_OUTPUT_FILES_H
// Output files a run replaces whole: the file of an earlier run goes before
// the run starts, and the new one has no name until it is complete (a file
// without a name in the final name's folder, linked there at the end), so
// that no cut, stale or foreign file ever stands under the final name.
// Where the file system has no files without a name, the new file is
// written under a temporary name beside the final one and renamed.

#include <cstdio>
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

// Test seams of a run's outputs (null in a real run).
struct OutputSeam {
  int named;  // 1: the temporary name and the rename, as on a file system without unnamed files
  // Called as the finish begins, before it checks the temporary or makes
  // the final name, with the final name.
  void (*at_finish)(const char *path, void *user);
  void *user;
  // Called once the temporary was found to be the run's, just before the
  // final name is made.
  void (*at_name)(const char *path, void *user) = nullptr;
  // 1: no link by the descriptor, as without /proc and the right to link
  // so; 2: no hard links either, as on a file system without them.
  int links_refused = 0;
  // The output whose writes fail as on a full disk (ENOSPC); null: none.
  const char *full_disk = nullptr;
};

// What the finish of an output gives.
enum {
  OUTPUT_DONE = 0,           // the file stands complete under the final name
  OUTPUT_FAILED = 1,         // not written, or not named (errno set)
  OUTPUT_TEMPORARY_TAKEN = 2,  // another file stands under the temporary name: left alone
  OUTPUT_NAME_TAKEN = 3      // another file stands under the final name: left alone
};

// One output while a run writes it. A copy of the descriptor written
// through stays open until the finish: the unnamed file lives by it, and a
// named temporary's inode cannot be taken over by a new file meanwhile.
struct OutputFile {
  int fd = -1;       // the copy held, -1 before the begin and after the finish
  int unnamed = 0;   // 1: the file has no name yet
  unsigned long long dev = 0, ino = 0;  // the named temporary made
  const OutputSeam *seam = nullptr;
  int begin_fault = OUTPUT_FAILED;  // what a finish gives after a failed begin: another file in the way?
};

// Makes the output's file for path: one without a name in its folder or,
// where the file system has none (or the seam asks), a new file under the
// temporary name, which fails (EEXIST) on anything standing there: the run
// cleared it at its start. The descriptor to write through, which the
// caller closes, or -1 with errno set.
int BeginOutput(const std::string &path, OutputFile *out);
// The same as a stream opened with mode ("w"); null with errno set.
std::FILE *BeginOutputStream(const std::string &path, const char *mode, OutputFile *out);
// A writer's stream: the output's file when out is given, else a new file
// under path itself.
std::FILE *CreateOutputStream(const std::string &path, const char *mode, OutputFile *out);

// Gives the file written its final name: links it there by its descriptor
// (the unnamed file, or the temporary while it is still the file made),
// which fails when anything stands under the name; where the process
// cannot link so, links the temporary by its name, and only where the
// file system has no hard links renames it (without replacing a file under
// the final name where the file system can refuse that). A name so made
// that turns out to be another's file is undone: that file stays where
// its process put it. Not written, or
// not named, the temporary goes when it is the run's; an unnamed file
// vanishes. The held descriptor is closed. A record not begun, or finished
// already, touches no name and gives OUTPUT_FAILED, or what its failed
// begin met (OUTPUT_TEMPORARY_TAKEN).
int FinishOutput(const std::string &path, bool written, OutputFile *out);

// What a failed begin gives, as a finish would (error: its errno).
int OutputBeginFault(int error);
// Why a begin or a finish did not name the file, for a console line: the
// system's reason (error, errno after it) or the file in the way.
std::string OutputFaultText(int finished, const std::string &path, int error);

#endif
