// Model creation and destruction.
#include "model.h"

#include <cstdlib>

#include "bc.h"
#include "geometry3d.h"
#include "kmi_control.h"
#include "material.h"
#include "matrix.h"
#include "meshstatus.h"
#include "mmodel.h"
#include "PmxRecord.h"
#include "qalloc.h"
#include "result.h"

namespace {

// Locates one two-bit field in the state bytes of a model: the index of the byte, then the
// position of the field's low bit.
struct StateField {
  int byte;
  int shift;
};

// The row order must match the STATE_ values, because GetModelState and SetModelState index the
// table with them directly. Fields that share a byte need shifts at least two apart;
// STATE_OPENING, for one, fills bits 2 and 3 of byte 2.
const StateField kStateFields[] = {
    {0, 0},  // STATE_RESULTS
    {1, 0},  // STATE_BC_OPENED
    {1, 2},  // STATE_RESULT_LOADING
    {2, 2},  // STATE_OPENING
    {2, 4},  // STATE_BINDER
    {2, 6},  // STATE_READER
    {3, 6},  // STATE_BLOCK2_MODE
};

void FreeAuxBlock(ModelAuxBlock *block) {
  if (!block) return;
  std::free(block->owned);
  std::free(block);
}

// Every part a new model owns; all or nothing.
struct ModelParts {
  // The initialisers all run even when an earlier one yields null, so Complete has to be asked
  // before any part is used. There is no destructor: leaving scope frees nothing, which lets
  // CreateModel hand the pointers over by plain copying.
  Model *model = QenNew<Model>();
  IDBlock *idblock = CreateIDBlock();
  KMIControl *control = CreateKMIControl();
  BCState *bc = CreateBCState();
  ModelAuxBlock *aux1 = QenNew<ModelAuxBlock>();
  ModelAuxBlock *aux2 = QenNew<ModelAuxBlock>();
  ModelAux *aux = QenNew<ModelAux>();
  MatPrpBlk *materials = gfCreateMatPrpBlk();
  double *matrix = QenNew<double>(16);
  ModelFriction *friction = QenNew<ModelFriction>();

  bool Complete() const {
    return model && idblock && control && bc && aux1 && aux2 && aux && materials && matrix && friction;
  }
  // Meant for a set that is not yet wired together, since it frees each part on its own, whichever
  // of them exist.
  void Release() {
    std::free(model);
    DestroyIDBlock(idblock);
    DestroyKMIControl(control);
    DestroyBCState(bc);
    FreeAuxBlock(aux1);
    FreeAuxBlock(aux2);
    std::free(aux);
    FreeMaterialBlock(materials);
    std::free(matrix);
    std::free(friction);
  }
};

// Side 1 puts the model before the anchor, any other value after it: with A, B and anchor B, side
// 1 gives A, M, B. The neighbour is relinked before the anchor's own pointer changes, as it is
// reached through that pointer.
void LinkModel(Model *model, Model *anchor, int side) {
  if (!anchor) return;
  if (side == 1) {
    model->next = anchor;
    model->prev = anchor->prev;
    if (anchor->prev) anchor->prev->next = model;
    anchor->prev = model;
  } else {
    model->prev = anchor;
    model->next = anchor->next;
    if (anchor->next) anchor->next->prev = model;
    anchor->next = model;
  }
}

}  // namespace

// The index is not checked; it must be 0 to 6, a row of kStateFields.
int GetModelState(const Model *model, int which) {
  const StateField &f = kStateFields[which];
  return (model->state[f.byte] >> f.shift) & 3;
}

void SetModelState(Model *model, int which, int value) {
  const StateField &f = kStateFields[which];
  unsigned char mask = static_cast<unsigned char>(3u << f.shift);
  // Only the low two bits of the value are kept, so 5 is stored as 1. Storing 2 in STATE_OPENING
  // when byte 2 holds 0xFF clears mask 0x0C to give 0xF3, then sets 0x08, leaving 0xFB.
  model->state[f.byte] = static_cast<unsigned char>((model->state[f.byte] & ~mask) | ((value & 3) << f.shift));
}

// Returns null when any part could not be made, with the anchor's list untouched. The two unnamed
// arguments have no effect.
Model *CreateModel(Model *anchor, int, int, int side) {
  ModelParts parts;
  if (!parts.Complete()) {
    parts.Release();
    return nullptr;
  }
  Model *m = parts.model;
  m->idblock = parts.idblock;
  m->control = parts.control;
  m->bc = parts.bc;
  m->bc->model = m;
  m->aux_block1 = parts.aux1;
  m->aux_block1->words[5] = -1;
  m->aux_block2 = parts.aux2;
  m->aux = parts.aux;
  for (int i = 0; i < 3; ++i) {
    m->min[i] = -10.0f;
    m->max[i] = 10.0f;
  }
  m->materials = parts.materials;
  m->materials->model = m;
  m->matrix = parts.matrix;
  SetDM4by4ToI(m->matrix);
  m->friction = parts.friction;
  m->friction->coefficient = 0.15;
  m->last_property_id = 1;
  // Linking comes last, so the list never shows a model whose parts are not yet in place.
  LinkModel(m, anchor, side);
  return m;
}

// A model leaves its container; the container goes with its last model. Any
// model that points at a container leaves it, elements or not, so a container
// never keeps a destroyed model. A container that lives on stays in the
// model's pointer until the window has been handed over.
static void LeaveContainer(Model *model) {
  MModel *mm = model->mmodel;
  if (!mm) return;
  if (mm->count >= 2) {
    DeleteOneModel(model, mm);
    return;
  }
  if (mm->count == 1) DeleteMModel(mm);
  model->mmodel = nullptr;
}

static void UnlinkModel(Model *model) {
  if (model->prev) model->prev->next = model->next;
  if (model->next) model->next->prev = model->prev;
  model->prev = nullptr;
  model->next = nullptr;
}

// Adds a destroy result to the sum and clears the pointer when it succeeded.
template <class T>
static void Tally(int &sum, T *&ptr, int result) {
  sum += result;
  if (result == 0) ptr = nullptr;
}

static void DestroyModelMesh(Model *model, int &sum) {
  if (model->elements) {
    // The entries go first and the pointer array only after they succeeded; on failure both the
    // array and the model's pointer to it stay.
    int r = DestroyElements(model->elements, model->num_elems);
    if (r == 0) std::free(model->elements);
    Tally(sum, model->elements, r);
  }
  if (model->nodes) {
    int r = DestroyNodes(model->nodes, model->num_nodes);
    if (r == 0) std::free(model->nodes);
    Tally(sum, model->nodes, r);
  }
  if (model->edges) {
    int r = DestroyEdges(model->edges, model->num_edges);
    if (r == 0) std::free(model->edges);
    Tally(sum, model->edges, r);
  }
  // The loop takes each slot by reference so that Tally clears the pointer in the model, not a
  // copy.
  for (EdgeList *&list : model->edge_list)
    if (list) Tally(sum, list, DestroyEdgeList(list));
}

// Accepts any record of the list, since it first walks back to the head.
static void FreeRecordList(ModelRecord *rec) {
  while (rec && rec->prev) rec = rec->prev;
  while (rec) {
    ModelRecord *next = rec->next;
    std::free(rec->name);
    std::free(rec);
    rec = next;
  }
}

// Returns 0 when the model is gone, or was null. Any other sum means the model record is still
// allocated, already out of its list, and keeps pointers to the counted parts that failed.
int DestroyModel(Model *model) {
  if (!model) return 0;
  LeaveContainer(model);
  UnlinkModel(model);
  int sum = 0;
  // Has to run before the container pointer is cleared, because DestroyModelWindow reads it to
  // find the model that takes over.
  if (model->window) sum += DestroyModelWindow(model);
  model->mmodel = nullptr;
  if (model->line_bcs) BCDestroyAllBoundaryConditions(model);
  if (model->idblock) Tally(sum, model->idblock, DestroyIDBlock(model->idblock));
  int control_result = DestroyKMIControl(model->control);
  Tally(sum, model->control, control_result);
  // The auxiliary blocks and the result are released only once the control is gone; if that fails
  // they stay with the model.
  if (control_result == 0) {
    FreeAuxBlock(model->aux_block1);
    FreeAuxBlock(model->aux_block2);
    model->aux_block1 = model->aux_block2 = nullptr;
    if (model->result) Tally(sum, model->result, DestroyResult(model->result));
  }
  if (model->materials) {
    int r = DestroyMaterialBlocks(model->materials);
    if (r == 0) std::free(model->materials);
    Tally(sum, model->materials, r);
  }
  if (model->geometries) Tally(sum, model->geometries, DestroyGeometryBlocks(model->geometries));
  if (model->bc) Tally(sum, model->bc, DestroyBCState(model->bc));
  DestroyModelMesh(model, sum);
  int cut_result = model->cut_sections ? DestroyCutSection(model->cut_sections) : 0;
  Tally(sum, model->cut_sections, cut_result);
  // The line set, geometry and editor results do not count towards the sum.
  if (model->line_state) BCDestroyLineState(model->line_state);
  model->line_state = nullptr;
  if (model->geometry) DestroyGeometry_3D(model);
  if (model->dialog) BCDestroyDialog(model->dialog);
  model->dialog = nullptr;
  // Without cut sections the result is 0, so these parts are freed then too; they stay only when
  // destroying the cut sections failed.
  if (cut_result == 0) {
    std::free(model->aux);
    std::free(model->matrix);
    std::free(model->matrix2);
    model->aux = nullptr;
    model->matrix = model->matrix2 = nullptr;
    DeletePmxRc(model->pmx);
    model->pmx = nullptr;
  }
  DestroyFileNameList(model->files);
  model->files = nullptr;
  FreeRecordList(model->records);
  model->records = nullptr;
  std::free(model->friction);
  model->friction = nullptr;
  DestroyVellBC(model->vellbc);
  model->vellbc = nullptr;
  if (sum == 0) std::free(model);
  return sum;
}

// Empties the model but keeps the record and its place in the list. A return of 1 can simply mean
// that there was no line state, or that the model was null.
int DestroyMeshInModel(Model *model) {
  if (!model) return 1;
  if (model->line_bcs) BCDestroyAllBoundaryConditions(model);
  if (model->dialog) BCDestroyDialog(model->dialog);
  model->dialog = nullptr;
  if (model->aux)
    for (int &w : model->aux->words) w = 0;
  DestroyModelMeshArrays(model);
  if (model->bc) DestroyBCState(model->bc);
  if (model->cut_sections) DestroyCutSection(model->cut_sections);
  int result = model->line_state ? BCDestroyLineState(model->line_state) : 1;
  // Cleared whatever the destroy calls returned, unlike in DestroyModel. A model has no boundary
  // condition state after this, so code that uses it later must test for null.
  model->bc = nullptr;
  model->cut_sections = nullptr;
  model->line_state = nullptr;
  model->line_bcs = nullptr;
  if (model->mesh_status && model->mesh_status->check) {
    // When a check is present, its result replaces the one from the line state.
    result = ClearCheckStatus(model->mesh_status);
    model->mesh_status->node_capacity = 0;  // the node array it measured is gone
  }
  return result;
}
