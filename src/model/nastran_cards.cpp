// Card dispatch of the NASTRAN reader: GRID cards become nodes, shell element
// cards become elements that still hold node labels; shell element cards of
// other names are counted, other cards passed over.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model.h"
#include "nastran.h"
#include "qalloc.h"
#include "textio.h"

namespace {

// Doubles a pointer array once fewer than ten entries are left.
template <class T>
bool MakeRoom(T ***array, int *capacity, int count) {
  if (count <= *capacity - 10) return true;
  const int step = *capacity > NAS_INITIAL_CAPACITY ? *capacity : NAS_INITIAL_CAPACITY;
  if (*capacity > INT_MAX - step) return false;
  int grown = *capacity + step;
  T **bigger = QenResize(*array, static_cast<std::size_t>(grown));
  if (!bigger) return false;
  std::memset(bigger + *capacity, 0, sizeof(T *) * static_cast<std::size_t>(step));
  *array = bigger;
  *capacity = grown;
  return true;
}

void ReadNodeCard(NastranState *state, Model *model, NasField *fields, int count) {
  if (!MakeRoom(&model->nodes, &state->node_capacity, model->num_nodes)) {
    NasAddMessage(state, "Out of memory reading the node on line %i.", state->line_number);
    state->failed = 1;
    state->no_memory = 1;
    return;
  }
  int label = 0;
  if (NasFieldToInt(fields[1], &label) == 2) {
    NasAddMessage(state, "Node label out of range on line %i.", state->line_number);
    return;
  }
  // A negative label has no place in the label index.
  if (label < 0) {
    NasAddMessage(state, "Negative node label %d on line %i.", label, state->line_number);
    return;
  }
  Node *node = QenNew<Node>();
  if (!node) {
    NasAddMessage(state, "Out of memory reading the node on line %i.", state->line_number);
    state->failed = 1;
    state->no_memory = 1;
    return;
  }
  node->label = label;
  for (int axis = 1; axis <= 3; ++axis) {
    int field = 3 + axis;  // fields 4, 5, 6
    node->coord[0][axis - 1] = count >= field ? CheckNastranNumber(fields[field - 1], axis, state) : 0.0f;
  }
  model->nodes[model->num_nodes++] = node;
  if (label > model->max_node_label) model->max_node_label = label;
  if (model->aux && label < model->aux->min_node_label) model->aux->min_node_label = label;
}

int ElementKind(int nodes) { return nodes == 3 ? ELEM_TRIA3 : nodes == 6 ? ELEM_TRIA6 : ELEM_QUAD4; }

// The label text as written: sign and digits after leading blanks.
void KeepWideLabel(NastranState *state, int elem_index, const char *field) {
  if (state->num_wide > 0 && state->wide[state->num_wide - 1].elem == elem_index) return;  // only the first is reported
  if (state->num_wide >= NAS_MAX_MESSAGES) return;  // its message would find no slot
  NasWideLabel &w = state->wide[state->num_wide++];
  w.elem = elem_index;
  const char *p = field + std::strspn(field, " ");
  std::size_t n = (*p == '-' || *p == '+') ? 1 : 0;
  n += std::strspn(p + n, "0123456789");
  NasPrintable(p, static_cast<int>(n), w.text, sizeof w.text);
}

// A node label of a connectivity field. A label that no int holds as written
// can name no node; nor can the values that mark entries.
int ConnectivityLabel(NastranState *state, int elem_index, const char *field) {
  int label = 0;
  if (NasFieldToInt(field, &label) == 2 || label <= NAS_WIDE_LABEL) {
    KeepWideLabel(state, elem_index, field);
    return NAS_WIDE_LABEL;
  }
  return label;
}

// Node labels from fields 4-9, then 12 on (10 and 11 hold continuation
// markers); the first missing field ends the list.
void ReadConnectivity(NastranState *state, int elem_index, Element *elem, NasField *fields, int count) {
  for (int k = 0; k < elem->nodes; ++k) {
    int field = k < 6 ? 4 + k : 12 + (k - 6);
    if (count < field) {
      if (k < 6)
        NasAddMessage(state, "Missing connectivity element %i on line %i.", elem->label, state->line_number);
      else
        NasAddMessage(state, "Missing connectivity element %i on line %i ", elem->label, state->line_number);
      ++state->connectivity_errors;
      // A large-field card without its third line ends at the sixth node:
      // the corners of such a CQUAD8 must still make the element.
      if (k >= 6 && state->card_large)
        for (int j = k; j < elem->nodes; ++j) elem->conn[j] = NAS_ABSENT_LABEL;
      return;
    }
    elem->conn[k] = ConnectivityLabel(state, elem_index, fields[field - 1]);
  }
}

void ReadElementCard(NastranState *state, Model *model, NasField *fields, int count, int nodes) {
  int label = 0;
  if (NasFieldToInt(fields[1], &label) == 2) {
    NasAddMessage(state, "Element label out of range on line %i.", state->line_number);
    return;
  }
  Element *elem = nullptr;
  if (MakeRoom(&model->elements, &state->elem_capacity, model->num_elems))
    elem = CreateElementRecord(ElementKind(nodes), nodes);
  if (!elem) {
    NasAddMessage(state, "Out of memory reading the element on line %i.", state->line_number);
    state->failed = 1;
    state->no_memory = 1;
    return;
  }
  int index = model->num_elems++;
  model->elements[index] = elem;
  elem->label = label;
  if (elem->label > model->max_elem_label) model->max_elem_label = elem->label;
  int property = 0;
  if (count >= 3 && NasFieldToInt(fields[2], &property) == 0 && property > 0)
    model->last_property_id = property;
  ReadConnectivity(state, index, elem, fields, count);
}

int ElementNodes(const char *name) {
  if (std::strstr(name, "CQUAD4")) return 4;
  if (std::strstr(name, "CQUAD8")) return 8;
  if (std::strstr(name, "CTRIA3")) return 3;
  if (std::strstr(name, "CTRIA6")) return 6;
  return 0;
}

void DispatchCard(NastranState *state, Model *model, NasField *fields, int count) {
  if (std::strstr(fields[0], "GRID")) {
    ReadNodeCard(state, model, fields, count);
    return;
  }
  int nodes = ElementNodes(fields[0]);
  if (nodes)
    ReadElementCard(state, model, fields, count, nodes);
  else if (NasSkippedElementName(fields[0]))
    NasCountSkippedCard(state, fields[0]);  // a lost element, unlike a CBAR
}

void AddSummary(NastranState *state, const Model *model) {
  // Elements without any node are a problem even when no card was faulty:
  // their connectivity would keep its labels.
  bool orphan_elements = model->num_elems > 0 && model->num_nodes == 0;
  if (state->num_messages == 0 && !orphan_elements && state->skipped_cards == 0) return;
  NasAddMessage(state, "Error processing Nastran file.");
  if (model->num_nodes == 0) NasAddMessage(state, "Zero nodes found in file.");
  if (model->num_elems == 0) NasAddMessage(state, "No connectivity information found in file.");
}

}  // namespace

int ProcessNastranFile(NastranState *state, Model *model) {
  if (!state || !model || !model->nodes || !model->elements) return 1;
  NasField fields[NAS_MAX_FIELDS];
  for (;;) {
    int count = Getline(state, fields, NAS_MAX_FIELDS);
    if (count > 1) DispatchCard(state, model, fields, count);
    if (!NasPeekLine(state)) break;
  }
  return 0;
}

int ReadNastranFile(std::FILE *stream, NastranState *state, Model *model) {
  if (!state || !model) return 0;
  state->stream = stream;
  // A mark an editor put before the first card is no part of it.
  QenSkipByteOrderMark(stream);
  state->has_pending = 0;
  state->num_wide = 0;
  DestroyModelMeshArrays(model);
  model->nodes = QenNew<Node *>(static_cast<std::size_t>(state->node_capacity));
  model->elements = QenNew<Element *>(static_cast<std::size_t>(state->elem_capacity));
  if (model->nodes && model->elements) {
    ProcessNastranFile(state, model);
  } else {
    DestroyModelMeshArrays(model);
    NasAddMessage(state, "Out of memory reading the file.");
    state->failed = 1;
    state->no_memory = 1;
  }
  AddSummary(state, model);
  return state->num_messages;
}
