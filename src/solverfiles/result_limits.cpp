// Minimum and maximum of every result slot over a model.

#include <cstring>

#include "model.h"
#include "result.h"

namespace {

void Widen(Result *r, const float *slots, const int *islots) {
  // Both tests are needed, without an else: against inverted limits the first value must replace
  // the maximum and the minimum. A NaN fails both comparisons and leaves the limits alone.
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s) {
    if (slots[s] > r->max.slot[s]) r->max.slot[s] = slots[s];
    if (slots[s] < r->min.slot[s]) r->min.slot[s] = slots[s];
  }
  for (int s = 0; s < RESULT_INT_SLOTS; ++s) {
    if (islots[s] > r->max.islot[s]) r->max.islot[s] = islots[s];
    if (islots[s] < r->min.islot[s]) r->min.islot[s] = islots[s];
  }
}

void WidenByNodes(const Model *model, const Element *el, Result *r) {
  if (el->conn == nullptr) return;
  // Only nodes used by an element count. Shared nodes are visited repeatedly, which does not alter
  // an extreme.
  for (int k = 0; k < el->nodes; ++k) {
    int id = el->conn[k];
    if (id < 1 || id > model->num_nodes) continue;
    const Node *nd = model->nodes[id - 1];
    if (nd != nullptr) Widen(r, nd->result, nd->iresult);
  }
}

// The points and, once post-processing has added it, the element record
// behind them; never more than the array holds.
int RecordCount(const Element *el) { return el->ip_records > el->num_ips ? el->ip_records : el->num_ips; }

void CopyLimits(const IntPoint *from, IntPoint *to) {
  std::memcpy(to->slot, from->slot, sizeof to->slot);
  std::memcpy(to->islot, from->islot, sizeof to->islot);
}

}  // namespace

int GenerateResultLimits(Model *model) {
  if (model == nullptr || model->result == nullptr) return 1;
  Result *r = model->result;
  for (int e = 0; e < model->num_elems && model->elements != nullptr; ++e) {
    const Element *el = model->elements[e];
    if (el == nullptr) continue;
    if (model->nodes != nullptr) WidenByNodes(model, el, r);
    // Stops at once: the limits are then widened only by what came before, and data_max and
    // data_min are not updated.
    if (el->ips == nullptr) return 1;
    int n = RecordCount(el);
    for (int p = 0; p < n; ++p) Widen(r, el->ips[p].slot, el->ips[p].islot);
  }
  // Copied before slot 7 gets its fixed range of 0 to 10, so data_min and data_max keep the
  // extremes found.
  CopyLimits(&r->max, &r->data_max);
  CopyLimits(&r->min, &r->data_min);
  r->min.slot[7] = 0.0f;
  r->max.slot[7] = 10.0f;
  return 0;
}
