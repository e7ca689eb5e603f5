// GRID cards that give one id more than once: at one place they are one
// node, as a file joined from two that share nodes gives them; at two
// places the reader cannot know which node the elements mean.
#include <cstdlib>
#include <unordered_map>

#include "model.h"
#include "nastran.h"

namespace {

bool SamePlace(const Node *a, const Node *b) {
  return a->coord[0][0] == b->coord[0][0] && a->coord[0][1] == b->coord[0][1] && a->coord[0][2] == b->coord[0][2];
}

void RefuseTwice(NastranState *state, const Node *a, int line_a, const Node *b, int line_b) {
  NasRefuse(state, NAS_REFUSE_GRID_TWICE,
            "GRID %d is given at two places, on line %i (%.9g, %.9g, %.9g) and on line %i (%.9g, %.9g, %.9g): give "
            "each node one id",
            a->label, line_a, double(a->coord[0][0]), double(a->coord[0][1]), double(a->coord[0][2]), line_b,
            double(b->coord[0][0]), double(b->coord[0][1]), double(b->coord[0][2]));
}

}  // namespace

int NasMergeRepeatedGrids(Model *model, NastranState *state) {
  if (!model || !state || !model->nodes) return 0;
  const int read = model->num_nodes;
  std::unordered_map<int, int> first;  // label -> position of its first card
  first.reserve(static_cast<std::size_t>(model->num_nodes));
  const int *lines = state->node_lines;
  int kept = 0;
  for (int i = 0; i < model->num_nodes; ++i) {
    Node *node = model->nodes[i];
    const auto found = first.emplace(node->label, kept);
    const Node *earlier = found.second ? nullptr : model->nodes[found.first->second];
    if (earlier && SamePlace(earlier, node)) {
      // The node is the first card's: its id stays that card's.
      DestroyNodes(&model->nodes[i], 1);
      continue;
    }
    if (earlier) RefuseTwice(state, earlier, lines ? lines[found.first->second] : 0, node, lines ? lines[i] : 0);
    model->nodes[kept] = node;
    if (lines) state->node_lines[kept] = lines[i];
    ++kept;
  }
  for (int i = kept; i < model->num_nodes; ++i) model->nodes[i] = nullptr;
  model->num_nodes = kept;
  return read - kept;
}
