#ifndef QEN_DYNA_TEST_UTIL_H
#define QEN_DYNA_TEST_UTIL_H
// Job records read from texts for the converter tests.

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <string>

#include "dyna.h"

struct DynaDeleter {
  void operator()(Dyna *d) const { DestroyDyna(d); }
};
using DynaPtr = std::unique_ptr<Dyna, DynaDeleter>;

// Files stop growing at the limit, as on a full disk, while it stands; a
// write then fails instead of the process being signalled.
struct FileSizeLimit {
  rlimit old{};
  void (*old_handler)(int) = SIG_DFL;
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = old;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
};

// A record with the deck text read for the target tool; rc gets the result.
DynaPtr ReadDeckText(const std::string &deck, int *rc = nullptr, int target = DYNA_CLASS_PUNCH);
// Reads the mesh text into the record; the reader's result.
int ReadMeshText(Dyna *dyna, const std::string &mesh);
// The deck and then the mesh; rc gets the first failing result.
DynaPtr ReadDeckAndMesh(const std::string &deck, const std::string &mesh, int *rc);

// Node record of an id, or null.
const DynaNode *NodeById(const Dyna *dyna, int id);
const DynaElement *ElementById(const Dyna *dyna, int id);

// Joins lines with "\n" (or the given line end) after each.
std::string Lines(std::initializer_list<const char *> lines, const char *end = "\n");

// The text with every "from" replaced by "to" ("\n" by "\r\n": a CRLF file).
std::string Replaced(std::string text, const std::string &from, const std::string &to);

#endif
