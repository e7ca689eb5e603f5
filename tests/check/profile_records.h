#ifndef QEN_PROFILE_RECORDS_H
#define QEN_PROFILE_RECORDS_H
// The checker's own records of the profile file, as parsed.

#include <string>
#include <vector>

#include "profile_chain.h"

namespace pfcheck {

using Seg = ChainSegment;

// A profile with the line of its label in the profile file.
struct Prof : ProfileChain {
  int line;
};

struct Errors {
  std::vector<std::string> *list;
  void Add(const std::string &where, int line, const std::string &what) {
    list->push_back(where + ":" + std::to_string(line) + ": " + what);
  }
  void Profile(const Prof &p, const std::string &what) {
    Add("profile file", p.line, "profile " + std::to_string(p.label) + ": " + what);
  }
  void Profile(const Prof &p, const std::vector<std::string> &faults) {
    for (const std::string &what : faults) Profile(p, what);
  }
};

}  // namespace pfcheck

#endif
