// Outline lists: the head segment is the list and keeps its record.
#include <cstdlib>

#include "outline.h"
#include "outline_internal.h"

// The segment after s, or null at the tail; a circular list ends at the head.
static Outline *NextInList(const Outline *list, const Outline *s) {
  return s->next == list ? nullptr : s->next;
}

Outline *GetOutlineListTail(Outline *list) {
  if (!list) return nullptr;
  Outline *s = list;
  while (Outline *n = NextInList(list, s)) s = n;
  return s;
}

int CountSegments(const Outline *list) {
  int n = 0;
  for (const Outline *s = list; s; s = NextInList(list, s)) ++n;
  return n;
}

// Links the segment after the tail.
static void LinkAfter(Outline *tail, Outline *segment) {
  tail->next = segment;
  segment->prev = tail;
  segment->next = nullptr;
}

int AppendOutLine(Outline *list, Outline *segment) {
  if (!list || !segment) return 1;
  if (!list->points) {
    list->radius = segment->radius;
    list->kind = segment->kind;
    list->marker = segment->marker;
    list->state = segment->state;
    list->points = segment->points;
    segment->points = nullptr;
    list->prev = nullptr;
    return 0;
  }
  if (segment == list) return 1;
  LinkAfter(GetOutlineListTail(list), segment);
  return 0;
}

// Frees every segment after s up to the tail; s becomes the tail.
static void FreeSegmentsAfter(Outline *list, Outline *s) {
  Outline *c = s->next;
  while (c && c != list) {
    Outline *next = c->next;
    DeleteAnOutline(c);
    c = next;
  }
  s->next = nullptr;
}

int DeleteOutLineListToEmpty(Outline *list) {
  if (!list) return 0;
  FreeSegmentsAfter(list, list);
  DeleteListPoints(list->points);
  list->points = nullptr;
  list->next = list->prev = nullptr;
  list->kind = 1;
  list->radius = 0.0f;
  list->marker = list->state = 0;
  return 0;
}

int DeleteOutLineList(Outline *list) {
  if (!list) return 0;
  FreeSegmentsAfter(list, list);
  DeleteAnOutline(list);
  return 0;
}

// A new segment holding a copy of the source, linked after the tail; null
// when memory runs out.
static Outline *AppendCopyOf(const Outline *source, Outline *tail) {
  Outline *s = CreateOutline();
  if (!s) return nullptr;
  LinkAfter(tail, s);
  if (CopyAnOutline(source, s, 0) != 0 && source->points) return nullptr;
  return s;
}

int CopyOutLineList(const Outline *source, Outline *target) {
  if (!source || !target) return 1;
  if (source == target) return 0;
  DeleteOutLineListToEmpty(target);
  if (CopyAnOutline(source, target, 0) != 0 && source->points) return 1;
  Outline *tail = target;
  for (const Outline *s = NextInList(source, source); s; s = NextInList(source, s)) {
    tail = AppendCopyOf(s, tail);
    if (!tail) return 1;
  }
  return 0;
}

int CopyPartialOutLineList(Outline *list, Outline *first, Outline *last, Outline *target) {
  if (!list || !first || !last || !target) return 1;
  Outline *t = target, *prev_t = nullptr;
  for (Outline *s = first; s; s = s->next == first ? nullptr : s->next) {  // a circle without last ends
    if (!t) {
      t = AppendCopyOf(s, prev_t);
      if (!t) return 1;
    } else {
      CopyAnOutline(s, t, 0);
    }
    if (s == last) break;
    prev_t = t;
    t = NextInList(target, t);
  }
  target->prev = nullptr;
  if (!last->points) return 1;
  for (Outline *c = target; c; c = NextInList(target, c)) {
    if (c->points && c->points->node == last->points->node) {
      FreeSegmentsAfter(target, c);
      break;
    }
  }
  return 1;
}

int DeleteAnOutlineFromList(Outline *list, Outline *segment) {
  if (!list) return 1;
  if (!segment) return 0;
  Outline *s = list;
  while (s && s != segment) s = NextInList(list, s);
  if (!s) return 1;
  if (segment == list) {
    Outline *second = NextInList(list, list);
    if (!second) return DeleteOutLineListToEmpty(list);  // the owner keeps a valid head
    CopyAnOutline(second, list, 0);
    list->next = second->next;
    if (second->next) second->next->prev = list;
    list->prev = nullptr;
    DeleteAnOutline(second);
    return 0;
  }
  segment->prev->next = segment->next;
  if (segment->next) segment->next->prev = segment->prev;
  if (list->prev == segment) list->prev = segment->prev;  // no link to a freed tail
  DeleteAnOutline(segment);
  return 0;
}

int DeleteAnOutlineFromCircleList(Outline *list, Outline *segment) {
  if (!list) return 1;
  GetOutlineListTail(list)->next = nullptr;
  int rc = DeleteAnOutlineFromList(list, segment);
  if (rc == 0) GetOutlineListTail(list)->next = list;
  return rc;
}
