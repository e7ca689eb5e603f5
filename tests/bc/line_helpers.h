/*
 * Builds lines from literal points and ties lines and trace chains to owners whose destructors
 * free them, so a test that returns early still releases them.
 */
#ifndef QEN_TEST_LINE_HELPERS_H
#define QEN_TEST_LINE_HELPERS_H
// Free-standing lines of points and trace chains for the line and trace tests.

#include <array>
#include <vector>

#include "bc.h"
#include "line_points.h"
#include "qalloc.h"
#include "trace.h"

struct LinePoint {
  float x, y, z;
  bool automatic = false;
  std::array<double, 3> view = {0.0, 0.0, 1.0};
};

// A zero-filled line holding the points in order.
inline BCLine *MakeLine(const std::vector<LinePoint> &pts, bool closed = false) {
  BCLine *line = QenNew<BCLine>();
  // Closing sets only this flag; the first point is not added again at the end.
  line->closed = closed ? 1 : 0;
  for (const LinePoint &lp : pts) {
    BCPoint *p = AddLinePoint(line, lp.x, lp.y, lp.z);
    // Replaces the whole flag: bit 1 on every point, BCPOINT_AUTO added for automatic ones.
    p->flag = lp.automatic ? (BCPOINT_AUTO | 1) : 1;
    for (int i = 0; i < 3; ++i) p->view_dir[i] = lp.view[i];
  }
  return line;
}

struct LineOwner {
  BCLine *line;
  explicit LineOwner(BCLine *l) : line(l) {}
  ~LineOwner() { BCDestroyLine(line); }
  // A copy would destroy the same line twice.
  LineOwner(const LineOwner &) = delete;
  LineOwner &operator=(const LineOwner &) = delete;
};

struct ChainOwner {
  TraceElement *head;
  explicit ChainOwner(TraceElement *h) : head(h) {}
  // Frees from the current head, so a test that changes the chain's start must update head.
  ~ChainOwner() { FreeElementList(head); }
  ChainOwner(const ChainOwner &) = delete;
  ChainOwner &operator=(const ChainOwner &) = delete;
  // The pointers are borrowed and die with the owner; the chain must end in null.
  std::vector<const TraceElement *> Pieces() const {
    std::vector<const TraceElement *> v;
    for (const TraceElement *x = head; x; x = x->next) v.push_back(x);
    return v;
  }
  std::vector<int> Elements() const {
    std::vector<int> v;
    for (const TraceElement *x = head; x; x = x->next) v.push_back(x->elem);
    return v;
  }
};

#endif
