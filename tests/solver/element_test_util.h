#ifndef QEN_ELEMENT_TEST_UTIL_H
#define QEN_ELEMENT_TEST_UTIL_H
// Helpers of the element-level solver tests.

#include <array>
#include <string>
#include <vector>

#include "fixtures.h"
#include "solver_fixture.h"
#include "solver_run.h"

// One element of the type on the given nodes, numbered 1..n in order.
inline SolverFixture SingleElement(int type, const std::vector<std::array<double, 3>> &nodes) {
  SolverFixture f;
  f.part = nodes;
  std::vector<int> conn;
  for (std::size_t i = 1; i <= nodes.size(); ++i) conn.push_back(static_cast<int>(i));
  f.elements.push_back({type, conn});
  return f;
}

// A channel of the run written to a file of its own; Text closes it.
struct ChannelCapture {
  TempDir dir;
  solver_run *run;
  int unit;
  std::string path;
  ChannelCapture(solver_run *r, int u) : run(r), unit(u), path(dir.Path("channel.txt")) {
    chan_open(run, unit, path, CHAN_UNKNOWN);
  }
  std::string Text() {
    chan_close(run, unit, CHAN_KEEP);
    File f(std::fopen(path.c_str(), "r"));
    return f ? ReadAll(f.get()) : std::string();
  }
};

#endif
