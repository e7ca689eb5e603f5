// Emission of a solved section shape as the profile's chain of straights and
// arcs in model coordinates.

#include <cmath>
#include <cstdlib>

#include "geometry3d.h"
#include "pmx_geometry.h"
#include "profile.h"
#include "profile_design.h"
#include "qalloc.h"

namespace {

const float kArcRadius = 9.999999747378752e-06f;

GeometryPoint *NewPoint(const float xyz[3]) {
  GeometryPoint *g = QenNew<GeometryPoint>();
  if (g == nullptr) return nullptr;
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

// An arc to P + d with its centre at P + c.
void Arc(Walk *w, double du, double dv, double cu, double cv, float radius) {
  const double centre[2] = {w->u + cu, w->v + cv};
  Emit(w, w->u + du, w->v + dv, centre, radius);
}

// The last arc of every shape ends on the landing point.
void LandingArc(Walk *w, const ProfileShape *s) {
  const double lu = s->horizontal, lv = -double(s->depth), g = s->gamma;
  const double centre[2] = {lu + s->r2 * std::sin(g), lv + s->r2 * std::cos(g)};
  Emit(w, lu, lv, centre, s->r2);
}

// A forward (downward-turning) arc from slope b into the wall at angle w.
void ForwardArc(Walk *walk, double r, double b, double w) {
  Arc(walk, r * (std::cos(w) - std::sin(b)), -r * (std::cos(b) - std::sin(w)), -r * std::sin(b),
      -r * std::cos(b), static_cast<float>(r));
}

// An upward-turning arc from the wall at angle w onto slope b.
void RisingOut(Walk *walk, double r, double w, double b) {
  Arc(walk, r * (std::cos(w) - std::sin(b)), -r * (std::cos(b) - std::sin(w)), r * std::cos(w),
      r * std::sin(w), static_cast<float>(r));
}

void Wall(Walk *w, double length, double angle) {
  Straight(w, length * std::sin(angle), -length * std::cos(angle));
}

void UpperBlock(Walk *w, ProfileShape *s) {
  const double beta = s->beta;
  const bool forward = kShapeHalfPi - beta - (double(s->alpha) + s->phi) > 0.0;
  const bool two_blocks = s->type == 4 || s->type == 6;
  const double length = two_blocks ? line1_1(s) : line1_0(s);
  const double wall = double(s->alpha) + s->phi;
  const double r = s->r1;
  if (forward)
    ForwardArc(w, r, beta, wall);
  else
    Arc(w, r * (std::sin(beta) - std::cos(wall)), -r * (std::sin(wall) - std::cos(beta)),
        r * std::sin(beta), r * std::cos(beta), s->r1);
  Wall(w, length, wall);
}

void ShelfLower(Walk *w, ProfileShape *s) {
  const double sh = s->shelf_slope, bs = double(s->bump_angle) + s->shelf_slope;
  RisingOut(w, s->r2, double(s->alpha) + s->phi, bs);
  Straight(w, s->shelf_length * std::cos(sh), -s->shelf_length * std::sin(sh));
  const double length = line1_2(s);
  const double wall = double(s->alpha) + s->phi;
  ForwardArc(w, s->r1, bs, wall);
  Wall(w, length, wall);
  L3_1(s);
  LandingArc(w, s);
}

// The chord of an arc of radius r through angle t starting at slope a.
double ChordU(double r, double t, double a) { return 2.0 * r * std::sin(t / 2.0) * std::cos(t / 2.0 + a); }
double ChordV(double r, double t, double a) { return 2.0 * r * std::sin(t / 2.0) * std::sin(t / 2.0 + a); }

void BumpLower(Walk *w, ProfileShape *s) {
  const double sh = s->shelf_slope;
  const double r1 = s->r1, r2 = s->r2;
  RisingOut(w, r2, double(s->alpha) + s->phi, sh);
  Straight(w, s->shelf2_length * std::cos(sh), -s->shelf2_length * std::sin(sh));
  double length = line1_3(s);
  double wall = double(s->alpha) + s->phi;
  double t2 = s->theta2, t1 = s->theta1;
  Arc(w, ChordU(r2, t2, -sh), ChordV(r2, t2, -sh), r2 * std::sin(sh), r2 * std::cos(sh), s->r2);
  Straight(w, length * std::sin(wall), length * std::cos(wall));
  const double eu = ChordU(r1, t1, -sh), ev = ChordV(r1, t1, -sh);
  Arc(w, eu, ev, eu - r1 * std::sin(sh), ev - r1 * std::cos(sh), s->r1);
  Straight(w, s->shelf_length * std::cos(sh), -s->shelf_length * std::sin(sh));
  length = line1_4(s);
  wall = double(s->alpha) + s->phi;
  t1 = s->theta1;
  Arc(w, ChordU(r1, t1, sh), -ChordV(r1, t1, sh), -r1 * std::sin(sh), -r1 * std::cos(sh), s->r1);
  Wall(w, length, wall);
  LandingArc(w, s);
}

}  // namespace

int RecordLineArc(Profile *profile, const float start[3], const float end[3], const float centre[3],
                  float radius, const float e1[3], const float e2[3], const float e3[3],
                  const float origin[3], int convert_start) {
  Line_Arc *seg = QenNew<Line_Arc>();
  if (seg == nullptr) return 1;
  seg->start = convert_start ? NewConverted(start, e1, e2, e3, origin) : NewPoint(start);
  seg->end = NewConverted(end, e1, e2, e3, origin);
  const bool arc = radius > kArcRadius && centre != nullptr;
  if (arc) seg->centre = NewConverted(centre, e1, e2, e3, origin);
  if (seg->start == nullptr || seg->end == nullptr || (arc && seg->centre == nullptr)) {
    ClearALine_Arc(seg);
    std::free(seg);
    return 1;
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
  const double beta = shape->beta;
  Straight(&w, shape->first_straight * std::cos(beta), -shape->first_straight * std::sin(beta));
  UpperBlock(&w, shape);
  if (shape->type == 4)
    ShelfLower(&w, shape);
  else if (shape->type == 6)
    BumpLower(&w, shape);
  else
    LandingArc(&w, shape);
  const double g = shape->gamma;
  Straight(&w, shape->final_straight * std::cos(g), -shape->final_straight * std::sin(g));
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
    if (OutputLineArcData_1(p, &copy, rec) != 0) status = 1;
  }
  return status;
}
