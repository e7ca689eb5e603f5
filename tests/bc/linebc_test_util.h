#ifndef QEN_LINEBC_TEST_UTIL_H
#define QEN_LINEBC_TEST_UTIL_H
// Line conditions on a model: lines in the model's set, conditions in its list.

#include <vector>

#include "bc.h"
#include "line_conditions.h"
#include "line_helpers.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"

// Appends a line with the id to the model's line set.
inline BCLine *AddLine(Model *m, int id, const std::vector<LinePoint> &pts, bool closed = false) {
  if (!m->line_state) m->line_state = CreateBCLineState();
  BCLineState *set = m->line_state;
  BCLine *line = MakeLine(pts, closed);
  line->id = id;
  line->state = set;
  line->prev = set->last;
  if (set->last) set->last->next = line;
  else set->first = line;
  set->last = set->current = line;
  set->count++;
  return line;
}

template <class Cell>
std::vector<const Cell *> Cells(const Cell *c) {
  std::vector<const Cell *> out;
  while (c && c->prev) c = c->prev;
  for (; c; c = c->next) out.push_back(c);
  return out;
}

inline std::vector<int> NodesOf(const BCNodeCell *c) {
  std::vector<int> out;
  for (const BCNodeCell *x : Cells(c)) out.push_back(x->node);
  return out;
}

#endif
