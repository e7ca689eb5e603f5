#include "solver_inputs.h"

#include <string>

#include "kmi_control.h"
#include "kmi_writer.h"
#include "material.h"
#include "model.h"
#include "prepare_models.h"

namespace {

void MakeHead(MatPrpBlk *block, MatPrp *m) {
  if (block->head == m) return;
  MatPrp *prev = block->head;
  while (prev && prev->next != m) prev = prev->next;
  if (!prev) return;
  prev->next = m->next;
  if (block->tail == m) block->tail = prev;
  m->next = block->head;
  block->head = m;
}

// The model's block II mode cleared and the file written, as before a solve.
int WriteInput(Model *model) {
  SetModelState(model, STATE_BLOCK2_MODE, 0);
  FileName *input = FindFileByType(model, FILE_KMI);
  if (!input) return 1;
  int rc = SaveKMIFile(input->path, model);
  // The write replaced the record; print the path it registered.
  input = FindFileByType(model, FILE_KMI);
  std::printf("solver input %s: %d\n", input ? input->path : "", rc);
  return rc;
}

}  // namespace

int PrepareSolverInput(Model *model, const RunMaterial &material, const char *directory, const char *name) {
  if (!model || !model->materials) return 1;
  MatPrp *m = CreateMaterial(model->materials, 1);
  if (!m) return 1;
  MakeHead(model->materials, m);
  m->thickness = material.thickness;
  m->n = material.n;
  m->r = material.r;
  m->K = material.K;
  m->yield = material.yield;
  // The newest record of a type is the one the solve takes; older records
  // stay in the list rather than being dropped unfreed.
  FileName *old = model->files;
  while (old && old->prev) old = old->prev;
  FileName *head = AddFileName(old, FILE_KMI, (std::string(directory) + name).c_str());
  if (!head || head == old) return 1;  // out of memory: the list is as it was
  model->files = head;
  return 0;
}

int WriteSolverInputs(RunModels *run, const RunMaterial &material, const char *directory) {
  if (run->binder) {
    if (PrepareSolverInput(run->binder, material, directory, "qenLibPart-binder.kmi") != 0) return 2;
    if (WriteInput(run->binder) != 0) return 2;
  }
  if (PrepareSolverInput(run->part, material, directory, "qenLibPart.kmi") != 0) return 10;
  if (run->binder) *KMILineValue(run->part->control, 5) = 1;
  if (WriteInput(run->part) != 0) return 10;
  return 0;
}
