// Shared pieces of the KMI block readers: titles, new conditions, lines and points.

#include <cstdio>
#include <string>

#include "bc.h"
#include "kmi_read.h"
#include "kmi_reader.h"
#include "model.h"
#include "qalloc.h"

// Checks block titles and appends conditions, lines and points to a model's linked lists, for the
// block readers to fill in. Each append links both directions and updates the end of its list, so
// callers need only the returned record. A null return means that an allocation failed. A wrong
// title is reported on stderr and returned as 1, with its line already consumed.
int KmiTitle(KmoStream *s, const char *prefix, const char *numeral) {
  KmoNext(s);
  if (s->kind == QEN_LINE_TEXT && QenHasTitlePrefix(s->line, prefix)) return 0;
  std::fprintf(stderr, "Block Header wrong on Block %s.\n", numeral);
  return 1;
}

LineBoundaryCondition *KmiAppendCondition(Model *model, int kind, LineBoundaryCondition **end) {
  LineBoundaryCondition *bc = QenNew<LineBoundaryCondition>();
  if (bc == nullptr) return nullptr;
  bc->kind = kind;
  bc->active = 1;
  // The end hint spares a walk from the head; a hint that lags behind still works, because the
  // loop goes on to the last entry.
  LineBoundaryCondition *tail = end && *end ? *end : model->line_bcs;
  while (tail && tail->next) tail = tail->next;
  if (end) *end = bc;
  bc->prev = tail;
  if (tail) tail->next = bc;
  else model->line_bcs = bc;
  return bc;
}

BCLine *KmiAppendLine(Model *model) {
  if (model->line_state == nullptr) {
    model->line_state = CreateBCLineState();
    if (model->line_state == nullptr) return nullptr;
    model->line_state->display = 1;
  }
  BCLineState *set = model->line_state;
  BCLine *line = QenNew<BCLine>();
  if (line == nullptr) return nullptr;
  BCLine *tail = set->last;
  // Numbering continues from the last line's id, not from the count: after a line with id 7 the
  // next gets 8.
  line->id = tail ? tail->id + 1 : 1;
  line->display = 1;
  line->state = set;
  line->prev = tail;
  if (tail) tail->next = line;
  else set->first = line;
  set->last = line;
  ++set->count;
  return line;
}

BCPoint *KmiAppendPoint(BCLine *line, double x, double y, double z) {
  BCPoint *p = QenNew<BCPoint>();
  if (p == nullptr) return nullptr;
  p->pos[0] = static_cast<float>(x);
  p->pos[1] = static_cast<float>(y);
  p->pos[2] = static_cast<float>(z);
  p->flag = 0x01;
  p->line = line;
  p->prev = line->last;
  if (line->last) line->last->next = p;
  else line->first = p;
  line->last = p;
  line->current = p;
  // Points are numbered from 1 in order of arrival; ReadPoint replaces this with the file's own
  // number.
  p->point_num = ++line->count;
  return p;
}

void FixMissingLines(Model *model) {
  if (model == nullptr) return;
  for (LineBoundaryCondition *bc = model->line_bcs; bc; bc = bc->next) {
    // An id of 0 marks a condition that has no line yet.
    if (bc->line_id != 0) continue;
    BCLine *line = KmiAppendLine(model);
    if (line == nullptr) return;
    bc->line = line;
    bc->line_id = line->id;
  }
}

void CreateEmptyLine(LineBoundaryCondition *bc, Model *model) {
  if (bc == nullptr || model == nullptr) return;
  BCLine *line = KmiAppendLine(model);
  if (line == nullptr) return;
  bc->line = line;
  bc->line_id = line->id;
}

int GetNumberOfBoundaryConditions(const Model *model) {
  if (model == nullptr || model->bc == nullptr) return 0;
  const BoundaryCondition *bc = model->bc->first;
  while (bc && bc->prev) bc = bc->prev;
  int n = 0;
  for (; bc; bc = bc->next) ++n;
  return n;
}
