#ifndef QEN_TEST_LINE_CONDITIONS_H
#define QEN_TEST_LINE_CONDITIONS_H
// Line conditions added to a model's list for the condition and KMI tests.

#include "linebc.h"
#include "model.h"
#include "qalloc.h"

// Appends an active condition of the kind naming the line id.
inline LineBoundaryCondition *AddCondition(Model *m, int kind, int line_id) {
  LineBoundaryCondition *bc = QenNew<LineBoundaryCondition>();
  bc->kind = kind;
  bc->active = 1;
  bc->line_id = line_id;
  LineBoundaryCondition *tail = m->line_bcs;
  while (tail && tail->next) tail = tail->next;
  bc->prev = tail;
  if (tail) tail->next = bc;
  else m->line_bcs = bc;
  return bc;
}

#endif
