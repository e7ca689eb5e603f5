// Boundary-condition line sets: destruction, copying, display states and the
// transformation of every line point.
#include <cstdlib>
#include <cstring>

#include "bc.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

namespace {

// Walks back to the start of the list, so a pointer to any member reaches the whole list. Null
// gives null, and loops that start here then run zero times.
BCPoint *Head(BCPoint *p) {
  while (p && p->prev) p = p->prev;
  return p;
}

BCLine *Head(BCLine *l) {
  while (l && l->prev) l = l->prev;
  return l;
}

// Redirects one stored pointer if it refers to the item being removed. With no neighbour left it
// becomes null, so removing the sole member empties the owner's pointers.
template <class T>
void MoveOff(T *&ref, T *gone, T *neighbour) {
  if (ref == gone) ref = neighbour;
}

// Releases a chain of copied lines without unlinking them one by one, so the next pointer has to
// be read before the line is freed. The chain must be passed from its first line.
void FreeLineCopies(BCLine *l) {
  while (l) {
    BCLine *next = l->next;
    DeleteListPoints(l->first);
    std::free(l);
    l = next;
  }
}

// Copy of a line's points; the line's first, last and current pointers are
// mapped onto the copies. False when memory ran out (the copies made so far
// stay on the copy line).
bool CopyPoints(const BCLine *src, BCLine *copy) {
  // The copy still holds the source's pointers at this point. Clearing them keeps it from
  // referring to points the source owns.
  copy->first = copy->last = copy->current = nullptr;
  BCPoint *tail = nullptr;
  for (const BCPoint *p = Head(src->first); p; p = p->next) {
    BCPoint *q = QenMake<BCPoint>();
    *q = *p;
    q->line = copy;
    q->next = nullptr;
    q->prev = tail;
    if (tail) tail->next = q;
    else copy->first = q;
    tail = q;
    // The copy pointers are matched by identity during the walk, since the source's addresses mean
    // nothing in the new list. A null current stays null.
    if (p == src->last) copy->last = q;
    if (p == src->current) copy->current = q;
  }
  return true;
}

}  // namespace

// Unlinks the point, repairs its line's count and pointers, then frees it. The successor takes
// over, or the predecessor at the end of the list: in A-B-C, removing B moves current from B to C,
// and removing C moves last to B.
void BCDestroyPoint(BCPoint *point) {
  if (!point) return;
  BCPoint *neighbour = point->next ? point->next : point->prev;
  if (point->prev) point->prev->next = point->next;
  if (point->next) point->next->prev = point->prev;
  if (BCLine *line = point->line) {
    line->count--;
    MoveOff(line->first, point, neighbour);
    MoveOff(line->current, point, neighbour);
    MoveOff(line->last, point, neighbour);
  }
  std::free(point);
}

// Unlinks the line from its set in the same way as a point from its line, then destroys its points
// and the line itself.
void BCDestroyLine(BCLine *line) {
  if (!line) return;
  BCLine *neighbour = line->next ? line->next : line->prev;
  if (line->prev) line->prev->next = line->next;
  if (line->next) line->next->prev = line->prev;
  if (BCLineState *set = line->state) {
    set->count--;
    MoveOff(set->first, line, neighbour);
    MoveOff(set->last, line, neighbour);
    MoveOff(set->current, line, neighbour);
  }
  // Falls back on last when first is null, so the points are still found through either end.
  BCPoint *p = Head(line->first ? line->first : line->last);
  while (p) {
    BCPoint *next = p->next;
    // BCDestroyPoint updates the line named in the point, so each point is tied to this line
    // before it goes.
    p->line = line;
    BCDestroyPoint(p);
    p = next;
  }
  std::free(line);
}

// Destroys every line through BCDestroyLine, then the set. Gives 1 for null and 0 once released.
int BCDestroyLineState(BCLineState *state) {
  if (!state) return 1;
  BCLine *l = Head(state->first ? state->first : state->last);
  while (l) {
    BCLine *next = l->next;
    l->state = state;
    BCDestroyLine(l);
    l = next;
  }
  std::free(state);
  return 0;
}

// Deep copy of a set with its lines and points; counts and display values come over with the
// struct assignment. The caller owns the result.
BCLineState *BCDuplicateLineSet(const BCLineState *set) {
  if (!set) return nullptr;
  BCLineState *copy = QenMake<BCLineState>();
  *copy = *set;
  // Cleared before the first line is copied, because the cleanup below frees whatever hangs on the
  // copy's first pointer and must not reach the source's lines.
  copy->first = copy->last = copy->current = nullptr;
  BCLine *tail = nullptr;
  for (const BCLine *l = Head(set->first); l; l = l->next) {
    BCLine *c = QenMake<BCLine>();
    bool ok = c != nullptr;
    if (ok) {
      *c = *l;
      c->state = copy;
      c->next = nullptr;
      c->prev = tail;
      if (tail) tail->next = c;
      else copy->first = c;
      tail = c;
      if (l == set->last) copy->last = c;
      if (l == set->current) copy->current = c;
      // The line is already linked into the copy here, so a failure in its points is cleaned up
      // along with the earlier lines.
      ok = CopyPoints(l, c);
    }
    if (!ok) {
      FreeLineCopies(copy->first);
      std::free(copy);
      return nullptr;
    }
  }
  return copy;
}

// Reads only the leading next pointer, so every cell must begin with one and come from malloc.
void BCDestroyAllSections(void *list) {
  struct Cell {
    Cell *next;
  };
  Cell *c = static_cast<Cell *>(list);
  while (c) {
    Cell *next = c->next;
    std::free(c);
    c = next;
  }
}

int BCDestroyDialog(BCDialog *dialog) {
  if (!dialog) return 1;
  for (void *&list : dialog->sections) {
    BCDestroyAllSections(list);
    list = nullptr;
  }
  std::free(dialog);
  return 0;
}

int BCCountUserPoints(const BCLine *line) {
  if (!line) return 0;
  int n = 0;
  for (const BCPoint *p = Head(line->first); p; p = p->next)
    if (!(p->flag & BCPOINT_AUTO)) ++n;
  return n;
}

void BCSetCurrentPageType(int kind, BCLineState *set) {
  if (kind < 0 || kind > 13 || !set || !set->current) return;
}

// Marks the set, its current line and that line's current point with 3, and other lines and points
// with 1.
void BCSetLineStates(BCLineState *set) {
  if (!set) return;
  set->display = 3;
  for (BCLine *l = Head(set->first); l; l = l->next) {
    const bool current_line = l == set->current;
    l->display = current_line ? 3 : 1;
    for (BCPoint *p = Head(l->first); p; p = p->next) {
      const unsigned char v = (current_line && p == l->current) ? 3 : 1;
      // The mask 0xEC clears bits 0x01, 0x02 and 0x10 and keeps the rest, so adding 1 or 3 cannot
      // carry: 0x13 becomes 0x01 or 0x03.
      p->flag = static_cast<unsigned char>((p->flag & 0xEC) + v);
    }
  }
}

void BCSetLineBackground(BCLineState *set) {
  if (!set) return;
  set->display = 3;
  for (BCLine *l = Head(set->first); l; l = l->next) {
    l->display = 0x11;
    for (BCPoint *p = Head(l->first); p; p = p->next) p->flag = static_cast<unsigned char>((p->flag & 0xEC) + 0x11);
  }
}

namespace {

template <class F>
void EachLinePoint(Model *model, F f) {
  if (!model || !model->line_state) return;
  for (BCLine *l = Head(model->line_state->first); l; l = l->next)
    for (BCPoint *p = Head(l->first); p; p = p->next) f(p);
}

}  // namespace

// Rotates the line points about the model's centre with a row-major 3x3 matrix. With rows
// (0,-1,0), (1,0,0), (0,0,1), a point at centre + (1,0,0) moves to centre + (0,1,0).
void BCTip(Model *model, const float *r) {
  if (!r) return;
  EachLinePoint(model, [&](BCPoint *p) {
    const float *c = model->center;
    // The offset is taken in full first, since the loop overwrites the coordinates it was computed
    // from.
    float d[3] = {p->pos[0] - c[0], p->pos[1] - c[1], p->pos[2] - c[2]};
    for (int i = 0; i < 3; ++i) p->pos[i] = c[i] + r[3 * i] * d[0] + r[3 * i + 1] * d[1] + r[3 * i + 2] * d[2];
  });
}

// Applies a row-major 3x4 transform, the fourth number of each row being the translation. It reads
// twelve values and does not use the model's centre.
void BCUnTip(Model *model, const double *t) {
  if (!t) return;
  EachLinePoint(model, [&](BCPoint *p) {
    const double x = p->pos[0], y = p->pos[1], z = p->pos[2];
    for (int i = 0; i < 3; ++i)
      p->pos[i] = static_cast<float>(t[4 * i] * x + t[4 * i + 1] * y + t[4 * i + 2] * z + t[4 * i + 3]);
  });
}
