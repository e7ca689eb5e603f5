// The part's boundary curve with outward normals, and one section plane per
// boundary node with its end point and binder trace.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "PmxRecord.h"
#include "boundary_curve.h"
#include "connectivity.h"
#include "dieface_lines.h"
#include "geometry3d.h"
#include "model.h"
#include "profile.h"
#include "qalloc.h"
#include "section_internal.h"
#include "trace.h"

namespace {

// The boundary's points get the horizontal normal towards the last curve
// of the auxiliary list; false when no point reaches it.
bool OutwardNormals(Model *part, Curve *boundary, Curve *target, int symmetry, Curve *start_end,
                    Curve *end_end) {
  const PmxRecord *rc = part->pmx;
  NormalBuffer buffer;
  ResizeNormals(&buffer, boundary->num_points);
  DefineSubRegionsOfMeshEdge(part, boundary, &buffer, symmetry, start_end, end_end);
  int count = 0;
  RefineCorners(boundary, &buffer, symmetry, rc->symm_start, rc->symm_end, &count);
  RedefineNormalsInNorm_storage(boundary, &buffer);
  Curve *rays = nullptr, *rays_last = nullptr;
  ProjectParametrizePol_head(boundary, target, &buffer, &rays, &rays_last, symmetry);
  if (rays == nullptr) return false;
  NormalCorrection(&rays, &rays_last, &buffer, symmetry);
  DeleteListOfCurves(&rays, &rays_last);
  RedefineNormalsInPara_pos(boundary, &buffer);
  return true;
}

float HeightRange(const Curve *c) {
  if (c->first == nullptr) return 1.0f;
  float lo = c->first->z, hi = c->first->z;
  for (const GeometryPoint *p = c->first; p != nullptr; p = p->next) {
    lo = std::fmin(lo, p->z);
    hi = std::fmax(hi, p->z);
  }
  const float h = std::fabs(hi - lo);
  return h < 0.001f ? 1.0f : h;
}

// The profile of boundary point p, or null when memory runs out.
Profile *MakeProfile(Model *part, Model *binder, TraceIndex *index, const Curve *boundary, const Curve *outline,
                     float height, const GeometryPoint *p) {
  Profile *profile = QenMake<Profile>();
  profile->start = CopyGeometryPoint(p);
  Node *node = part->nodes[p->id - 1];
  node->profile_mark = 2;
  profile->start_label = node->label;
  int rc = profile->start == nullptr ? 1 : 0;
  if (rc == 0) {
    SetSectionFrame(part, boundary, p, profile);
    rc = binder != nullptr ? TraceOverBinder(binder, index, outline, p, profile)
                           : FindProjectedEndPoints(profile, height);
  }
  if (rc != 0) {
    Profile *one = profile;
    DeleteProfileInList(profile, &profile, &one);
    return nullptr;
  }
  return profile;
}

}  // namespace

int MeshForCapmx2(Model *part, Curve **boundary_out, Curve **aux_first_out, Curve **aux_last_out) {
  *boundary_out = *aux_first_out = *aux_last_out = nullptr;
  if (part == nullptr || ComputeMeshLines(part) != 0 || part->pmx == nullptr) return 6;
  part->pmx->num_nodes = part->num_nodes;
  part->pmx->num_elems = part->num_elems;
  Curve *first = nullptr, *last = nullptr, *start_end = nullptr, *end_end = nullptr;
  int symmetry = 0;
  const int rc = GetCurvesFromPmxRcStruct(part, &first, &last, &symmetry, &start_end, &end_end);
  if (rc != 0 || first == nullptr || first->next == nullptr) {
    DeleteListOfCurves(&first, &last);
    DestroyCurves(start_end);
    return rc != 0 ? rc : 3;
  }
  Curve *boundary = first;
  first = boundary->next;
  first->prev = nullptr;
  boundary->next = nullptr;
  if (!symmetry && boundary->first != boundary->last && boundary->last->id == boundary->first->id) {
    DeletePointInList(boundary->last, &boundary->first, &boundary->last);
    boundary->num_points--;
  }
  const bool ok = OutwardNormals(part, boundary, last, symmetry, start_end, end_end);
  DestroyCurves(start_end);
  if (!ok) {
    DeleteACurve(&boundary);
    DeleteListOfCurves(&first, &last);
    return 5;
  }
  *boundary_out = boundary;
  *aux_first_out = first;
  *aux_last_out = last;
  return 0;
}

int DefineProfilePlanes(Model *part, Model *binder, Profile **first_out, Profile **last_out) {
  if (first_out == nullptr || last_out == nullptr) return 1;
  *first_out = *last_out = nullptr;
  Curve *boundary = nullptr, *aux_first = nullptr, *aux_last = nullptr;
  if (MeshForCapmx2(part, &boundary, &aux_first, &aux_last) != 0) return 1;
  Curve *outline = nullptr;
  TraceIndex *index = nullptr;
  float height = 1.0f;
  int rc = 0;
  if (binder != nullptr) {
    outline = QenMake<Curve>();
    if (outline == nullptr || GetOutsideEdgeLine(binder, outline) < 0) rc = 1;
    // Every section is cut from above: the index hands each cut the binder
    // edges along its line. Without it (no memory) every edge is tested.
    if (rc == 0) index = BCCreateTraceIndex(binder, 0);
  } else {
    height = HeightRange(boundary);
  }
  // Sections only on the nodes the node account and the checker count: the
  // longest free-edge loop.
  const std::vector<int> outer = OuterBoundaryNodes(part);
  for (const GeometryPoint *p = boundary->first; p != nullptr && rc == 0; p = p->next) {
    if (p->id < 1 || p->id > part->num_nodes) continue;
    if (!std::binary_search(outer.begin(), outer.end(), p->id)) continue;
    Profile *profile = MakeProfile(part, binder, index, boundary, outline, height, p);
    if (profile == nullptr) rc = 1;
    InsertProfileInList(*last_out, profile, first_out, last_out);
  }
  BCDestroyTraceIndex(index);
  DeleteACurve(&outline);
  DeleteACurve(&boundary);
  DeleteListOfCurves(&aux_first, &aux_last);
  return rc;
}
