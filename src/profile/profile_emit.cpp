// Emission of a solved section shape as the profile's chain of straights and
// arcs in model coordinates.

#include <new>
#include <cmath>
#include <cstdlib>

#include "geometry3d.h"
#include "pmx_geometry.h"
#include "profile.h"
#include "profile_design.h"
#include "qalloc.h"
#include "shape_arc.h"

namespace {

const float kArcRadius = 9.999999747378752e-06f;

GeometryPoint *NewPoint(const float xyz[3]) {
  GeometryPoint *g = QenMake<GeometryPoint>();
  g->x = xyz[0];
  g->y = xyz[1];
  g->z = xyz[2];
  return g;
}

GeometryPoint *NewConverted(const float local[3], const float *e1, const float *e2, const float *e3,
                            const float *origin) {
  float out[3];
  GetReturnPointCoord(local, out, e1, e2, e3, origin);
  return NewPoint(out);
}

// Walks a shape in the section: u away from the part edge, v upwards, both
// from the profile's start point. Each segment starts where the last ended.
struct Walk {
  Profile *profile;
  float origin[3];
  float u, v;
  int status;
};

void Emit(Walk *w, double eu, double ev, const double *centre, float radius) {
  if (w->status != 0) return;
  const float start[3] = {w->u, 0.0f, w->v};
  const float end[3] = {static_cast<float>(eu), 0.0f, static_cast<float>(ev)};
  float c[3] = {0.0f, 0.0f, 0.0f};
  if (centre != nullptr) {
    c[0] = static_cast<float>(centre[0]);
    c[2] = static_cast<float>(centre[1]);
  }
  Profile *p = w->profile;
  w->status = RecordLineArc(p, start, end, centre ? c : nullptr, radius, p->axis, p->normal,
                            p->vertical, w->origin, 1);
  w->u = end[0];
  w->v = end[2];
}

void Straight(Walk *w, double du, double dv) { Emit(w, w->u + du, w->v + dv, nullptr, 0.0f); }

void Along(Walk *w, double length, SectionDir d) { Straight(w, length * d.u, length * d.v); }

void Arc(Walk *w, const SectionArc &a, float radius) {
  const double centre[2] = {w->u + a.cu, w->v + a.cv};
  Emit(w, w->u + a.du, w->v + a.dv, centre, radius);
}

// The last arc of every shape ends on the landing point, its centre on the
// side the last block turns to.
void LandingArc(Walk *w, const ProfileShape *s, const SolvedBlock &last) {
  const double lu = s->horizontal, lv = -double(s->depth);
  const SectionArc a = SecondArc(last);
  const double centre[2] = {lu + a.eu, lv + a.ev};
  Emit(w, lu, lv, centre, s->r2);
}

// A falling block down to the end of its wall.
void FirstArcAndWall(Walk *w, const ProfileShape *s, const SolvedBlock &b) {
  Arc(w, FirstArc(b), s->r1);
  Along(w, b.wall, DownWall(b.w));
}

void ShelfLower(Walk *w, ProfileShape *s, const SolvedBlock &up) {
  Arc(w, SecondArc(up), s->r2);
  Along(w, s->shelf_length, AlongSlope(s->shelf_slope));
  const SolvedBlock low = SolveBlock(s, kShelfLowerBlock);
  FirstArcAndWall(w, s, low);
  L3_1(s);
  LandingArc(w, s, low);
}

void BumpLower(Walk *w, ProfileShape *s, const SolvedBlock &up) {
  const double sh = s->shelf_slope;
  Arc(w, SecondArc(up), s->r2);
  Along(w, s->shelf2_length, AlongSlope(sh));
  const SolvedBlock bump = SolveBlock(s, kBumpBlock);
  Arc(w, BumpRise(bump, sh), s->r2);
  Along(w, bump.wall, BumpWall(bump, sh));
  Arc(w, BumpTop(bump, sh), s->r1);
  Along(w, s->shelf_length, AlongSlope(sh));
  const SolvedBlock low = SolveBlock(s, kBumpLowerBlock);
  FirstArcAndWall(w, s, low);
  LandingArc(w, s, low);
}

}  // namespace

int RecordLineArc(Profile *profile, const float start[3], const float end[3], const float centre[3],
                  float radius, const float e1[3], const float e2[3], const float e3[3],
                  const float origin[3], int convert_start) {
  // A chain short of a segment is no design: memory ends the stage.
  Line_Arc *seg = QenMake<Line_Arc>();
  if (seg == nullptr) throw std::bad_alloc();
  seg->start = convert_start ? NewConverted(start, e1, e2, e3, origin) : NewPoint(start);
  seg->end = NewConverted(end, e1, e2, e3, origin);
  const bool arc = radius > kArcRadius && centre != nullptr;
  if (arc) seg->centre = NewConverted(centre, e1, e2, e3, origin);
  if (seg->start == nullptr || seg->end == nullptr || (arc && seg->centre == nullptr)) {
    ClearALine_Arc(seg);
    std::free(seg);
    throw std::bad_alloc();
  }
  seg->radius = radius;
  if (arc) ++profile->arc_count;
  ++profile->segment_count;
  InsertLine_ArcInList(profile->last_seg, seg, &profile->first_seg, &profile->last_seg);
  return 0;
}

int OutputLineArcData_1(Profile *profile, ProfileShape *shape, const ProfileDesign *design) {
  (void)design;
  if (profile == nullptr || shape == nullptr || profile->start == nullptr) return 1;
  Walk w = {profile, {profile->start->x, profile->start->y, profile->start->z}, 0.0f, 0.0f, 0};
  Along(&w, shape->first_straight, AlongSlope(shape->beta));
  const bool two_blocks = shape->type == 4 || shape->type == 6;
  const SolvedBlock up = SolveBlock(shape, two_blocks ? kUpperBlock : kOneBlock);
  FirstArcAndWall(&w, shape, up);
  if (shape->type == 4)
    ShelfLower(&w, shape, up);
  else if (shape->type == 6)
    BumpLower(&w, shape, up);
  else
    LandingArc(&w, shape, up);
  Along(&w, shape->final_straight, AlongSlope(shape->gamma));
  profile->size = L1_1(shape) + shape->drawbead;
  return w.status;
}

int RegisterProfile(ProfileDesign *first_design, Profile *first_profile) {
  int status = 0;
  Profile *p = first_profile;
  for (ProfileDesign *rec = first_design; rec != nullptr && p != nullptr; rec = rec->next, p = p->next) {
    if (rec->shape.state != 1) continue;
    ProfileShape copy = rec->shape;
    copy.horizontal = L2_1(&copy) - copy.available - copy.drawbead;
    // The design without binder clears this for its bump, which takes the
    // excess shelf whatever the balance.
    p->balanced = 1;
    p->feed = copy.available + copy.drawbead;
    if (OutputLineArcData_1(p, &copy, rec) != 0) status = 1;
  }
  return status;
}
