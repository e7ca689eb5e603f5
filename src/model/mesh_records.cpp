// Node, element, edge and edge-list records of a model.
#include <cstdlib>

#include "bc.h"
#include "model.h"
#include "qalloc.h"

bool ValidElementShape(int kind, int nodes) {
  return (kind == ELEM_QUAD4 && nodes == 4) || (kind == ELEM_TRIA3 && nodes == 3) ||
         (kind == ELEM_QUAD9 && nodes == 9) || (kind == ELEM_TRIA6 && nodes == 6);
}

Element *CreateElementRecord(int kind, int n) {
  // The count is stored in an unsigned char, so 255 is the highest it can hold.
  if (n < 0 || n > 255) return nullptr;
  Element *e = QenNew<Element>();
  if (!e) return nullptr;
  // At least one int is requested, so that a null result can only mean a failed allocation and not
  // a request for zero bytes.
  e->conn = QenNew<int>(n > 0 ? static_cast<std::size_t>(n) : 1);
  if (!e->conn) {
    std::free(e);
    return nullptr;
  }
  e->kind = static_cast<unsigned char>(kind);
  e->nodes = static_cast<unsigned char>(n);
  e->material = 1;
  e->geom_flag = 1;
  return e;
}

// Accepts a pointer to whichever cell of the list and rewinds to the first one before freeing.
static void FreeCutCells(CutCell *cell) {
  while (cell && cell->prev) cell = cell->prev;
  while (cell) {
    CutCell *next = cell->next;
    std::free(cell->refs);
    std::free(cell);
    cell = next;
  }
}

// Frees the records and nulls their slots, but leaves the pointer array itself to the caller. The
// count is an upper bound: the walk ends at the first null slot, so used slots must be packed at
// the front.
int DestroyElements(Element **elements, int count) {
  if (!elements || count < 1) return 0;
  for (int i = 0; i < count; ++i) {
    Element *e = elements[i];
    if (!e) break;
    std::free(e->conn);
    std::free(e->edges);
    std::free(e->ips);  // the point records and the element record behind them
    std::free(e->sub_results);
    for (CutCell *cell : e->cut_lists) FreeCutCells(cell);
    BCDestroyPadPieces(e->pad_segments);
    std::free(e);
    elements[i] = nullptr;
  }
  return 0;
}

// Same contract as DestroyElements: packed slots, array kept. It also serves for a single node,
// given the address of one pointer and a count of 1, as the seam joining does.
int DestroyNodes(Node **nodes, int count) {
  if (!nodes || count < 1) return 0;
  for (int i = 0; i < count; ++i) {
    Node *n = nodes[i];
    if (!n) break;
    std::free(n->edges);
    std::free(n->elems);
    std::free(n->vec[0]);
    std::free(n->vec[1]);
    std::free(n);
    nodes[i] = nullptr;
  }
  return 0;
}

int DestroyEdges(Edge **edges, int count) {
  if (!edges || count < 1) return 0;
  for (int i = 0; i < count; ++i) {
    Edge *e = edges[i];
    if (!e) break;
    // Only the edge's own array of elements goes; the elements it refers to are not touched.
    std::free(e->elems);
    std::free(e);
    edges[i] = nullptr;
  }
  return 0;
}

int DestroyEdgeList(EdgeList *list) {
  while (list && list->prev) list = list->prev;
  while (list) {
    // The link has to be read before its record is freed.
    EdgeList *next = list->next;
    std::free(list);
    list = next;
  }
  return 0;
}

int DestroyCutElement(CutElement *list) {
  while (list && list->prev) list = list->prev;
  while (list) {
    CutElement *next = list->next;
    std::free(list->array);
    std::free(list);
    list = next;
  }
  return 0;
}

int DestroyCutSection(CutSection *list) {
  int result = 0;
  while (list && list->prev) list = list->prev;
  while (list) {
    CutSection *next = list->next;
    // The elements hang off the section, so they are released while its record still exists.
    result = DestroyCutElement(list->elements);
    std::free(list);
    list = next;
  }
  return result;
}

// Releases the whole mesh and leaves the model with null arrays and zero counts, so a second call
// finds nothing to free.
void DestroyModelMeshArrays(Model *model) {
  if (!model) return;
  // The records go first, because the counts and pointer arrays freed below are needed to reach
  // them.
  if (model->nodes) DestroyNodes(model->nodes, model->num_nodes);
  if (model->elements) DestroyElements(model->elements, model->num_elems);
  if (model->edges) DestroyEdges(model->edges, model->num_edges);
  std::free(model->nodes);
  std::free(model->elements);
  std::free(model->edges);
  model->nodes = nullptr;
  model->elements = nullptr;
  model->edges = nullptr;
  // Taken by reference so that the null is stored in the model and not in a copy of the pointer.
  for (EdgeList *&list : model->edge_list) {
    DestroyEdgeList(list);
    list = nullptr;
  }
  model->num_nodes = model->num_elems = model->num_edges = 0;
}
