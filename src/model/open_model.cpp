// Opening a model: normals, orientation, free edges, node order, mesh check.

#include <cstdlib>

#include "connectivity.h"
#include "fullcheck.h"
#include "mmodel.h"
#include "model.h"
#include "normals.h"
#include "qalloc.h"
#include "topology.h"

void InterBoundaryList(Model *model) {
  if (model == nullptr) return;
  DestroyEdgeList(model->edge_list[1]);
  model->edge_list[1] = nullptr;
  if (model->edges == nullptr) return;
  EdgeList *head = nullptr;
  EdgeList *tail = nullptr;
  for (int i = 0; i < model->num_edges; ++i) {
    const Edge *e = model->edges[i];
    if (e == nullptr || e->num_elems != 1) continue;
    EdgeList *cell = QenNew<EdgeList>();
    if (cell == nullptr) {
      // A partial free-edge list would mislead its readers.
      DestroyEdgeList(head);
      return;
    }
    cell->edge = i + 1;
    cell->prev = tail;
    if (tail != nullptr)
      tail->next = cell;
    else
      head = cell;
    tail = cell;
  }
  model->edge_list[1] = head;
}

static bool HasElements(const Model *model) {
  return model->num_elems > 0 && model->elements != nullptr;
}

static bool HasNodes(const Model *model) { return model->num_nodes > 0 && model->nodes != nullptr; }

// The common sequence after the state bits have been set. The node order
// does not depend on elements, so it is built for a bare node cloud too.
static void PrepareOpenedModel(Model *model) {
  const bool elements = HasElements(model);
  if (elements) {
    ElementNormalFormation(model);
    InterBoundaryList(model);
    ElementCenterPosition(model);
    if (model->result == nullptr) {
      CheckAndFlip(model);
      FlipNormalIfNecessary(model);
    }
    CalculateAllNormalsStriped(model);
  }
  if (!HasNodes(model)) return;
  SortNodesInModel(model);
  if (elements && model->mesh_status != nullptr) FullMeshCheck(model->mesh_status);
}

void OpenModelEvent(Model *model, int flag) {
  if (model == nullptr) return;
  SetModelState(model, STATE_OPENING, flag & 3);
  PrepareOpenedModel(model);
}

void OpenModelEventStriped(Model *model) {
  if (model == nullptr) return;
  SetModelState(model, STATE_OPENING, 0);
  PrepareOpenedModel(model);
}
