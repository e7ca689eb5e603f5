// Loading a NASTRAN file into a model: label conversion, compaction, control
// record, topology, and the report beside the input.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kmi_control.h"
#include "model.h"
#include "nastran.h"
#include "qalloc.h"
#include "qclock.h"
#include "topology.h"
#include "working_files.h"

namespace {

const int kControlModeWord = 3;

// Corner entries an element keeps after the label conversion.
int KeptNodes(const Element *elem) {
  if (elem->kind == ELEM_QUAD4 && elem->nodes == 8) return 4;
  if (elem->kind == ELEM_TRIA6 && elem->nodes == 6) return 3;
  return elem->nodes;
}

bool KnownShape(const Element *elem) {
  return ValidElementShape(elem->kind, elem->nodes) || (elem->kind == ELEM_QUAD4 && elem->nodes == 8);
}

void DropElement(Model *model, int i) {
  DestroyElements(&model->elements[i], 1);
  model->elements[i] = nullptr;
}

// Text of a label the element held beyond the int range; the table is in
// reading order, so a cursor that only moves forward finds it.
const char *WideLabelText(const NastranState *state, int elem_index, int *cursor) {
  while (*cursor < state->num_wide && state->wide[*cursor].elem < elem_index) ++*cursor;
  if (*cursor < state->num_wide && state->wide[*cursor].elem == elem_index) return state->wide[*cursor].text;
  return "";
}

void ReportMissedNode(NastranState *state, const Element *elem, int label, const char *wide_text) {
  if (label == NAS_WIDE_LABEL)
    NasAddMessage(state, " In Element: %d, Node: %s missed in the node list ", elem->label, wide_text);
  else
    NasAddMessage(state, " In Element: %d, Node: %d missed in the node list ", elem->label, label);
}

// Converts the node labels in order and keeps the corners. A CQUAD8 whose
// large-field card had no room for its last nodes converts its corners only.
bool ConvertElement(Model *model, Element *elem, NumberingHashTable *index, NastranState *state,
                    const char *wide_text) {
  int kept = KeptNodes(elem);
  int convert = elem->conn[elem->nodes - 1] == NAS_ABSENT_LABEL ? kept : elem->nodes;
  for (int k = 0; k < convert; ++k) {
    int id = 0;
    if (elem->conn[k] != NAS_WIDE_LABEL) ConvertNodeLabelToID(index, elem->conn[k], &id);
    if (id < 1 || id > model->num_nodes) {
      ReportMissedNode(state, elem, elem->conn[k], wide_text);
      return false;
    }
    elem->conn[k] = id;
  }
  if (elem->nodes == 6) elem->kind = ELEM_TRIA3;
  elem->nodes = static_cast<unsigned char>(kept);
  return true;
}

// Element array without the dropped entries; node array of exactly the nodes.
void CompactArrays(Model *model) {
  int kept = 0;
  for (int i = 0; i < model->num_elems; ++i)
    if (model->elements[i]) model->elements[kept++] = model->elements[i];
  for (int i = kept; i < model->num_elems; ++i) model->elements[i] = nullptr;
  model->num_elems = kept;
  // Shrinking cannot lose data; a failed shrink keeps the larger array.
  if (Element **elems = QenResize(model->elements, static_cast<std::size_t>(kept))) model->elements = elems;
  if (Node **nodes = QenResize(model->nodes, static_cast<std::size_t>(model->num_nodes))) model->nodes = nodes;
}

void ResetControl(Model *model) {
  KMIControl *ctl = model->control;
  if (!ctl) return;
  std::memset(ctl, 0, sizeof *ctl);
  *KMILineValue(ctl, 1) = model->num_nodes;
  *KMILineValue(ctl, 2) = model->num_elems;
  *KMIContValue(ctl, 5, 5) = kControlModeWord;  // automatic bend lines
}

// The messages, under a line naming the input when the report holds another
// mesh's lines; flushed, so that a full disk shows now. 0, or 1 when not
// written whole.
int PutMessages(const NastranState *state, const char *path, std::FILE *report, bool named) {
  if (!state || !report) return 1;
  if (named) std::fprintf(report, "Reading %s:\n", path);
  for (int i = 0; i < state->num_messages && i < NAS_MAX_MESSAGES; ++i)
    std::fprintf(report, "%s\n", state->messages[i]);
  // Written apart from the message slots, so that a full list cannot hide
  // them.
  if (state->skipped_cards > 0) {
    char names[NAS_SKIPPED_TEXT_SIZE];
    NasSkippedCardsText(state, names, sizeof names);
    std::fprintf(report, "Element cards not read: %s\n", names);
  }
  for (const std::string &line : NasRefusalLines(state)) std::fprintf(report, "%s\n", line.c_str());
  const bool written = std::fflush(report) == 0 && !std::ferror(report);
  return written ? 0 : 1;
}

// A link, FIFO or earlier report under the report's name gives way.
std::FILE *NewReport(const char *path) { return CreateNewStream(NasReportPath(path), "w"); }

}  // namespace

int NasWriteReport(const NastranState *state, const char *path) {
  std::FILE *report = NewReport(path);
  if (!report) return 1;
  int failed = PutMessages(state, path, report, false);
  if (std::fclose(report) != 0) failed = 1;
  return failed;
}

int NasAppendReport(const NastranState *state, const char *path, std::FILE *report) {
  return PutMessages(state, path, report, true);
}

namespace {

// The read's lines into the run's open report, or a report made anew,
// kept open for the next read when the caller asks and it was written.
void Report(const NastranState *state, const char *path, NasLoadInfo *info) {
  if (info->report) {
    info->report_failed = NasAppendReport(state, path, info->report);
    return;
  }
  if (!info->keep_report) {
    info->report_failed = NasWriteReport(state, path);
    return;
  }
  std::FILE *report = NewReport(path);
  info->report_failed = report ? PutMessages(state, path, report, false) : 1;
  if (report && info->report_failed) std::fclose(report);
  if (report && !info->report_failed) info->report = report;
}

// Reads, converts and reports; 0 when the model may be kept.
int LoadStream(const char *path, std::FILE *stream, NastranState *state, Model *model, NasLoadInfo *info) {
  ReadNastranFile(stream, state, model);
  info->element_cards = state->element_cards;
  LoadNAS(model, state);
  SetModelState(model, STATE_BC_OPENED, 1);
  SetModelState(model, STATE_READER, 0);
  info->messages = state->num_messages;
  info->skipped_cards = state->skipped_cards;
  NasSkippedCardsText(state, info->skipped_names, sizeof info->skipped_names);
  NasRefusalText(state, info->refused, sizeof info->refused);
  if (state->num_messages > 0) Report(state, path, info);
  if (state->failed || state->connectivity_errors >= NAS_CONNECTIVITY_LIMIT) return 1;
  // Connectivity that still holds labels must never leave the reader.
  if (model->num_elems > 0 && model->num_nodes == 0) return 1;
  return 0;
}

}  // namespace

NastranState *CreateNastranState(void) {
  NastranState *state = QenNew<NastranState>();
  if (!state) return nullptr;
  state->node_capacity = NAS_INITIAL_CAPACITY;
  state->elem_capacity = NAS_INITIAL_CAPACITY;
  state->largest_element_id = INT_MAX;
  state->smallest_element_id = INT_MIN;
  return state;
}

int DestroyNastranState(NastranState *state) {
  if (state) std::free(state->node_lines);
  std::free(state);
  return 0;
}

int ConvertQuadricElemAndNodeLabel(Model *model, NastranState *state) {
  if (!model || !state || !model->elements) return 1;
  NumberingHashTable index;
  if (NasBuildLabelIndex(model, &index, state) != 0) {
    NasAddMessage(state, "Out of memory building the node label index.");
    state->failed = 1;
    state->no_memory = 1;
    return 1;
  }
  int cursor = 0;
  for (int i = 0; i < model->num_elems; ++i) {
    Element *elem = model->elements[i];
    if (!elem) continue;
    // Shapes the topology cannot take never reach its tables.
    if (!KnownShape(elem)) {
      NasAddMessage(state, " In Element: %d, unknown element shape ", elem->label);
      DropElement(model, i);
    } else if (!ConvertElement(model, elem, &index, state, WideLabelText(state, i, &cursor))) {
      DropElement(model, i);
      ++state->missed_nodes;
    }
  }
  DeleteNumberingHashTable(&index);
  return 0;
}

int LoadNAS(Model *model, NastranState *state) {
  if (!model || !state || model->num_nodes < 1 || model->num_elems < 1) return 1;
  if (!model->nodes || !model->elements) return 1;
  NasMergeRepeatedGrids(model, state);
  if (ConvertQuadricElemAndNodeLabel(model, state) != 0) return 1;
  CompactArrays(model);
  ResetControl(model);
  if (EdgeFormation(model) == 0) {
    NasAddMessage(state, "Out of memory building the mesh topology.");
    state->failed = 1;
    state->no_memory = 1;
  }
  if (model->control) *KMIContValue(model->control, 1, 4) = QenDateStamp();
  return 1;
}

std::string NasReportPath(const char *path) {
  std::string text = path ? path : "";
  std::size_t slash = text.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  return dir + "NasReadError.txt";
}

Model *LoadNASFileReported(const char *path, Model *tmpl, NasLoadInfo *info) {
  NasLoadInfo none{};
  if (!info) info = &none;
  info->opened = 0;
  info->messages = 0;
  info->report_failed = 0;
  info->element_cards = 0;
  info->no_memory = 0;
  info->not_regular = 0;
  info->open_error = 0;
  info->skipped_cards = 0;
  info->skipped_names[0] = '\0';
  info->refused[0] = '\0';
  if (!path) return nullptr;
  std::FILE *stream = OpenInputStream(path, "r");
  if (!stream) {
    // No memory for the stream is no missing file.
    info->no_memory = errno == ENOMEM;
    info->not_regular = errno == ENXIO || errno == EISDIR;
    info->open_error = errno ? errno : EIO;
    return nullptr;
  }
  info->opened = 1;
  NastranState *state = CreateNastranState();
  Model *model = state ? CreateModel(tmpl, 0, 0, 1) : nullptr;
  if (!model || !model->aux) {
    if (model) DestroyModel(model);
    DestroyNastranState(state);
    std::fclose(stream);
    info->no_memory = 1;
    return nullptr;
  }
  model->aux->min_node_label = INT_MAX;
  if (info->solver_element_ids) {
    state->largest_element_id = NAS_LARGEST_SOLVER_ID;
    state->smallest_element_id = NAS_SMALLEST_SOLVER_ID;
  }
  int rejected = 1;
  try {
    rejected = LoadStream(path, stream, state, model, info);
  } catch (const std::bad_alloc &) {
    info->no_memory = 1;
  }
  info->no_memory |= state->no_memory;
  if (rejected != 0) {
    DestroyModel(model);
    model = nullptr;
  }
  DestroyNastranState(state);
  std::fclose(stream);
  return model;
}

Model *LoadNASFile(const char *path, Model *tmpl) { return LoadNASFileReported(path, tmpl, nullptr); }

int LoadNASFileIntoModel(const char *path, Model *model) {
  if (!path || !model) return 1;
  std::FILE *stream = OpenInputStream(path, "r");
  if (!stream) return 1;
  NastranState *state = CreateNastranState();
  if (!model->aux) model->aux = QenNew<ModelAux>();
  if (!state || !model->aux) {
    DestroyNastranState(state);
    std::fclose(stream);
    return 1;
  }
  model->max_node_label = 0;
  model->max_elem_label = 0;
  model->aux->min_node_label = INT_MAX;
  NasLoadInfo info{};
  int rejected = LoadStream(path, stream, state, model, &info);
  // A rejected file leaves no half-read mesh behind.
  if (rejected) DestroyModelMeshArrays(model);
  DestroyNastranState(state);
  std::fclose(stream);
  return rejected;
}
