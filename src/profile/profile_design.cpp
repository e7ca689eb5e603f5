// The design records of the section profiles: creation from the profiles and
// the part, the raise of the part during the design, and whole-list changes.

#include "profile_design.h"

#include <cmath>
#include <cstdlib>

#include "PmxRecord.h"
#include "geometry3d.h"
#include "model.h"
#include "profile.h"
#include "qalloc.h"
#include "shape_search.h"

namespace {

void Copy3(const float *from, float *to) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}

// Node ids run from 1, so id 1 is nodes[0]. An id outside the table gives null.
Node *StartNode(const Model *part, const Profile *profile) {
  if (profile->start == nullptr || part->nodes == nullptr) return nullptr;
  const int id = profile->start->id;
  if (id < 1 || id > part->num_nodes) return nullptr;
  return part->nodes[id - 1];
}

// The section trace of the record, one point per trace point in order.
int CopyTrace(const Curve *trace, SectionPoint **head, SectionPoint **tail) {
  // A missing trace is no failure; the record then has an empty trace.
  if (trace == nullptr) return 0;
  for (const GeometryPoint *g = trace->first; g != nullptr; g = g->next) {
    const float p[3] = {g->x, g->y, g->z};
    // On failure the points copied so far stay in the list, and the caller must free them.
    if (projection_to_section(head, tail, p) != 0) return 1;
    if (g == trace->last) break;
  }
  list_slopes(*head, *tail);
  list_lengths(*head, *tail);
  return 0;
}

}  // namespace

int full_list_create(ProfileDesign **head, ProfileDesign **tail, const float part_point[3],
                     const float blank_point[3], int index, const Curve *trace, float r1, float r2,
                     const Profile *profile, float wall_limit) {
  (void)index;
  ProfileDesign *rec = QenMake<ProfileDesign>();
  Copy3(part_point, rec->part_point);
  Copy3(blank_point, rec->blank_point);
  SectionPoint *first = nullptr;
  SectionPoint *last = nullptr;
  if (CopyTrace(trace, &first, &last) != 0) {
    // The record is not linked yet, so freeing it and its points leaves the caller's list as it
    // was.
    free_section_points(first);
    std::free(rec);
    return 1;
  }
  // The record owns these points, and DeleteDesignRecords frees them. The cursor only points into
  // the same list.
  rec->trace = first;
  rec->cursor = first;
  rec->shape.r1 = r1;
  rec->shape.r2 = r2;
  rec->shape.wall_limit = wall_limit;
  // Without a trace there is no material ahead of the edge to count.
  if (first != nullptr) {
    const float p[3] = {first->x, first->y, first->z};
    rec->available = prod_left_right(p, rec->blank_point, profile->axis);
  }
  rec->shape.available = rec->available;
  rec->prev = *tail;
  if (*tail != nullptr)
    (*tail)->next = rec;
  else
    *head = rec;
  *tail = rec;
  return 0;
}

// Returns the number of records, one per profile in the same order, or -1. After a failure on a
// later profile the records already made stay in the list for the caller to delete.
int CreateDesignRecords(Model *part, Profile *first_profile, const DesignParameters *dp,
                        ProfileDesign **head, ProfileDesign **tail) {
  if (part == nullptr || dp == nullptr || head == nullptr || tail == nullptr) return -1;
  const float least = static_cast<float>(kShapeMinRadius);
  // Radii below kShapeMinRadius are raised to it, for every record alike.
  const float r1 = dp->radius1 < least ? least : dp->radius1;
  const float r2 = dp->radius2 < least ? least : dp->radius2;
  const float limit = static_cast<float>(dp->wall_angle_limit * kShapeDegree);
  int count = 0;
  for (Profile *p = first_profile; p != nullptr; p = p->next) {
    const Node *node = StartNode(part, p);
    if (node == nullptr) return -1;
    ++count;
    float blank[3];
    // The blank point is moved on a local copy, so the node keeps its own coordinates.
    Copy3(node->coord[1], blank);
    RecomputeBlankPoint(node->coord[0], blank, p);
    if (full_list_create(head, tail, node->coord[0], blank, count, p->trace, r1, r2, p, limit) != 0)
      return -1;
    // The new record was just appended, so it is the tail.
    ProfileDesign *rec = *tail;
    rec->edge_slope = ComputeNormalAtPart(p->direction);
    rec->shape.beta = rec->edge_slope;
    rec->shape.start_label = p->start_label;
    rec->shape.first_straight = dp->punch_line_offset;
    rec->shape.final_straight = dp->third_line_offset;
    rec->shape.bead_factor = 5.0f * dp->bead_value;
    // Both passes take the final straight, which must therefore be set before them.
    MarkUnlandableSegments(rec->trace, rec->part_point, p->axis, rec->shape.final_straight);
    KeepLandingsWhereStraightsLie(rec->trace, rec->part_point, p->axis, rec->shape.final_straight);
  }
  return count;
}

void DeleteDesignRecords(ProfileDesign **head, ProfileDesign **tail) {
  if (head == nullptr) return;
  ProfileDesign *rec = *head;
  while (rec != nullptr) {
    ProfileDesign *next = rec->next;
    free_section_points(rec->trace);
    std::free(rec);
    rec = next;
  }
  *head = nullptr;
  if (tail != nullptr) *tail = nullptr;
}

// The landing height is the part point's height less the depth, the reverse of CalcDepth: a part
// at 120 with depth 30 lands at 90.
bool ShapeLandsOnTrace(const ProfileDesign *design, const ProfileShape &shape) {
  const double z = double(design->part_point[2]) - shape.depth;
  return LandsOnTrace(design->cursor, design->part_point, shape.horizontal, z, 0.5 * kSearchWidth);
}

float ComputeNormalAtPart(const float direction[3]) {
  // Rounding can carry the component of a unit vector just past 1, where acos gives no number.
  double dz = direction[2];
  if (dz > 1.0) dz = 1.0;
  if (dz < -1.0) dz = -1.0;
  // A level direction gives 0 and a falling one a positive slope: dz of -0.5 gives 120 - 90 = 30
  // degrees, in radians.
  return static_cast<float>(std::acos(dz) - kShapeHalfPi);
}

// Moves the blank point in top view to where the line through it along the normal meets the line
// through the part point along the axis. With axis (1, 0), normal (0, 1), part (10, 5) and blank
// (40, 7) the result is (40, 5). Its z is untouched.
void RecomputeBlankPoint(const float part_point[3], float blank_point[3], const Profile *profile) {
  const float *n = profile->normal;
  const float *a = profile->axis;
  const double c1 = double(n[0]) * blank_point[1] - double(n[1]) * blank_point[0];
  const double c2 = double(a[0]) * part_point[1] - double(a[1]) * part_point[0];
  const double det = double(a[1]) * n[0] - double(n[1]) * a[0];
  // Parallel lines have no single meeting point, and the blank point stays as it is.
  if (det == 0.0) return;
  blank_point[0] = static_cast<float>((a[0] * c1 - n[0] * c2) / det);
  blank_point[1] = static_cast<float>((a[1] * c1 - n[1] * c2) / det);
}

// Walks both lists in step, so the records must stand in the order of the profiles from
// first_profile on.
void PartOffset(Model *part, Profile *first_profile, Profile *last_profile,
                ProfileDesign *first_design, float delta, float *offset) {
  (void)last_profile;
  int previous_id = 0;
  Profile *p = first_profile;
  for (ProfileDesign *rec = first_design; rec != nullptr && p != nullptr; rec = rec->next, p = p->next) {
    // Each record holds its own copy of the part point, so it is raised even where the node is
    // shared or the start is missing.
    rec->part_point[2] += delta;
    if (p->start == nullptr) continue;
    // Neighbouring profiles may share their start node: raise it once.
    const int id = p->start->id;
    if (id != previous_id && part != nullptr) {
      Node *node = StartNode(part, p);
      if (node != nullptr) node->coord[0][2] += delta;
    }
    previous_id = id;
    p->start->z += delta;
  }
  // The offset falls as the part rises: 12 with a raise of 3 becomes 9.
  if (offset != nullptr) *offset -= delta;
}

// The depth is a stored value, so a raise by PartOffset reaches it only when this runs again.
void CalcDepth(ProfileDesign *first_design, float z0) {
  for (ProfileDesign *rec = first_design; rec != nullptr; rec = rec->next)
    rec->shape.depth = rec->part_point[2] - z0;
}

// Records in state 1 keep the type they have.
void SetProfileType(ProfileDesign *first_design, int type) {
  for (ProfileDesign *rec = first_design; rec != nullptr; rec = rec->next)
    if (rec->shape.state != 1) rec->shape.type = type;
}
