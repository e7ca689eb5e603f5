#ifndef QEN_TEST_PROFILE_RINGS_H
#define QEN_TEST_PROFILE_RINGS_H
// Hand-made profiles and groups for the completion, trimming and output
// tests. A group owns its profiles until TearDown-style FreeGroup.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs each test in a fresh directory, for the writers' fixed file names;
// files the test names in Leave are removed with it.
class WorkDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qen_profile_out_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_), 0);
    for (const std::string &f : leave_) std::remove((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
  }
  void Leave(const std::string &file) { leave_.push_back(file); }
  std::string dir_;
  char old_[4096];
  std::vector<std::string> leave_{"testlin.lin"};
};

}  // namespace rings

#endif
