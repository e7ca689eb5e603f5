// Derived values of every integration point and their averages at the nodes.

#include <cmath>
#include <vector>

#include "material.h"
#include "matrix.h"
#include "model.h"
#include "postproc.h"
#include "result.h"

namespace {

// Slots 7 and 8 of a node hold draw class and depth and are never averaged.
bool Averaged(int slot) { return slot != 7 && slot != 8; }

// Which point of an element is added to each of its nodes.
struct PointMap {
  int kind;
  int points;
  int nodes;
  // Indexed by position in the element's connectivity; entries from nodes onwards are unused
  // filler.
  int point_of_node[9];
};

// A row must match both kind and point count. Nine points lie row by row in a 3 x 3 grid while the
// nodes run round the edge, so node position 1 takes point 3 and the middle node, position 8,
// takes point 4. In the seven-point row point 6 is given to no node.
const PointMap kPointMaps[] = {
    {ELEM_QUAD4, 4, 4, {0, 1, 2, 3}},
    {ELEM_QUAD4, 1, 4, {0, 0, 0, 0}},
    {ELEM_TRIA3, 1, 3, {0, 0, 0}},
    {ELEM_QUAD9, 9, 9, {0, 3, 6, 7, 8, 5, 2, 1, 4}},
    {ELEM_TRIA6, 7, 6, {0, 3, 1, 4, 2, 5}},
    {ELEM_TRIA6, 2, 6, {0, 1, 1, 1, 0, 0}},
};

// Null means that the element adds nothing to its nodes. A QUAD9 with four points has no row,
// which is why IntPointUpgrade runs before the averaging.
const PointMap *FindPointMap(const Element *el) {
  for (const PointMap &m : kPointMaps)
    if (m.kind == el->kind && m.points == el->num_ips) return &m;
  return nullptr;
}

// Entry id - 1 holds the r-value of the material with that id.
std::vector<float> RValueTable(const MatPrpBlk *block) {
  std::vector<float> table;
  if (block == nullptr) return table;
  // Two passes: the largest id sets the size, then the entries are filled. Ids 1 and 3 give three
  // entries with 0 for the missing id 2; of two materials with one id the later in the list wins.
  int largest = 0;
  for (const MatPrp *m = block->head; m != nullptr; m = m->next)
    if (m->id > largest) largest = m->id;
  if (largest <= 0) return table;
  table.assign(static_cast<std::size_t>(largest), 0.0f);
  for (const MatPrp *m = block->head; m != nullptr; m = m->next)
    if (m->id >= 1) table[static_cast<std::size_t>(m->id - 1)] = m->r;
  return table;
}

// An id past the end of the table falls back to the entry of id 1: with three entries, id 5 reads
// table[0]. Ids of 0 or less and an empty table give 0.
float RValueOf(const std::vector<float> &table, int id) {
  int m = static_cast<int>(table.size());
  if (id <= 0 || m == 0) return 0.0f;
  return id <= m ? table[static_cast<std::size_t>(id - 1)] : table[0];
}

// A welded-blank element (negative material) carries a material per point.
float PointRValue(const std::vector<float> &table, const Element *el, int p) {
  if (el->material >= 0) return RValueOf(table, el->material);
  if (p >= 10) return 0.0f;
  return RValueOf(table, el->ip_material[p]);
}

// Only widens, so the limits must start inverted, as CreateResult leaves them. Slots 12 to 31 and
// 36 are not touched here.
void WidenShown(Result *r, const IntPoint *ip) {
  if (r == nullptr) return;
  auto widen = [r, ip](int s) {
    if (ip->slot[s] > r->max.slot[s]) r->max.slot[s] = ip->slot[s];
    if (ip->slot[s] < r->min.slot[s]) r->min.slot[s] = ip->slot[s];
  };
  for (int s = 0; s <= 11; ++s) widen(s);
  for (int s = 32; s <= 35; ++s) widen(s);
}

void DerivePoint(Model *model, int elem, IntPoint *ip, float rvalue) {
  ip->slot[31] = rvalue;
  // Must come before slot 34, which is converted from this value.
  ip->slot[10] = CalcThicknessStrain(ip);
  ip->slot[11] = CalcStrainRadius(ip);
  ip->slot[32] = static_cast<float>(InputEngTrue(ip->slot[2]));
  ip->slot[33] = static_cast<float>(InputEngTrue(ip->slot[1]));
  ip->slot[34] = static_cast<float>(InputEngTrue(ip->slot[10]));
  // Slot 35 has to take the value before the next line overwrites slot 4 with its converted form.
  // For the same reason a point may pass through here only once: a second pass would convert slot
  // 4 again.
  ip->slot[35] = ip->slot[4];
  ip->slot[4] = static_cast<float>(InputTrueEng(ip->slot[4]));
  // Slot 5 is measured from the element's first edge, so it is turned into model axes first;
  // otherwise slots 28 to 30 of neighbouring elements could not be added together.
  double a = RSFixAngle(model, elem, ip->slot[5]);
  double x = 0.0, y = 0.0, xy = 0.0;
  RSPrincipalToCombined(ip->slot[32], ip->slot[33], a, &x, &y, &xy);
  ip->slot[28] = static_cast<float>(x);
  ip->slot[29] = static_cast<float>(y);
  ip->slot[30] = static_cast<float>(xy);
}

Node *ConnNode(const Model *model, const Element *el, int k) {
  return el->conn != nullptr && k < el->nodes ? ModelNode(model, el->conn[k]) : nullptr;
}

// Each mapped node receives one point with weight 1, whatever the element's size, and avg_count
// records how many were added for the division in FinishNode.
void AddToNodes(Model *model, const Element *el) {
  const PointMap *map = FindPointMap(el);
  if (map == nullptr || el->conn == nullptr || el->nodes < map->nodes) return;
  for (int k = 0; k < map->nodes; ++k) {
    Node *nd = ConnNode(model, el, k);
    if (nd == nullptr) continue;
    const IntPoint &ip = el->ips[map->point_of_node[k]];
    for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s)
      if (Averaged(s)) nd->result[s] += ip.slot[s];
    nd->avg_count += 1.0f;
  }
}

// Needs avg_count above 0, since it divides by it. The sums in slots 15 to 23 are then overwritten
// with the node's own geometry.
void FinishNode(const Model *model, Node *nd) {
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s)
    if (Averaged(s)) nd->result[s] /= nd->avg_count;
  PlaceAndDisplacement(model, nd->coord[0], nd->coord[1], nd->result);
  double major = 0.0, minor = 0.0, angle = 0.0;
  // Principal values are rebuilt from the averaged components because angles do not average: 0 and
  // pi name the same axis, yet their mean is pi/2, while their components are equal.
  RSCombinedToPrincipal(nd->result[28], nd->result[29], nd->result[30], &major, &minor, &angle);
  nd->result[32] = static_cast<float>(major);
  nd->result[33] = static_cast<float>(minor);
  nd->result[5] = static_cast<float>(angle);
  nd->result[2] = static_cast<float>(InputTrueEng(nd->result[32]));
  nd->result[1] = static_cast<float>(InputTrueEng(nd->result[33]));
  nd->avg_count = 0.0f;
}

}  // namespace

// Differences are first position minus second, so a move from x = 10 to x = 12 gives -2 in slot
// 19. Writes slots 15 to 23; the array needs at least 24 floats.
void PlaceAndDisplacement(const Model *model, const float *initial, const float *current, float *slots) {
  float dx = initial[0] - current[0];
  float dy = initial[1] - current[1];
  float dz = initial[2] - current[2] - model->binder_level[0];
  slots[15] = initial[0];
  slots[16] = initial[1];
  slots[17] = initial[2];
  slots[18] = std::sqrt(initial[0] * initial[0] + initial[1] * initial[1] + initial[2] * initial[2]);
  slots[19] = dx;
  slots[20] = dy;
  slots[21] = dz;
  slots[22] = std::sqrt(dx * dx + dy * dy);
  slots[23] = std::sqrt(dx * dx + dy * dy + dz * dz);
}

void AverageNodalResults(Model *model) {
  if (model == nullptr || model->elements == nullptr || model->nodes == nullptr) return;
  std::vector<float> rvalues = RValueTable(model->materials);
  MaterialTypeResult(model);
  // Changes num_ips and replaces the point arrays, so it must precede the element loop.
  IntPointUpgrade(model);
  for (int n = 0; n < model->num_nodes; ++n) {
    Node *nd = model->nodes[n];
    if (nd == nullptr) continue;
    nd->avg_count = 0.0f;
    for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s)
      if (Averaged(s)) nd->result[s] = 0.0f;
  }
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (el == nullptr || el->ips == nullptr) continue;
    for (int p = 0; p < el->num_ips; ++p) {
      // RSFixAngle counts elements from 1, hence e + 1.
      DerivePoint(model, e + 1, &el->ips[p], PointRValue(rvalues, el, p));
      WidenShown(model->result, &el->ips[p]);
    }
    AddToNodes(model, el);
  }
  for (int n = 0; n < model->num_nodes; ++n) {
    Node *nd = model->nodes[n];
    // A node that received no point keeps the zeros set above, and the division by zero is
    // avoided.
    if (nd != nullptr && nd->avg_count > 0.0f) FinishNode(model, nd);
  }
}
