// Card dispatch of the NASTRAN reader: GRID cards become nodes, shell element
// cards become elements that still hold node labels; shell element cards of
// other names are counted, other cards passed over.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model.h"
#include "nastran.h"
#include "qalloc.h"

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

// An id outside smallest..largest, or one no int holds (wide; the value
// clamped tells its sign), is refused, named as written.
void RefuseId(NastranState *state, int kind, const char *card, const char *field, int id, bool wide, int smallest,
              int largest) {
  if (!wide && id >= smallest && id <= largest) return;
  char text[NAS_MESSAGE_SIZE];
  NasLabelText(field, text, 24);
  if (id > largest || (wide && id > 0))
    NasRefuse(state, kind, "%s %s has an id larger than %d, the largest the run carries", card, text, largest);
  else
    NasRefuse(state, kind, "%s %s has an id smaller than %d, the smallest the run carries", card, text, smallest);
}

// A field as written, blanks left out, bytes that do not print shown as
// escapes.
void FieldText(const char *field, char *text, std::size_t size) {
  char squeezed[NAS_CARD_NAME_SIZE];
  std::size_t n = 0;
  for (const char *q = field; *q && n + 1 < sizeof squeezed; ++q)
    if (*q != ' ' && *q != '\n') squeezed[n++] = *q;
  squeezed[n] = '\0';
  NasPrintable(squeezed, NAS_CARD_NAME_SIZE, text, static_cast<int>(size));
}

// An id field that holds more than a whole number ("12x", "12.5") names no
// node or element the file can mean: the card is refused, named as written.
void RefuseNotWhole(NastranState *state, const char *card, const char *field) {
  char text[NAS_CARD_NAME_SIZE];
  FieldText(field, text, sizeof text);
  NasRefuse(state, NAS_REFUSE_NOT_WHOLE, "%s on line %i has the id %s, which is not a whole number", card,
            state->card_line, text);
}

// Field 3 of a GRID names the coordinate system its coordinates are given
// in; blank or 0 is the basic one, the only one the reader reads.
bool BasicSystem(const char *field) {
  const char *p = field + std::strspn(field, " \n");
  if (*p == '\0') return true;
  if (*p == '+' || *p == '-') ++p;
  const std::size_t zeros = std::strspn(p, "0");
  p += zeros;
  return zeros > 0 && p[std::strspn(p, " \n")] == '\0';
}

void CheckCoordinateSystem(NastranState *state, int label, const NasField *fields, int count) {
  if (count < 3 || BasicSystem(fields[2])) return;
  char text[NAS_CARD_NAME_SIZE];
  FieldText(fields[2], text, sizeof text);
  NasRefuse(state, NAS_REFUSE_FRAME,
            "GRID %d is given in coordinate system %s (its third field), which the reader does not read", label, text);
}

// A GRID coordinate that is no number a float holds reads as 0.0 with its
// report lines (CheckNastranNumber); the card is refused once, named with
// its first such field as written.
void RefuseCoordinate(NastranState *state, int label, int axis, const char *field, int why) {
  char text[NAS_MESSAGE_SIZE];
  const std::size_t a = std::strspn(field, " \t");
  NasPrintable(field + a, static_cast<int>(std::strcspn(field + a, "\r\n")), text, 32);
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = '\0';
  NasRefuse(state, NAS_REFUSE_COORDINATE, "GRID %d on line %i has the %c coordinate %s, which is %s", label,
            state->card_line, NasAxisLetter(axis), text,
            why == NAS_NUMBER_OUT_OF_RANGE ? "beyond the range of a float" : "not a number");
}

void ReadCoordinates(NastranState *state, Node *node, NasField *fields, int count) {
  int refused = 0, why = 0;
  for (int axis = 1; axis <= 3; ++axis) {
    const int field = 3 + axis;  // fields 4, 5, 6; a missing one is 0.0
    float value = 0.0f;
    const int rc = count >= field ? NasConvertCoordinate(fields[field - 1], &value) : 0;
    if (rc != 0) {
      CheckNastranNumber(fields[field - 1], axis, state);
      if (!refused) refused = axis, why = rc;
    }
    node->coord[0][axis - 1] = value;
  }
  if (refused) RefuseCoordinate(state, node->label, refused, fields[refused + 2], why);
}

// The line of the node's card, kept beside the node array.
bool KeepNodeLine(NastranState *state, int index) {
  if (index >= state->node_lines_capacity) {
    int *grown = QenResize(state->node_lines, static_cast<std::size_t>(state->node_capacity));
    if (!grown) return false;
    state->node_lines = grown;
    state->node_lines_capacity = state->node_capacity;
  }
  state->node_lines[index] = state->card_line;
  return true;
}

void ReadNodeCard(NastranState *state, Model *model, NasField *fields, int count) {
  if (!MakeRoom(&model->nodes, &state->node_capacity, model->num_nodes) || !KeepNodeLine(state, model->num_nodes)) {
    NasAddMessage(state, "Out of memory reading the node on line %i.", state->line_number);
    state->failed = 1;
    state->no_memory = 1;
    return;
  }
  int label = 0;
  const int converted = NasFieldToInt(fields[1], &label);
  if (converted == 3) {
    RefuseNotWhole(state, "GRID", fields[1]);
    return;
  }
  if (converted == 2) {
    NasAddMessage(state, "Node label out of range on line %i.", state->line_number);
    if (label > 0) RefuseId(state, NAS_REFUSE_NODE_ID, "GRID", fields[1], label, true, 0, NAS_LARGEST_SOLVER_ID);
    return;
  }
  // A negative label has no place in the label index.
  if (label < 0) {
    NasAddMessage(state, "Negative node label %d on line %i.", label, state->line_number);
    return;
  }
  RefuseId(state, NAS_REFUSE_NODE_ID, "GRID", fields[1], label, false, 0, NAS_LARGEST_SOLVER_ID);
  CheckCoordinateSystem(state, label, fields, count);
  Node *node = QenNew<Node>();
  if (!node) {
    NasAddMessage(state, "Out of memory reading the node on line %i.", state->line_number);
    state->failed = 1;
    state->no_memory = 1;
    return;
  }
  node->label = label;
  ReadCoordinates(state, node, fields, count);
  model->nodes[model->num_nodes++] = node;
  if (label > model->max_node_label) model->max_node_label = label;
  if (model->aux && label < model->aux->min_node_label) model->aux->min_node_label = label;
}

int ElementKind(int nodes) { return nodes == 3 ? ELEM_TRIA3 : nodes == 6 ? ELEM_TRIA6 : ELEM_QUAD4; }

// Only the first wide label of an element is reported.
void KeepWideLabel(NastranState *state, int elem_index, const char *field) {
  if (state->num_wide > 0 && state->wide[state->num_wide - 1].elem == elem_index) return;
  if (state->num_wide >= NAS_MAX_MESSAGES) return;  // its message would find no slot
  NasWideLabel &w = state->wide[state->num_wide++];
  w.elem = elem_index;
  FieldText(field, w.text, sizeof w.text);
}

// A node label of a connectivity field. A label that no int holds as written
// can name no node; nor can the values that mark entries.
int ConnectivityLabel(NastranState *state, int elem_index, const char *field) {
  int label = 0;
  const int converted = NasFieldToInt(field, &label);
  if (converted == 2 || converted == 3 || label <= NAS_WIDE_LABEL) {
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

void ReadElementCard(NastranState *state, Model *model, NasField *fields, int count, const char *name, int nodes) {
  int label = 0;
  const int converted = NasFieldToInt(fields[1], &label);
  if (converted == 3) {
    RefuseNotWhole(state, name, fields[1]);
    return;
  }
  const bool wide = converted == 2;
  // An id beyond the int range is refused as well: the element is lost.
  RefuseId(state, NAS_REFUSE_ELEMENT_ID, name, fields[1], label, wide, state->smallest_element_id,
           state->largest_element_id);
  if (wide) {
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

struct ElementCard {
  const char *name;
  int nodes;
};
const ElementCard kElementCards[] = {{"CQUAD4", 4}, {"CQUAD8", 8}, {"CTRIA3", 3}, {"CTRIA6", 6}};

// The file an INCLUDE names, as its first line gives it.
void RefuseInclude(NastranState *state) {
  const char *p = state->card_first + std::strspn(state->card_first, " \t") + std::strlen("INCLUDE");
  p += std::strspn(p, " \t");
  char name[NAS_MESSAGE_SIZE];
  NasPrintable(p, 60, name, sizeof name);
  std::size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') name[--n] = '\0';
  NasRefuse(state, NAS_REFUSE_INCLUDE, "INCLUDE%s%s on line %i names a file the reader does not follow", n ? " " : "",
            name, state->card_line);
}

void DispatchCard(NastranState *state, Model *model, NasField *fields, int count) {
  if (state->card_include) {
    RefuseInclude(state);
    return;
  }
  if (count < 2) return;
  if (NasCardIs(fields[0], "GRID")) {
    ReadNodeCard(state, model, fields, count);
    return;
  }
  for (const ElementCard &card : kElementCards)
    if (NasCardIs(fields[0], card.name)) {
      ReadElementCard(state, model, fields, count, card.name, card.nodes);
      return;
    }
  if (NasSkippedElementName(fields[0])) {
    NasCountSkippedCard(state, fields[0]);  // a lost element, unlike a CBAR
    return;
  }
  // GRID in lower case, or free field with a large field's name: a node
  // the reader would lose without a word.
  if (NasGridName(fields[0]))
    NasRefuse(state, NAS_REFUSE_GRID_FORM,
              "the GRID card on line %i is in a form the reader does not read: it reads GRID in capitals, in small, "
              "large or free field",
              state->card_line);
}

bool AnyRefused(const NastranState *state) {
  for (const NasRefusal &r : state->refused)
    if (r.count > 0) return true;
  return false;
}

void AddSummary(NastranState *state, const Model *model) {
  // Elements without any node are a problem even when no card was faulty:
  // their connectivity would keep its labels.
  bool orphan_elements = model->num_elems > 0 && model->num_nodes == 0;
  if (state->num_messages == 0 && !orphan_elements && state->skipped_cards == 0 && !AnyRefused(state)) return;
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
    if (count > 0) DispatchCard(state, model, fields, count);
    if (!NasPeekLine(state)) break;
  }
  return 0;
}

int ReadNastranFile(std::FILE *stream, NastranState *state, Model *model) {
  if (!state || !model) return 0;
  state->stream = stream;
  state->has_pending = 0;
  state->num_wide = 0;
  DestroyModelMeshArrays(model);
  model->nodes = QenNew<Node *>(static_cast<std::size_t>(state->node_capacity));
  model->elements = QenNew<Element *>(static_cast<std::size_t>(state->elem_capacity));
  if (model->nodes && model->elements) {
    ProcessNastranFile(state, model);
    state->element_cards = model->num_elems;
  } else {
    DestroyModelMeshArrays(model);
    NasAddMessage(state, "Out of memory reading the file.");
    state->failed = 1;
    state->no_memory = 1;
  }
  AddSummary(state, model);
  return state->num_messages;
}
