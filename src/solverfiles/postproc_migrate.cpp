// The fixed record layout of every element after a load: a few point records
// and one record for the element as a whole, with their geometric slots and
// zones; and the welded-blank colours.

#include <cstdlib>

#include "elem_nodes.h"
#include "model.h"
#include "postproc.h"
#include "qalloc.h"
#include "result.h"

namespace {

void MigrateCopy(IntPoint *destination, const IntPoint *source) { *destination = *source; }

// Float slots 0-36 of the element record: the mean of the given points.
void MeanInto(IntPoint *out, const IntPoint *points, int count) {
  // Only float slots are written. The integer slots 0 to 2 of the element record are filled later
  // by UpdateSubelemZones. The count must be above 0.
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s) {
    float sum = 0.0f;
    for (int p = 0; p < count; ++p) sum += points[p].slot[s];
    out->slot[s] = sum / static_cast<float>(count);
  }
}

// Old points kept for each point count, and the source of the element record
// (-1: the mean of the kept points).
struct MigrateRule {
  int old_count;
  int kept;
  // Indices into the old point array; the first kept entries count, and their order becomes the
  // new point order.
  int keep[4];
  int element_source;
};

// From nine points, 0, 2, 6 and 8 are the places where UpgradeElement puts the four original
// points, and 4 is its blend of them, so an upgraded element gets its original four positions
// back. With seven points, point 6 is both the fourth kept point and the element record.
const MigrateRule kRules[] = {
    {1, 1, {0}, 0},
    {2, 2, {0, 1}, -1},
    {4, 4, {0, 1, 2, 3}, -1},
    {7, 4, {0, 1, 2, 6}, 6},
    {9, 4, {0, 2, 6, 8}, 4},
};

const MigrateRule *FindRule(int n) {
  for (const MigrateRule &r : kRules)
    if (r.old_count == n) return &r;
  return nullptr;
}

// The element's points in the fixed layout; false, with the element as it
// was, when memory runs out. A point count without a layout loses its points.
bool MigrateElement(Element *el) {
  // Both new blocks are allocated and filled before the old ones are freed, so a failed allocation
  // leaves the element usable.
  const MigrateRule *rule = FindRule(el->num_ips);
  IntPoint *fresh = nullptr;
  unsigned char *block = nullptr;
  if (rule != nullptr) {
    // One record more than the kept points: the last one describes the whole element.
    fresh = QenNew<IntPoint>(static_cast<std::size_t>(rule->kept + 1));
    block = QenNew<unsigned char>(static_cast<std::size_t>(SUB_RESULT_BYTES * (rule->kept + 1)));
    if (fresh == nullptr || block == nullptr) {
      // Either pointer may be null here; free ignores null, so whichever allocation succeeded is
      // released.
      std::free(fresh);
      std::free(block);
      return false;
    }
    for (int p = 0; p < rule->kept; ++p) MigrateCopy(&fresh[p], &el->ips[rule->keep[p]]);
    // A single source is read from the old array, which is still alive; the mean is taken over the
    // points already copied into the new one.
    if (rule->element_source >= 0) MigrateCopy(&fresh[rule->kept], &el->ips[rule->element_source]);
    else MeanInto(&fresh[rule->kept], fresh, rule->kept);
  }
  std::free(el->ips);
  std::free(el->sub_results);
  el->ips = fresh;
  el->sub_results = block;
  // num_ips leaves out the element record and ip_records includes it, so the record always sits at
  // ips[num_ips]. Nine old points give num_ips 4, ip_records 5 and the record at ips[4]. Without a
  // rule both counts become 0 and both pointers null.
  el->num_ips = fresh != nullptr ? static_cast<unsigned char>(rule->kept) : 0;
  el->ip_records = fresh != nullptr ? rule->kept + 1 : 0;
  return true;
}

// Element node positions of the sub-element of point record r; count 0 for none.
struct SubNodes {
  int count;
  int pos[4];
};

// Expects points in the migrated order. For a QUAD9, new point 1 was old point 2, which belongs to
// node position 6, and kQuad9[1] is the quarter holding that node and the middle node 8. For a
// TRIA6 with four points, the last is the inner triangle of the midside nodes 1, 3 and 5. An r
// without a sub-element returns count 0.
SubNodes SubElementNodes(const Element *el, int r) {
  static const int kQuad[4][3] = {{0, 1, 3}, {1, 2, 0}, {2, 3, 1}, {3, 0, 2}};
  static const int kQuad9[4][4] = {{0, 1, 8, 7}, {7, 8, 5, 6}, {1, 2, 3, 8}, {8, 3, 4, 5}};
  static const int kTria6Two[2][4] = {{1, 2, 3, 4}, {0, 1, 4, 5}};
  static const int kTria6[4][3] = {{0, 1, 5}, {1, 2, 3}, {3, 4, 5}, {1, 3, 5}};
  SubNodes s = {0, {0, 0, 0, 0}};
  auto take = [&s](const int *p, int n) {
    s.count = n;
    for (int k = 0; k < n; ++k) s.pos[k] = p[k];
  };
  static const int kFour[4] = {0, 1, 2, 3};
  switch (el->kind) {
    case ELEM_QUAD4:
      if (el->num_ips == 1) take(kFour, 4);
      else if (r < 4) take(kQuad[r], 3);
      break;
    case ELEM_TRIA3: take(kFour, 3); break;
    case ELEM_QUAD9:
      if (r < 4) take(kQuad9[r], 4);
      break;
    case ELEM_TRIA6:
      if (el->num_ips == 2) { if (r < 2) take(kTria6Two[r], 4); }
      else if (r < 4) take(kTria6[r], 3);
      break;
    default: break;
  }
  return s;
}


void AddPlaces(const Model *model, const Element *el, const int *pos, int count, IntPoint *rec) {
  int taken = 0;
  // Indexed by slot number directly; only entries 15 to 23 are used.
  float sums[24] = {0.0f};
  for (int k = 0; k < count; ++k) {
    const Node *nd = ModelNode(model, el->conn[pos[k]]);
    if (nd == nullptr) continue;
    float slots[24];
    PlaceAndDisplacement(model, nd->coord[0], nd->coord[1], slots);
    for (int s = 15; s <= 23; ++s) sums[s] += slots[s];
    ++taken;
  }
  // Reached with 0 when the sub-element has no nodes or none could be found; the record then stays
  // as it was and nothing is divided by 0.
  if (taken == 0) return;
  for (int s = 15; s <= 23; ++s) rec->slot[s] = (rec->slot[s] + sums[s]) / static_cast<float>(taken);
}

// Runs only after every element has been migrated, because it writes to the record at
// ips[num_ips], which exists only in the new layout.
void CalcSubelemResults(Model *model) {
  if (model->nodes == nullptr) return;
  static const int kAll[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (el == nullptr || el->ips == nullptr || el->conn == nullptr) continue;
    int all = ElementKindNodes(el->kind);
    // The position tables reach up to the full node count of the kind, so an element with a
    // shorter connectivity would be read past its end.
    if (el->nodes < all || all == 0) continue;
    for (int r = 0; r < el->num_ips; ++r) {
      SubNodes sub = SubElementNodes(el, r);
      AddPlaces(model, el, sub.pos, sub.count, &el->ips[r]);
    }
    AddPlaces(model, el, kAll, all, &el->ips[el->num_ips]);
  }
}

}  // namespace

// Returns 1 at the first element that runs out of memory. Elements before it then have the new
// layout, those after it the old one, and no geometric slots have been added.
int MigrateIntegrationPoints(Model *model) {
  if (model == nullptr || model->result == nullptr || model->elements == nullptr) return 0;
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (el != nullptr && el->ips != nullptr && !MigrateElement(el)) return 1;
  }
  CalcSubelemResults(model);
  return 0;
}

void UpdateSubelemZones(Model *model) {
  if (model == nullptr || model->elements == nullptr) return;
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    // Skips elements without a record behind their points, so the migration has to come first.
    if (el == nullptr || el->ips == nullptr || el->num_ips == 0 || el->ip_records <= el->num_ips) continue;
    int n = el->num_ips;
    IntPoint *rec = &el->ips[n];
    // These slots gather sums below and must start at 0.
    rec->slot[12] = rec->slot[13] = rec->slot[14] = rec->slot[36] = 0.0f;
    for (int p = 0; p < n; ++p) {
      IntPoint *ip = &el->ips[p];
      ip->slot[13] = static_cast<float>(ip->islot[0]);
      ip->slot[14] = static_cast<float>(ip->islot[1]);
      ip->slot[12] = CalcMargin(model, ip);
      rec->slot[12] += ip->slot[12];
      rec->slot[13] += ip->slot[13];
      rec->slot[14] += ip->slot[14];
      // Not summed: the value of the last point stands for the element.
      rec->slot[36] = ip->slot[36];
    }
    for (int s = 12; s <= 14; ++s) rec->slot[s] /= static_cast<float>(n);
    // Adding 0.5 before the cast rounds to the nearest zone: zones 2, 2, 3, 3 average 2.5 and give
    // 3.
    rec->islot[0] = static_cast<int>(rec->slot[13] + 0.5f);
    rec->islot[1] = static_cast<int>(rec->slot[14] + 0.5f);
    rec->islot[2] = static_cast<int>(rec->slot[36]);
  }
}

void UpdateNodeZones(Model *model) {
  if (model == nullptr || model->nodes == nullptr || model->elements == nullptr) return;
  // Clears the marks of an earlier run; without this, changed zones would not reach the float
  // slots.
  for (int n = 0; n < model->num_nodes; ++n)
    if (model->nodes[n] != nullptr) model->nodes[n]->zone_done = 0;
  for (int e = 0; e < model->num_elems; ++e) {
    const Element *el = model->elements[e];
    if (el == nullptr || el->conn == nullptr) continue;
    // Nodes are reached through the elements, so a node used by none keeps its old slots. The mark
    // spares shared nodes repeated work.
    for (int k = 0; k < el->nodes; ++k) {
      Node *nd = ModelNode(model, el->conn[k]);
      if (nd == nullptr || nd->zone_done) continue;
      nd->result[13] = static_cast<float>(nd->iresult[0]);
      nd->result[14] = static_cast<float>(nd->iresult[1]);
      nd->result[12] = 0.0f;
      nd->zone_done = 1;
    }
  }
}

// Colour i, counted from 1, of a blank with n parts. Both are clamped to 1 to 10. For n = 3 and i
// = 2 the row {0, 5, 9} gives index 5, which is (0, 235, 0). Rows are padded with 0, so an i above
// n yields index 0. Null colour pointers are skipped.
int ColorOfTWB(int i, int n, unsigned char *red, unsigned char *green, unsigned char *blue) {
  static const unsigned char kColours[10][3] = {
      {255, 0, 0},   {255, 115, 0}, {255, 172, 0}, {255, 255, 0}, {191, 255, 0},
      {0, 235, 0},   {0, 255, 128}, {0, 255, 255}, {0, 140, 255}, {0, 0, 255}};
  static const unsigned char kIndex[10][10] = {
      {5},
      {0, 9},
      {0, 5, 9},
      {0, 3, 7, 9},
      {0, 3, 5, 7, 9},
      {0, 1, 3, 7, 8, 9},
      {0, 1, 3, 5, 7, 8, 9},
      {0, 1, 3, 4, 6, 7, 8, 9},
      {0, 1, 2, 3, 4, 6, 7, 8, 9},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  if (n < 1) n = 1;
  if (n > 10) n = 10;
  if (i < 1) i = 1;
  if (i > 10) i = 10;
  int index = kIndex[n - 1][i - 1];
  if (red != nullptr) *red = kColours[index][0];
  if (green != nullptr) *green = kColours[index][1];
  if (blue != nullptr) *blue = kColours[index][2];
  return index;
}
