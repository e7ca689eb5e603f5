// Reader of a KMI file into a model: file, control and mesh blocks, and the
// order of all blocks.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bc.h"
#include "kmi_control.h"
#include "kmi_read.h"
#include "kmi_reader.h"
#include "kmo_reader.h"
#include "material.h"
#include "mmodel.h"
#include "elem_nodes.h"
#include "model.h"
#include "qalloc.h"
#include "topology.h"

namespace {

// Status of the mesh blocks.
enum {
  // Loads a KMI file into a model and fixes the order in which its blocks are read. LoadKMI takes
  // the id and control blocks first, since the control holds the node and element counts, then the
  // nodes, then the elements, whose node numbers are checked against the installed nodes.
  // ModelBlocks reads the rest, choosing the current or older form from the control. The readers
  // share one file position, so each must leave it where the next begins. LoadKMIFile adds model
  // creation, edges and names, and LoadKmiKmo the .kmo file of the same base.
  KMI_NODE_INCOMPLETE = 1,
  KMI_NODES_SHORT = 2,
  KMI_NO_MEMORY = 3,
  KMI_ELEMENT_INCOMPLETE = 4,
  KMI_ELEMENTS_SHORT = 5,
  KMI_NO_MESH = 6
};


bool BlockI(Model *model, KmoStream *s) {
  int r = model->idblock ? LoadIDBlock(model->idblock, s->file) : QenSkipToSeparator(s->file);
  // The two readers report the end of the file differently, as 255 or QEN_LINE_EOF.
  bool ended = model->idblock ? r == 255 : r == QEN_LINE_EOF;
  // Both read the file behind the stream's back, so its kind has to be set by hand.
  s->kind = ended ? QEN_LINE_EOF : QEN_LINE_SEPARATOR;
  return !ended;
}

void BlockII(Model *model, KmoStream *s) {
  if (KmoNext(s) == QEN_LINE_TEXT && QenHasTitlePrefix(s->line, "BLOCK II")) {
    s->kind = LoadControl(model->control, s->file) == 255 ? QEN_LINE_EOF : QEN_LINE_SEPARATOR;
    int *mode = KMIContValue(model->control, 5, 5);
    // The bit of value 4 moves from the control into the model state: 6 becomes 2 with state 0.
    // BlockIV sets the same state again through CheckContactFunction.
    if (*mode & 4) {
      *mode &= ~4;
      SetModelState(model, STATE_BLOCK2_MODE, 0);
    } else {
      SetModelState(model, STATE_BLOCK2_MODE, 1);
    }
    return;
  }
  std::fputs("Error in the Block II Header.\n", stderr);
  KmoSkip(s);
}

template <class T>
bool Install(std::vector<T *> &read, T ***array, int *count) {
  *count = 0;
  if (read.empty()) return true;
  *array = QenNew<T *>(read.size());
  if (*array == nullptr) return false;
  for (std::size_t i = 0; i < read.size(); ++i) (*array)[i] = read[i];
  *count = static_cast<int>(read.size());
  // Emptying the vector hands the records to the array. After a failure it stays full, and the
  // caller must free them.
  read.clear();
  return true;
}

// The arrays grow with the lines read; the count bounds them only.
int BlockIII(Model *model, KmoStream *s, int count) {
  int status = 0;
  std::vector<Node *> read;
  if (KmoNext(s) == QEN_LINE_TEXT && QenHasTitlePrefix(s->line, "BLOCK III")) {
    for (int i = 0; i < count; ++i) {
      if (KmoNext(s) != QEN_LINE_TEXT) {
        status = KMI_NODES_SHORT;
        break;
      }
      Node *nd = QenNew<Node>();
      if (nd == nullptr) {
        std::fputs("Could not allocate node space\n", stderr);
        status = KMI_NO_MEMORY;
        break;
      }
      // Stored before parsing, so an incomplete node keeps its place. Elements may name nodes from
      // 1 to num_nodes, and a dropped record would shorten that range.
      read.push_back(nd);
      std::vector<std::string> tok = KmiValues(s);
      nd->label = QenTokenInt(tok, 0);
      if (tok.size() < 4) {
        std::fprintf(stderr, "Error Reading Node: %d\n", nd->label);
        status = KMI_NODE_INCOMPLETE;
        continue;
      }
      for (int k = 0; k < 3; ++k) nd->coord[0][k] = static_cast<float>(QenToReal(tok[1 + k].c_str()));
      if (nd->label > model->max_node_label) model->max_node_label = nd->label;
    }
  }
  KmoSkip(s);
  if (!Install(read, &model->nodes, &model->num_nodes)) {
    for (Node *nd : read) std::free(nd);
    std::fputs("Could not allocate node space\n", stderr);
    return KMI_NO_MEMORY;
  }
  return status;
}

// An element's material is stored as a short, which cannot hold a number outside this range.
bool FitsShort(int v) { return v >= SHRT_MIN && v <= SHRT_MAX; }

// One element line; false when it is incomplete or names what cannot be.
bool ParseElement(const Model *model, const std::vector<std::string> &tok, Element *el, int nodes) {
  // Five values precede the node numbers, so an element with 4 nodes needs at least 9.
  if (tok.size() < static_cast<std::size_t>(5 + nodes)) return false;
  int material = QenToInt(tok[1].c_str());
  int kind = QenToInt(tok[4].c_str());
  if (!FitsShort(material) || kind < 0 || kind > 255) return false;
  for (int k = 0; k < nodes; ++k) {
    int id = QenToInt(tok[5 + k].c_str());
    // Relies on BlockIII having set num_nodes, so nodes must be read before elements.
    if (id < 1 || id > model->num_nodes) return false;
    el->conn[k] = id;
  }
  el->material = static_cast<short>(material);
  el->geom_flag = static_cast<unsigned char>(QenToInt(tok[2].c_str()));
  el->contact_step = QenToInt(tok[3].c_str());
  // Set only after all checks: BlockIV puts 0 here first, so a failed element counts as having no
  // nodes even if conn is partly filled.
  el->nodes = static_cast<unsigned char>(nodes);
  return true;
}

int BlockIV(Model *model, KmoStream *s, int count) {
  int status = 0;
  std::vector<Element *> read;
  if (KmoNext(s) == QEN_LINE_TEXT && QenHasTitlePrefix(s->line, "BLOCK IV")) {
    for (int i = 0; i < count; ++i) {
      if (KmoNext(s) != QEN_LINE_TEXT) {
        status = KMI_ELEMENTS_SHORT;
        break;
      }
      std::vector<std::string> tok = KmiValues(s);
      int kind = QenTokenInt(tok, 4);
      int nodes = ElementKindNodes(kind);
      Element *el = CreateElementRecord(kind, nodes);
      if (el == nullptr) {
        std::fputs("Could not allocate space for element nodes.\n", stderr);
        status = KMI_NO_MEMORY;
        break;
      }
      read.push_back(el);
      el->label = QenTokenInt(tok, 0);
      el->nodes = 0;
      if (!ParseElement(model, tok, el, nodes)) {
        std::fprintf(stderr, "Error reading element %d\n", el->label);
        status = KMI_ELEMENT_INCOMPLETE;
      }
      if (el->label > model->max_elem_label) model->max_elem_label = el->label;
    }
  }
  KmoSkip(s);
  if (!Install(read, &model->elements, &model->num_elems)) {
    // After a failed Install the records still belong to this vector.
    DestroyElements(read.data(), static_cast<int>(read.size()));
    std::fputs("Could not allocate space for element nodes.\n", stderr);
    return KMI_NO_MEMORY;
  }
  // Needs the element array in place, hence after Install.
  CheckContactFunction(model);
  return status;
}

// Each value has its own minimum: 4, 3, 3 passes, while 4, 3, 2 selects the older form.
bool CurrentForm(KMIControl *c) {
  return *KMIContValue(c, 1, 1) >= 4 && *KMIContValue(c, 1, 2) >= 3 && *KMIContValue(c, 1, 3) >= 3;
}

int CurrentFormBlocks(Model *model, std::FILE *f) {
  int r;
  // The first nonzero status ends the reading, which also leaves out FixMissingLines.
  if ((r = LoadKMIBlockVIII(model, f)) != 0) return r;
  if ((r = LoadKMIBlockIX(model, f)) != 0) return r;
  if ((r = LoadKMIBlockX(model, f, model->bc)) != 0) return r;
  if ((r = LoadKMIBlockXI(model, f, model->bc)) != 0) return r;
  if ((r = LoadKMIBlockXII(model, f)) != 0) return r;
  if ((r = LoadKMIBlockXIII(model, f, model->bc)) != 0) return r;
  if ((r = LoadKMIBlockXV(model, f, 1)) != 0) return r;
  if ((r = LoadKMIBlockXVI(model, f)) != 0) return r;
  if ((r = LoadKMIBlockXVII(model, f, 1)) != 0) return r;
  if ((r = LoadKMIBlockXVIII(model, f, 1)) != 0) return r;
  if ((r = LoadKMIBlockXIX(model, f, 1)) != 0) return r;
  if ((r = LoadKMIBlockXX(model, f, 1)) != 0) return r;
  if ((r = LoadKMIBlockXXI(model, f, 1)) != 0) return r;
  if ((r = LoadKMIBlockXXII(model, f, 1)) != 0) return r;
  // Has to wait for all the condition blocks above, since it covers the conditions they left
  // without a line id.
  FixMissingLines(model);
  return 0;
}

bool Ended(std::FILE *f) {
  // A C stream reports its end only after a read has met it, so one character is read and put
  // back.
  int c = std::fgetc(f);
  if (c == EOF) return true;
  std::ungetc(c, f);
  return false;
}

// Blocks V on.
int ModelBlocks(Model *model, std::FILE *f) {
  if (model->materials == nullptr) model->materials = gfCreateMatPrpBlk();
  LoadMaterialProperties(f, model->materials, &model->control);
  LoadKMIBlockVI(model, f);
  // Kept for later, as it also decides whether blocks XXX to XXXIII are read.
  const bool current = CurrentForm(model->control);
  if (current) {
    int r = CurrentFormBlocks(model, f);
    if (r != 0) return r;
  } else {
    char line[QEN_LINE_SIZE] = "";
    LoadBoundaryConditions(f, model->bc, model->control, model->idblock, line, model);
    if (model->bc) {
      // LoadBoundaryConditions has converted and emptied this list, so the count is taken from
      // what is left.
      model->bc->count = GetNumberOfBoundaryConditions(model);
      model->bc->model = model;
    }
  }
  LoadMaterialCurves(f, model->materials, &model->control);
  LoadIntegrationPoints(model, f);
  int status = LoadBCFriction(model, f);
  if (!current) return status;
  if ((status = LoadKMIBlockXXX(model, f, 1)) != 0) return status;
  if ((status = LoadKMIBlockXXXI(model, f, 1)) != 0) return status;
  if ((status = LoadKMIBlockXXXII(model, f, 1)) != 0) return status;
  return LoadKMIBlockXXXIII(model, f, 1);
}

}  // namespace

void CheckContactFunction(Model *model) {
  if (model == nullptr) return;
  int largest = 0;
  for (int e = 0; e < model->num_elems && model->elements; ++e)
    if (model->elements[e] != nullptr && model->elements[e]->contact_step > largest)
      largest = model->elements[e]->contact_step;
  // Steps of 3 and 9 give state 1, while a single 10 gives 0. Without elements largest stays 0,
  // which gives 1.
  SetModelState(model, STATE_BLOCK2_MODE, largest < 10 ? 1 : 0);
}

int LoadKMI(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) return 7;
  KmoStream s = KmoOpen(stream);
  if (!BlockI(model, &s)) return 255;
  if (model->control == nullptr) return 0;
  BlockII(model, &s);
  // Install overwrites the array pointers, so the old mesh has to go first.
  DestroyModelMeshArrays(model);
  int nodes = *KMILineValue(model->control, 1);
  int elems = *KMILineValue(model->control, 2);
  model->max_node_label = 0;
  model->max_elem_label = 0;
  if (nodes < 1 || elems < 1) return KMI_NO_MESH;
  int status = BlockIII(model, &s, nodes);
  if (status == KMI_NO_MEMORY) return status;
  int elem_status = BlockIV(model, &s, elems);
  // Incomplete nodes do not stop the loading, and a later status wins: 1 from the nodes and 5 from
  // the elements give 5, unless ModelBlocks returns a nonzero status of its own.
  if (elem_status != 0) status = elem_status;
  // A file may end after the mesh; the mesh status is then the result.
  if (status == KMI_NO_MEMORY || KmoEnded(&s) || Ended(stream)) return status;
  int tail = ModelBlocks(model, stream);
  return tail != 0 ? tail : status;
}

namespace {

// The JMI form's file, or the KMI file of the same stem when it is missing.
std::FILE *OpenKmiPath(const char *path, bool *jmi) {
  *jmi = false;
  std::size_t n = std::strlen(path);
  const char *ext = n >= 3 ? path + n - 3 : nullptr;
  if (ext == nullptr || (std::strcmp(ext, "jmi") != 0 && std::strcmp(ext, "JMI") != 0))
    return std::fopen(path, "r");
  std::FILE *f = std::fopen(path, "r");
  if (f != nullptr) {
    *jmi = true;
    return f;
  }
  std::string alt(path, n - 3);
  // The first letter sets the case: part.jmi falls back to part.kmi, PART.JMI to PART.KMI. The jmi
  // flag stays false, because no JMI file was opened.
  alt += ext[0] == 'j' ? "kmi" : "KMI";
  return std::fopen(alt.c_str(), "r");
}

void NameFromPath(IDBlock *id, const char *path) {
  if (id == nullptr) return;
  char *copy = QenStrDup(path);
  if (copy == nullptr) return;
  std::free(id->text1);
  id->text1 = copy;
  // text1 takes the path in any case, text2 only when empty. Each gets its own copy because they
  // are freed separately.
  if (id->text2 == nullptr || id->text2[0] == '\0') {
    char *second = QenStrDup(path);
    if (second != nullptr) {
      std::free(id->text2);
      id->text2 = second;
    }
  }
}

}  // namespace

Model *LoadKMIFile(const char *path, Model *anchor) {
  if (path == nullptr) return nullptr;
  bool jmi = false;
  std::FILE *f = OpenKmiPath(path, &jmi);
  if (f == nullptr) return nullptr;
  Model *model = CreateModel(anchor, 0, 0, 0);
  if (model == nullptr) {
    std::fclose(f);
    return nullptr;
  }
  // The status is not passed on, so callers get a model even when loading stopped early.
  LoadKMI(model, f);
  EdgeFormation(model);
  NameFromPath(model->idblock, path);
  std::fclose(f);
  // Set after LoadKMI, so that reading the control block cannot overwrite it.
  if (jmi && model->control) model->control->f[KMI_F_JMI_FLAG - 1] = 1;
  return model;
}

Model *LoadKmiKmo(const char *base) {
  if (base == nullptr) return nullptr;
  const std::string kmi = std::string(base) + ".kmi";
  const std::string kmo = std::string(base) + ".kmo";
  ModelWindow *window = CreateModelWindow(nullptr, 0);
  Model *model = LoadKMIFile(kmi.c_str(), nullptr);
  // A window that could not be created does not prevent the load; the model then has a null
  // window.
  if (window != nullptr) window->model = model;
  if (model == nullptr) {
    // No model took over the window, so it is released here.
    std::free(window);
    return nullptr;
  }
  model->window = window;
  LoadKMOFile(kmo.c_str(), model);
  return model;
}
