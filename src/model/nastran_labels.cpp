// Label lookups over a model's node and element arrays (linear scans).
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "model.h"
#include "nastran.h"

namespace {

// Given for a model without nodes; FindElmentMinLabel gives INT_MAX instead.
const int kNoNodeMinLabel = 1000000000;

// The difference is taken in 64 bits, since two int labels of opposite sign can lie further apart
// than an int holds.
std::int64_t LabelDistance(int a, int b) {
  std::int64_t d = static_cast<std::int64_t>(a) - b;
  return d < 0 ? -d : d;
}

// Scans labels in id order for an exact match, keeping the first of the
// smallest distance as the closest. True on an exact match.
template <class T>
bool ExactOrClosest(T **items, int count, int label, int *id, int *closest) {
  *id = 0;
  *closest = 0;
  std::int64_t best = 0;
  for (int i = 0; items && i < count; ++i) {
    if (!items[i]) continue;
    std::int64_t d = LabelDistance(items[i]->label, label);
    if (d == 0) {
      *id = *closest = i + 1;
      return true;
    }
    // A closest id of 0 means no candidate yet, so best is not read before it is set. For label 15
    // among 10 and 20 the distances are both 5, and id 1 stays.
    if (*closest == 0 || d < best) {
      *closest = i + 1;
      best = d;
    }
  }
  return false;
}

// On a repeated label the first item wins, whereas the label index keeps the last. *id is left
// unchanged when nothing matches.
template <class T>
int FirstWithLabel(T **items, int count, int label, int *id) {
  for (int i = 0; items && i < count; ++i)
    if (items[i] && items[i]->label == label) {
      *id = i + 1;
      return 0;
    }
  return 1;
}

template <class T>
int SmallestLabel(T **items, int count, int none) {
  bool any = false;
  int smallest = none;
  for (int i = 0; items && i < count; ++i) {
    if (!items[i]) continue;
    // The any flag lets the first label replace the fallback even when it is larger: a lone node
    // labelled 2000000000 gives that label, not 1000000000.
    if (!any || items[i]->label < smallest) smallest = items[i]->label;
    any = true;
  }
  return smallest;
}

}  // namespace

// Ids count from 1, so id 1 is nodes[0]. *label is written only on success.
int GetNodeLabelFromID(Model *model, int id, int *label) {
  if (!model || !label || !model->nodes || id < 1 || id > model->num_nodes) return 1;
  const Node *node = model->nodes[id - 1];
  if (!node) return 1;
  *label = node->label;
  return 0;
}

int GetNodeIDFromLabel(Model *model, int label, int *id) {
  if (!model || !id) return 1;
  return FirstWithLabel(model->nodes, model->num_nodes, label, id);
}

int GetElmentIDFromLabel(Model *model, int label, int *id) {
  if (!model || !id) return 1;
  return FirstWithLabel(model->elements, model->num_elems, label, id);
}

// Returns 1 without an exact match, yet *closest then still holds the nearest node's id, or 0 when
// there are no nodes.
int GetNodeIDOrCloestIDFromLabel(Model *model, int label, int *id, int *closest) {
  if (!model || !id || !closest) return 1;
  return ExactOrClosest(model->nodes, model->num_nodes, label, id, closest) ? 0 : 1;
}

int GetElmentIDOrCloestIDFromLabel(Model *model, int label, int *id, int *closest) {
  if (model && id && closest) ExactOrClosest(model->elements, model->num_elems, label, id, closest);
  return 1;
}

int FindNodeMinLabel(Model *model) {
  return model ? SmallestLabel(model->nodes, model->num_nodes, kNoNodeMinLabel) : kNoNodeMinLabel;
}

int FindElmentMinLabel(Model *model) {
  return model ? SmallestLabel(model->elements, model->num_elems, INT_MAX) : INT_MAX;
}
