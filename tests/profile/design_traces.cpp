/*
 * Turns a hand-written section into a profile with a binder trace, and pairs it with a design
 * record. AddHandSection drives the path: it makes the profile, links it into the design's list,
 * places the blank point in the section frame and creates the record from these. Allocation
 * failures come back as null or false.
 */
#include "design_traces.h"

#include <cmath>
#include <cstdlib>

#include "geometry3d.h"
#include "qalloc.h"

HandDesign::~HandDesign() {
  // Records were created from the profiles and their traces, so they go first, while those still
  // exist.
  DeleteDesignRecords(&head, &tail);
  DeleteListOfProfiles(&first, &last);
}

void SectionToModel(const Profile *profile, float u, float v, float out[3]) {
  const GeometryPoint *s = profile->start;
  out[0] = s->x + u * profile->axis[0] + v * profile->vertical[0];
  out[1] = s->y + u * profile->axis[1] + v * profile->vertical[1];
  out[2] = s->z + u * profile->axis[2] + v * profile->vertical[2];
}

static GeometryPoint *NewPoint(float x, float y, float z) {
  GeometryPoint *g = QenNew<GeometryPoint>();
  if (g != nullptr) {
    g->x = x;
    g->y = y;
    g->z = z;
  }
  return g;
}

Profile *MakeHandProfile(const HandSection &section) {
  Profile *p = QenNew<Profile>();
  if (p == nullptr) return nullptr;
  const float c = std::cos(section.heading), s = std::sin(section.heading);
  p->start = NewPoint(section.start[0], section.start[1], section.start[2]);
  p->trace = QenNew<Curve>();
  if (p->start == nullptr || p->trace == nullptr) {
    // A lone profile is both head and tail of its list, so the list deleter can take it
    // half-built.
    Profile *first = p, *last = p;
    DeleteListOfProfiles(&first, &last);
    return nullptr;
  }
  p->start->id = section.node_id;
  const float axis[3] = {c, s, 0.0f};
  // This is axis x vertical: heading 0 gives axis (1, 0, 0) and normal (0, -1, 0).
  const float normal[3] = {s, -c, 0.0f};
  for (int i = 0; i < 3; ++i) {
    p->direction[i] = axis[i];
    p->axis[i] = axis[i];
    p->normal[i] = normal[i];
  }
  p->vertical[2] = 1.0f;
  for (const TraceUZ &t : section.trace)
    if (!AppendTracePoint(p, t.u, t.z)) break;
  return p;
}

bool AppendTracePoint(Profile *profile, float u, float z) {
  const GeometryPoint *s = profile->start;
  // Only u is relative to the start: from (0, 0, 5) at heading 0, u = 2 and z = -3 give (2, 0,
  // -3).
  GeometryPoint *g = NewPoint(s->x + u * profile->axis[0], s->y + u * profile->axis[1], z);
  if (g == nullptr) return false;
  DefineDoubleListCurvePoints(profile->trace, g, &profile->trace->num_points);
  return true;
}

ProfileDesign *AddHandSection(HandDesign *design, const HandSection &section) {
  Profile *p = MakeHandProfile(section);
  if (p == nullptr) return nullptr;
  // Linked before the record is created, so the design's destructor frees the profile even if that
  // step fails.
  InsertProfileInList(design->last, p, &design->first, &design->last);
  float blank[3];
  SectionToModel(p, section.blank_u, 0.0f, blank);
  if (full_list_create(&design->head, &design->tail, section.start, blank, 0, p->trace, section.r1,
                       section.r2, p, section.wall_limit) != 0)
    return nullptr;
  // The new record is taken from the tail, where full_list_create appends it.
  ProfileDesign *rec = design->tail;
  rec->edge_slope = ComputeNormalAtPart(p->direction);
  rec->shape.beta = rec->edge_slope;
  return rec;
}
