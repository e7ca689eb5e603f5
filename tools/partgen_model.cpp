// The part generator's model: built as the NASTRAN reader builds one,
// prepared as the profile run prepares its part, and written as the solver's
// input with the test run controls.
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kmi_control.h"
#include "kmi_writer.h"
#include "meshstatus.h"
#include "model.h"
#include "partgen_lib.h"
#include "prepare_models.h"
#include "qalloc.h"
#include "qclock.h"
#include "topology.h"

namespace partgen {

namespace {

// The sign of the fourth entry alone tells the two shapes apart, so no valid quadrilateral may
// carry a negative index there. The card writer and AddElements both ask here before they touch
// c[3].
bool IsTriangle(const std::array<int, 4> &c) { return c[3] < 0; }

// Fields are 8 columns wide. The third GRID field stays blank, and the elements carry 1 in their
// property field. FormatReal fills exactly 8 columns plus the terminator, hence the 9-byte
// buffers. A stream's error flag stays set, so the one ferror at the end answers for every print
// before it.
bool WriteCards(std::FILE *f, const Surface &s) {
  std::fprintf(f, "$ part generator: %zu nodes, %zu elements\nBEGIN BULK\n", s.nodes.size(), s.cells.size());
  char x[9], y[9], z[9];
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    meshgen::FormatReal(s.nodes[i].x, x);
    meshgen::FormatReal(s.nodes[i].y, y);
    meshgen::FormatReal(s.nodes[i].z, z);
    std::fprintf(f, "GRID    %8zu        %s%s%s\n", i + 1, x, y, z);
  }
  for (std::size_t e = 0; e < s.cells.size(); ++e) {
    const std::array<int, 4> &c = s.cells[e];
    if (IsTriangle(c))
      std::fprintf(f, "CTRIA3  %8zu       1%8d%8d%8d\n", e + 1, c[0] + 1, c[1] + 1, c[2] + 1);
    else
      std::fprintf(f, "CQUAD4  %8zu       1%8d%8d%8d%8d\n", e + 1, c[0] + 1, c[1] + 1, c[2] + 1, c[3] + 1);
  }
  std::fprintf(f, "ENDDATA\n");
  return std::ferror(f) == 0;
}

// The array gets one slot more than there are nodes, so an empty surface still asks for a non-zero
// size. num_nodes moves on with each stored node, so after an early return it counts just the
// nodes in place.
bool AddNodes(Model *m, const Surface &s) {
  m->nodes = QenNew<Node *>(s.nodes.size() + 1);
  if (!m->nodes) return false;
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    Node *n = QenNew<Node>();
    if (!n) return false;
    n->coord[0][0] = static_cast<float>(s.nodes[i].x);
    n->coord[0][1] = static_cast<float>(s.nodes[i].y);
    n->coord[0][2] = static_cast<float>(s.nodes[i].z);
    n->label = static_cast<int>(i) + 1;
    m->nodes[i] = n;
    m->num_nodes = n->label;
  }
  m->max_node_label = m->num_nodes;
  // With no nodes the least label is INT_MAX, which any later real label undercuts.
  if (m->aux) m->aux->min_node_label = m->num_nodes > 0 ? 1 : INT_MAX;
  return true;
}

bool AddElements(Model *m, const Surface &s) {
  m->elements = QenNew<Element *>(s.cells.size() + 1);
  if (!m->elements) return false;
  for (std::size_t i = 0; i < s.cells.size(); ++i) {
    const std::array<int, 4> &c = s.cells[i];
    const int count = IsTriangle(c) ? 3 : 4;
    Element *e = CreateElementRecord(count == 3 ? ELEM_TRIA3 : ELEM_QUAD4, count);
    if (!e) return false;
    // Connectivity holds labels, not indices: the triangle {0, 1, 2, -1} becomes 1, 2, 3. Its -1
    // is not copied, since count is 3.
    for (int k = 0; k < count; ++k) e->conn[k] = c[k] + 1;
    e->label = static_cast<int>(i) + 1;
    m->elements[i] = e;
    m->num_elems = e->label;
  }
  m->max_elem_label = m->num_elems;
  return true;
}

// What the reader leaves in the control record: the counts, automatic bend
// lines as read and the date.
void ResetControl(Model *m) {
  // Runs after AddNodes and AddElements, because it copies their final counts into the cleared
  // record.
  KMIControl *ctl = m->control;
  if (!ctl) return;
  std::memset(ctl, 0, sizeof *ctl);
  *KMILineValue(ctl, 1) = m->num_nodes;
  *KMILineValue(ctl, 2) = m->num_elems;
  *KMIContValue(ctl, 5, 5) = 3;
  *KMIContValue(ctl, 1, 4) = QenDateStamp();
}

// Line 1 values of block II that the writer sets itself and the test run
// needs otherwise.
const int kRunValues[] = {13, 22, 25, 26};

// Puts the record's run values into the first control line of the file.
int PatchControlLine(const std::string &path, KMIControl *ctl) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  in.close();
  std::size_t at = 0;
  while (at < lines.size() && lines[at].compare(0, 12, "block II  Co") != 0) ++at;
  // Covers both a missing heading, where at equals the line count, and a heading with no line
  // after it.
  if (at + 1 >= lines.size()) return 1;
  std::istringstream values(lines[at + 1]);
  std::vector<int> v;
  for (int x; values >> x;) v.push_back(x);
  // Reading stops at the first token that is no integer. Any count but 30 is refused here, before
  // the file is opened for writing, so a file of another layout stays as it was.
  if (v.size() != 30) return 1;
  // Control values are numbered from 1, so value 13 sits in v[12].
  for (int k : kRunValues) v[k - 1] = *KMILineValue(ctl, k);
  std::string text;
  for (int x : v) text += std::to_string(x) + " ";
  lines[at + 1] = text;
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return 1;
  for (const std::string &l : lines) std::fprintf(f, "%s\n", l.c_str());
  // The error flag has to be read before fclose, which ends the stream's life. fclose can itself
  // fail on the last buffered bytes.
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok ? 0 : 1;
}

}  // namespace

bool WriteNas(const std::string &path, const Surface &s) {
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = WriteCards(f, s);
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

Model *MakeModel(const Surface &s) {
  Model *m = CreateModel(nullptr, 0, 0, 1);
  if (!m) return nullptr;
  // From here on a failure destroys the partly built model, so the caller gets a whole model or
  // null.
  if (!AddNodes(m, s) || !AddElements(m, s)) {
    DestroyModel(m);
    return nullptr;
  }
  ResetControl(m);
  // A return of 0 counts as failure here, the reverse of the preparation calls below.
  if (EdgeFormation(m) == 0) {
    DestroyModel(m);
    return nullptr;
  }
  SetModelState(m, STATE_BC_OPENED, 1);
  SetModelState(m, STATE_READER, 0);
  return m;
}

RunMaterial DefaultMaterial() { return {0.031f, 0.22f, 1.0f, 78000.0f, 26000.0f}; }

// Returns 1 for a null model, 10 when the model's own preparation fails, else the result of
// PrepareSolverInput, which needs the prepared model.
int PreparePart(Model *model, const RunMaterial &m, const std::string &directory, const std::string &name) {
  if (!model) return 1;
  if (PrepareRunModel(model) != 0) return 10;
  return PrepareSolverInput(model, m, directory, name.c_str());
}

// Reads model->control unchecked, so callers must make sure it exists, as WriteKmi does. Value 26
// holds the steps beyond three: the default 3 gives 0, and 5 steps give 2.
void SetControls(Model *model, const Controls &c) {
  KMIControl *ctl = model->control;
  *KMILineValue(ctl, 13) = c.convergence ? 1 : 0;
  *KMILineValue(ctl, 22) = 1;
  *KMILineValue(ctl, 25) = 0;
  *KMILineValue(ctl, 26) = c.steps - 3;
  *KMIContValue(ctl, 5, 5) = 0;
}

// Needs the input file that PreparePart registers; without a FILE_KMI entry it returns 1 and
// writes nothing.
int WriteKmi(Model *model, const Controls &c) {
  if (!model || !model->control) return 1;
  FileName *input = FindFileByType(model, FILE_KMI);
  if (!input || !input->path) return 1;
  const std::string path = input->path;
  SetModelState(model, STATE_BLOCK2_MODE, 0);
  SetControls(model, c);
  if (SaveKMIFile(path.c_str(), model) != 0) return 1;
  // Set a second time because saving rebuilds the record, and PatchControlLine takes its values
  // from there.
  SetControls(model, c);
  return PatchControlLine(path, model->control);
}

// The mesh status is reached through the model, so it has to go first.
void DestroyPart(Model *model) {
  if (!model) return;
  if (model->mesh_status) DestroyMeshStatus(model->mesh_status);
  DestroyModel(model);
}

}  // namespace partgen
