/*
 * Builds element and node normals in three coordinate sets from one normal per element corner. A
 * corner normal comes from two sample points near the node. Corner normals are stored in the
 * element, then summed and normalised over the element for its set normals and around each node
 * for the node normals. One entry point rebuilds the whole model; the other redoes a single
 * element and its nodes, and reads the stored corner normals of the neighbours, which must
 * therefore be current.
 */
#include <cmath>

#include "matrix.h"
#include "model.h"
#include "normals.h"
#include "shape.h"

namespace {

const int MAX_NODES = 9;
const int NUM_SETS = 3;

// Two sample points (r, s) per local node; the corner normal at a node is the
// cross product of the vectors from the node to these points. Node 8 of the
// 9-node element deliberately breaks the pattern of the other mid-side nodes.
typedef double SamplePair[2][2];
// The order within a pair fixes the sign: swapping its two points would turn the normal round.
const SamplePair kSamples3[3] = {
    {{0.5, 0.0}, {0.0, 0.5}}, {{0.5, 0.1}, {0.5, 0.0}}, {{0.0, 0.5}, {0.1, 0.5}}};
const SamplePair kSamples4[4] = {{{0.0, -1.0}, {-1.0, 0.0}},
                                 {{1.0, 0.0}, {0.0, -1.0}},
                                 {{0.0, 1.0}, {1.0, 0.0}},
                                 {{-1.0, 0.0}, {0.0, 1.0}}};
const SamplePair kSamples6[6] = {{{0.5, 0.0}, {0.0, 0.5}}, {{1.0, 0.0}, {0.5, 0.5}},
                                 {{0.5, 0.5}, {0.5, 0.0}}, {{0.0, 1.0}, {0.0, 0.5}},
                                 {{0.0, 0.5}, {0.5, 0.5}}, {{0.0, 0.0}, {0.5, 0.5}}};
const SamplePair kSamples9[9] = {{{-0.5, -1.0}, {-1.0, -0.5}}, {{0.5, -0.5}, {-0.5, -0.5}},
                                 {{1.0, -0.5}, {0.5, -1.0}},   {{0.5, 0.5}, {0.5, -0.5}},
                                 {{0.5, 1.0}, {1.0, 0.5}},     {{-0.5, 0.5}, {0.5, 0.5}},
                                 {{-1.0, 0.5}, {-0.5, 1.0}},   {{-0.9, -0.5}, {-0.5, 0.1}},
                                 {{0.5, 0.0}, {0.0, 0.5}}};

// Node counts without a table give null, which CornerNormal reports as false.
const SamplePair *SamplesFor(int nodes) {
  switch (nodes) {
    case 3: return kSamples3;
    case 4: return kSamples4;
    case 6: return kSamples6;
    case 9: return kSamples9;
    default: return nullptr;
  }
}

Element *ElementOf(const Model *model, int elem_id) {
  if (elem_id < 1 || elem_id > model->num_elems || !model->elements) return nullptr;
  Element *e = model->elements[elem_id - 1];
  return (e && e->conn) ? e : nullptr;
}

// Keeps corner loops within nine positions, the same bound that NodeNormalFromElements puts on j.
int CornerCount(const Element *e) { return e->nodes < MAX_NODES ? e->nodes : MAX_NODES; }

// Corner normal of element e at local node j in one coordinate set; false
// when the element has no sample table or the node is unusable.
bool CornerNormal(const Model *model, int elem_id, const Element *e, int set, int j, float *out) {
  const SamplePair *samples = SamplesFor(e->nodes);
  const Node *node = ModelNode(model, e->conn[j]);
  if (!samples || !node) return false;
  double v[2][4];
  for (int k = 0; k < 2; ++k) {
    double p[3];
    // This is the mapping without thickness, which does not read node normals. That matters
    // because the callers have just cleared them.
    GetRealCoordinatesRS(samples[j][k][0], samples[j][k][1], elem_id, model, set, &p[0], &p[1],
                         &p[2]);
    for (int c = 0; c < 3; ++c) v[k][c] = p[c] - node->coord[set][c];
    v[k][3] = 1.0;
  }
  double n[4];
  MatrixVectorNormal(v[0], v[1], n);
  for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(n[c]);
  return true;
}

// Needs the corner normals of all sets to be filled in first, as it only sums and normalises what
// is stored.
void SetNormalsFromCorners(Element *e) {
  for (int set = 0; set < NUM_SETS; ++set) {
    float *n = e->set_normal[set];
    n[0] = n[1] = n[2] = 0.0f;
    for (int j = 0; j < CornerCount(e); ++j)
      for (int c = 0; c < 3; ++c) n[c] += e->corner_normal[set][j][c];
    Normalization(n);
  }
}

// Facet normal from the set-0 corners: the first two sides of a triangle, the
// diagonals of a quadrilateral.
void FacetNormal(const Model *model, Element *e) {
  // In the quadratic kinds the corners sit at even positions, with mid-side nodes between them.
  static const int kTri3[3] = {0, 1, 2}, kTri6[3] = {0, 2, 4};
  static const int kQuad4[4] = {0, 1, 2, 3}, kQuad9[4] = {0, 2, 4, 6};
  const bool tri = e->kind == ELEM_TRIA3 || e->kind == ELEM_TRIA6;
  const bool quadratic = e->kind == ELEM_TRIA6 || e->kind == ELEM_QUAD9;
  const int *pos = tri ? (quadratic ? kTri6 : kTri3) : (quadratic ? kQuad9 : kQuad4);
  const int count = tri ? 3 : 4;
  const float *p[4];
  for (int i = 0; i < count; ++i) {
    const Node *node = pos[i] < e->nodes ? ModelNode(model, e->conn[pos[i]]) : nullptr;
    // A missing corner leaves the element's previous normal in place.
    if (!node) return;
    p[i] = node->coord[0];
  }
  float a[3], b[3], n[3];
  for (int c = 0; c < 3; ++c) {
    // For a unit square (0,0), (1,0), (1,1), (0,1) the diagonals are (1,1) and (-1,1), whose cross
    // product points along +z.
    a[c] = tri ? p[1][c] - p[0][c] : p[2][c] - p[0][c];
    b[c] = tri ? p[2][c] - p[1][c] : p[3][c] - p[1][c];
  }
  Normalization(a);
  Normalization(b);
  CrossProduct(a, b, n);
  float len = static_cast<float>(std::sqrt(static_cast<double>(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])));
  // A collapsed facet has no direction, so its near-zero vector is kept instead of being divided
  // by almost nothing.
  if (len > 1e-20f)
    for (int c = 0; c < 3; ++c) n[c] /= len;
  for (int c = 0; c < 3; ++c) e->normal[c] = n[c];
}

// Node set normals as the normalised sum of the corner normals of every
// element around the node.
void NodeNormalFromElements(const Model *model, Node *node, int node_id) {
  // Starts from zero and gathers from the elements listed at the node, so repeating the call does
  // not add anything twice.
  for (int set = 0; set < NUM_SETS; ++set) {
    float *n = node->normal[set];
    n[0] = n[1] = n[2] = 0.0f;
    for (int k = 0; k < node->num_elems && node->elems; ++k) {
      const Element *other = ElementOf(model, node->elems[k]);
      if (!other) continue;
      int j = FindPosOfIndex(node_id, other->conn, other->nodes);
      // A listed element whose connectivity does not contain the node adds nothing.
      if (j < 0 || j >= MAX_NODES) continue;
      for (int c = 0; c < 3; ++c) n[c] += other->corner_normal[set][j][c];
    }
    Normalization(n);
  }
}

}  // namespace

// Used after one element changes, for example when its connectivity is reversed. Kinds other than
// the four named are left untouched. The element normal set here is the facet normal, whereas the
// full rebuild stores the averaged set-0 normal.
void SingleElementNormalFormation(Model *model, int elem_id) {
  if (!model) return;
  Element *e = ElementOf(model, elem_id);
  if (!e) return;
  if (e->kind != ELEM_QUAD4 && e->kind != ELEM_TRIA3 && e->kind != ELEM_QUAD9 && e->kind != ELEM_TRIA6)
    return;
  FacetNormal(model, e);
  for (int j = 0; j < e->nodes; ++j) {
    Node *node = ModelNode(model, e->conn[j]);
    if (!node) continue;
    for (int set = 0; set < NUM_SETS; ++set)
      node->normal[set][0] = node->normal[set][1] = node->normal[set][2] = 0.0f;
  }
  // All corners must be renewed before the node loop below, because each node's sum includes this
  // element's own corners.
  for (int set = 0; set < NUM_SETS; ++set)
    for (int j = 0; j < CornerCount(e); ++j) CornerNormal(model, elem_id, e, set, j, e->corner_normal[set][j]);
  SetNormalsFromCorners(e);
  for (int j = 0; j < e->nodes; ++j) {
    Node *node = ModelNode(model, e->conn[j]);
    if (node) NodeNormalFromElements(model, node, e->conn[j]);
  }
}

// Pushes corner normals from elements to nodes in one pass, instead of gathering them node by
// node. The order is fixed: clear, add, then normalise.
void CalculateAllNormalsStriped(Model *model) {
  if (!model || !model->elements || !model->nodes) return;
  // The element loop adds to these vectors, so values from an earlier run would otherwise leak
  // into the sums.
  for (int i = 0; i < model->num_nodes; ++i) {
    Node *node = model->nodes[i];
    if (!node) continue;
    for (int set = 0; set < NUM_SETS; ++set)
      node->normal[set][0] = node->normal[set][1] = node->normal[set][2] = 0.0f;
  }
  for (int id = 1; id <= model->num_elems; ++id) {
    Element *e = ElementOf(model, id);
    if (!e) continue;
    for (int set = 0; set < NUM_SETS; ++set)
      for (int j = 0; j < CornerCount(e); ++j) {
        float *corner = e->corner_normal[set][j];
        // Success also means that the node exists, so the next line can use ModelNode's result
        // without a test.
        if (!CornerNormal(model, id, e, set, j, corner)) continue;
        float *sum = ModelNode(model, e->conn[j])->normal[set];
        for (int c = 0; c < 3; ++c) sum[c] += corner[c];
      }
  }
  for (int i = 0; i < model->num_nodes; ++i) {
    Node *node = model->nodes[i];
    // Nodes without elements received no sums and keep the zero normal.
    if (!node || node->num_elems <= 0) continue;
    for (int set = 0; set < NUM_SETS; ++set) Normalization(node->normal[set]);
  }
  for (int id = 1; id <= model->num_elems; ++id) {
    Element *e = ElementOf(model, id);
    if (!e) continue;
    SetNormalsFromCorners(e);
    // Replaces any facet normal left by SingleElementNormalFormation with the set-0 average.
    for (int c = 0; c < 3; ++c) e->normal[c] = e->set_normal[0][c];
  }
}
