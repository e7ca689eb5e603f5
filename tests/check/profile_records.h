#ifndef QEN_PROFILE_RECORDS_H
#define QEN_PROFILE_RECORDS_H
// The checker's own records of the profile file, as parsed.

#include <string>
#include <vector>

namespace pfcheck {

struct Seg {
  float a[3], b[3];
  float radius;
  float centre[3];
  bool arc;
};

struct Prof {
  int line;  // line of its label in the profile file
  int label, arcs;
  float start[3], end[3], dir[3], axis[3], vertical[3], normal[3];
  std::vector<Seg> segs;  // never empty once parsed
};

struct Errors {
  std::vector<std::string> *list;
  void Add(const std::string &where, int line, const std::string &what) {
    list->push_back(where + ":" + std::to_string(line) + ": " + what);
  }
  void Profile(const Prof &p, const std::string &what) {
    Add("profile file", p.line, "profile " + std::to_string(p.label) + ": " + what);
  }
};

}  // namespace pfcheck

#endif
