#ifndef QEN_TEST_PROFILE_RINGS_H
#define QEN_TEST_PROFILE_RINGS_H
// Hand-made profiles and groups for the completion, trimming and output
// tests. A group owns its profiles until TearDown-style FreeGroup.

#include <cstdlib>
#include <vector>

#include "geometry3d.h"
#include "profile.h"
#include "qalloc.h"

namespace rings {

struct P3 {
  float x, y, z;
};

inline GeometryPoint *Pt(P3 p) {
  GeometryPoint *g = QenNew<GeometryPoint>();
  g->x = p.x;
  g->y = p.y;
  g->z = p.z;
  return g;
}

inline Line_Arc *Line(P3 a, P3 b) {
  Line_Arc *s = QenNew<Line_Arc>();
  s->start = Pt(a);
  s->end = Pt(b);
  return s;
}

inline Line_Arc *Arc(P3 a, P3 b, P3 c, float radius) {
  Line_Arc *s = Line(a, b);
  s->centre = Pt(c);
  s->radius = radius;
  return s;
}

inline void Append(Profile *p, Line_Arc *s) {
  InsertLine_ArcInList(p->last_seg, s, &p->first_seg, &p->last_seg);
  ++p->segment_count;
}

// A valid profile in the plane x-z of the section frame (axis along x).
inline Profile *NewProfile(int label, P3 start, P3 end) {
  Profile *p = QenNew<Profile>();
  p->start_label = label;
  p->start = Pt(start);
  p->end = Pt(end);
  p->axis[0] = 1.0f;
  p->vertical[2] = 1.0f;
  p->normal[1] = -1.0f;
  p->direction[0] = 1.0f;
  p->status = 2;
  p->size = 1.0f;
  return p;
}

// A valid profile of one straight segment: its chord in top view.
inline Profile *Chord(int label, float x0, float y0, float x1, float y1, float size = 1.0f, int arcs = 0) {
  Profile *p = NewProfile(label, {x0, y0, 0.0f}, {x1, y1, 0.0f});
  Append(p, Line({x0, y0, 0.0f}, {x1, y1, 0.0f}));
  p->size = size;
  p->arc_count = arcs;
  return p;
}

struct Group {
  GroupOfProfiles g{};
  Group() = default;
  Group(const Group &) = delete;
  Group &operator=(const Group &) = delete;
  ~Group() { DeleteGroupOfProfiles(&g); }
  void Add(Profile *p) { InsertProfileInList(g.last, p, &g.first, &g.last); }
  std::vector<int> Labels() const {
    std::vector<int> out;
    for (const Profile *p = g.first; p; p = p->next) out.push_back(p->start_label);
    return out;
  }
};

}  // namespace rings

#endif
