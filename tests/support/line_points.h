#ifndef QEN_TEST_LINE_POINTS_H
#define QEN_TEST_LINE_POINTS_H
// Building a line point by point for the line, trace and section tests.

#include "bc.h"
#include "outline.h"

// A new point (flag 1, viewed from +z) at (x, y, z), linked after the line's
// last point.
inline BCPoint *AddLinePoint(BCLine *line, float x, float y, float z) {
  BCPoint *p = CreateBCPoint();
  p->pos[0] = x;
  p->pos[1] = y;
  p->pos[2] = z;
  p->view_dir[2] = 1.0;
  p->line = line;
  p->prev = line->last;
  if (line->last) line->last->next = p;
  else line->first = p;
  line->last = p;
  line->count++;
  return p;
}

#endif
