// Bounding boxes of a model: from its nodes, its element nodes or its geometry.

#include <cfloat>

#include "geometry3d.h"
#include "model.h"

// Sets an inverted box, so that the first point grown into it sets all six values. Left empty, it
// changes nothing when it is merged into another box.
static void InitializeMinMax(Model *model) {
  for (int i = 0; i < 3; ++i) {
    model->min[i] = FLT_MAX;
    model->max[i] = -FLT_MAX;
  }
}

static void GrowBox(float *min, float *max, const float *p) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < min[i]) min[i] = p[i];
    if (p[i] > max[i]) max[i] = p[i];
  }
}

static void GrowBoxByBox(float *min, float *max, const float *bmin, const float *bmax) {
  for (int i = 0; i < 3; ++i) {
    if (bmin[i] < min[i]) min[i] = bmin[i];
    if (bmax[i] > max[i]) max[i] = bmax[i];
  }
}

// Takes in every node present, whether or not an element uses it, and leaves the inverted box when
// there are no nodes.
void UpdateMaxMin(Model *model) {
  if (model == nullptr) return;
  InitializeMinMax(model);
  if (model->nodes == nullptr) return;
  for (int i = 0; i < model->num_nodes; ++i)
    if (model->nodes[i] != nullptr) GrowBox(model->min, model->max, model->nodes[i]->coord[0]);
}

// Box of the nodes that elements reference; false when no node was met.
static bool ElementNodeBox(const Model *model, float *min, float *max) {
  bool met = false;
  for (int e = 0; e < model->num_elems; ++e) {
    const Element *el = model->elements[e];
    if (el == nullptr || el->conn == nullptr) continue;
    for (int k = 0; k < el->nodes; ++k) {
      int id = el->conn[k];
      // Connectivity holds node ids counted from 1 while the node array counts from 0, so id 1
      // reads nodes[0]. Ids outside the array and empty slots are passed over.
      if (id < 1 || id > model->num_nodes || model->nodes[id - 1] == nullptr) continue;
      const float *p = model->nodes[id - 1]->coord[0];
      if (!met) {
        // The caller's arrays come in unset, so the first node met must seed both corners before
        // any comparison.
        for (int i = 0; i < 3; ++i) min[i] = max[i] = p[i];
        met = true;
      } else {
        GrowBox(min, max, p);
      }
    }
  }
  return met;
}

// Prefers the mesh box and falls back to the geometry when there are no nodes or elements. Returns
// 0 on success, 1 without geometry, 2 without a model and 3 when the elements reference no usable
// node; in that last case the model's old box stays.
int FindMeshMinMax(Model *model) {
  if (model == nullptr) return 2;
  if (model->num_nodes > 0 && model->num_elems > 0 && model->nodes != nullptr &&
      model->elements != nullptr) {
    float min[3], max[3];
    if (!ElementNodeBox(model, min, max)) return 3;
    for (int i = 0; i < 3; ++i) {
      model->min[i] = min[i];
      model->max[i] = max[i];
    }
    return 0;
  }
  if (model->geometry == nullptr) return 1;
  ComputeMinMaxAndBounds(model);
  return 0;
}

void SetPointMinMax(Model *model) {
  if (model == nullptr || model->geometry == nullptr) return;
  for (const GeometryPoint *p = model->geometry->point_head; p != nullptr; p = p->next) {
    const float xyz[3] = {p->x, p->y, p->z};
    GrowBox(model->min, model->max, xyz);
  }
}

// Recomputes the curve's box from its points, then widens the model's box by it if a model is
// given. The model's box is not reset here; ComputeMinMaxAndBounds does that once before walking
// the lists.
void GetLineMinMax(Model *model, Curve *curve) {
  if (curve == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    curve->min[i] = FLT_MAX;
    curve->max[i] = -FLT_MAX;
  }
  for (const GeometryPoint *p = curve->first; p != nullptr; p = p->next) {
    const float xyz[3] = {p->x, p->y, p->z};
    GrowBox(curve->min, curve->max, xyz);
  }
  if (model != nullptr) GrowBoxByBox(model->min, model->max, curve->min, curve->max);
}

static void SetLineMinMax(Model *model) {
  for (Curve *c = model->geometry->curve_head; c != nullptr; c = c->next) GetLineMinMax(model, c);
}

static void GrowSurfaceByCurves(Model *model, Surface *surface, Curve *head) {
  for (Curve *c = head; c != nullptr; c = c->next) {
    // The curve's box must be refreshed before the surface's box can take it in.
    GetLineMinMax(model, c);
    GrowBoxByBox(surface->min, surface->max, c->min, c->max);
  }
}

void GetSurfaceMinMax(Model *model, Surface *surface) {
  if (surface == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    surface->min[i] = FLT_MAX;
    surface->max[i] = -FLT_MAX;
  }
  GrowSurfaceByCurves(model, surface, surface->bound_head);
  GrowSurfaceByCurves(model, surface, surface->curve2_head);
  if (model != nullptr) GrowBoxByBox(model->min, model->max, surface->min, surface->max);
}

static void SetSurfaceMinMax(Model *model) {
  for (Surface *s = model->geometry->surf_head; s != nullptr; s = s->next)
    GetSurfaceMinMax(model, s);
}

void ComputeMinMaxAndBounds(Model *model) {
  if (model == nullptr) return;
  InitializeMinMax(model);
  const Geometry_3D *geo = model->geometry;
  if (geo == nullptr) return;
  if (geo->point_head != nullptr) SetPointMinMax(model);
  if (geo->curve_head != nullptr) SetLineMinMax(model);
  if (geo->surf_head != nullptr) SetSurfaceMinMax(model);
}
