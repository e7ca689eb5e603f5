// Insertion and deletion of the points of a boundary-condition line. The
// view direction comes from the current GL view ((0, 0, 1) without one).
#include <cstdlib>

#include "bc.h"
#include "gl_layer.h"
#include "model.h"
#include "qalloc.h"

namespace {

void SetViewDirection(BCPoint *p, const double dir[3]) {
  for (int i = 0; i < 3; ++i) p->view_dir[i] = dir[i];
}

// Point numbers 1, 2, ...; an automatic point carries the number of the
// next user point.
void RenumberLine(BCLine *line) {
  // For user, auto, auto, user the point numbers are 1, 2, 3, 4 and the user numbers 1, 2, 2, 2.
  int n = 0, user = 1;
  for (BCPoint *p = line->first; p; p = p->next) {
    p->point_num = ++n;
    p->user_point_num = user;
    if (!(p->flag & BCPOINT_AUTO)) ++user;
  }
}

// The set's current line, made when the set has none.
BCLine *InsertionLine(Model *model) {
  // Creates what is missing step by step: the set, then a current line taken from the first, then
  // a new line. The new line is the set's sole member, hence count 1 and all three pointers on it.
  if (!model->line_state) {
    model->line_state = CreateBCLineState();
    if (!model->line_state) return nullptr;
  }
  BCLineState *set = model->line_state;
  if (!set->current) set->current = set->first;
  if (!set->current) {
    BCLine *line = QenMake<BCLine>();
    line->id = 1;
    line->display = 3;
    line->state = set;
    set->first = set->last = set->current = line;
    set->count = 1;
  }
  return set->current;
}

void LinkBefore(BCLine *line, BCPoint *at, BCPoint *p) {
  p->next = at;
  // The old predecessor must be read before at->prev is overwritten below.
  p->prev = at->prev;
  if (at->prev) at->prev->next = p;
  else line->first = p;
  at->prev = p;
}

void LinkAfter(BCLine *line, BCPoint *at, BCPoint *p) {
  p->prev = at;
  p->next = at->next;
  if (at->next) at->next->prev = p;
  else line->last = p;
  at->next = p;
}

}  // namespace

// Bit 1 of flags puts the point after the current one instead of before it; bit 2 makes it
// automatic. The new point becomes current, and the return value is its neighbour on the insertion
// side, null at an end of the line.
BCPoint *BCInsertPoint(Model *model, int flags, double x, double y, double z) {
  if (!model) return nullptr;
  double view[3];
  BCGLViewDirection(view);
  BCLine *line = InsertionLine(model);
  if (!line) return nullptr;
  if (!line->current) line->current = line->first;
  BCPoint *p = QenMake<BCPoint>();
  p->pos[0] = static_cast<float>(x);
  p->pos[1] = static_cast<float>(y);
  p->pos[2] = static_cast<float>(z);
  p->flag = (flags & 2) ? BCPOINT_AUTO : 0;
  p->line = line;
  line->count++;
  const int mode = model->dialog ? model->dialog->mode : 0;
  BCPoint *at = line->current;
  if (!line->first) {
    line->first = line->last = p;
  } else if (!(flags & 1)) {
    // The mode bit 0x10 turns a user point meant to follow the first point into a new first point,
    // so the line grows at its head.
    LinkBefore(line, at, p);
  } else if (at == line->first && !(flags & 2) && (mode & 0x10)) {
    LinkBefore(line, line->first, p);
  } else {
    LinkAfter(line, at, p);
  }
  line->current = p;
  SetViewDirection(p, view);
  // The predecessor now leads to a different point, so it takes the current view direction too.
  if (p->prev) SetViewDirection(p->prev, view);
  RenumberLine(line);
  BCSetLineStates(model->line_state);
  return (flags & 1) ? p->next : p->prev;
}

// Removes one point and keeps the line consistent: pointers, count, numbering and the
// predecessor's view direction. The set is needed only to be non-null.
void BCDeleteNode(BCLineState *set, BCLine *line, BCPoint *point) {
  if (!set || !line || !point) return;
  if (point == line->current) line->current = point->next ? point->next : point->prev;
  if (point == line->first) line->first = point->next;
  if (point == line->last) line->last = point->prev;
  if (point->prev) {
    double view[3];
    BCGLViewDirection(view);
    SetViewDirection(point->prev, view);
    point->prev->next = point->next;
  }
  if (point->next) point->next->prev = point->prev;
  line->count--;
  RenumberLine(line);
  std::free(point);
}

// Removes the automatic points strictly between start and end, keeping user points. A null end
// means up to the end of the line.
void BCDeleteAutoPoints(BCLineState *set, BCLine *line, BCPoint *start, BCPoint *end) {
  if (!set || !line || !start || !start->next || start->next == end) return;
  BCPoint *p = start->next;
  while (p && p != end) {
    // Read first, because BCDeleteNode frees the point.
    BCPoint *next = p->next;
    if (p->flag & BCPOINT_AUTO) BCDeleteNode(set, line, p);
    p = next;
  }
}
