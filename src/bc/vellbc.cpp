/*
 * Creates and frees the condition record and gives it one level of undo: a saved copy hangs off
 * the live record until it is either copied back over it or dropped.
 */
#include <cstdlib>

#include "bc.h"
#include "qalloc.h"
#include "vellbc.h"

VellBC *CreateVellBC(void) { return QenMake<VellBC>(); }

int DestroyVellBC(VellBC *vb) {
  if (!vb) return 1;
  DestroyVellBC(vb->saved);
  std::free(vb);
  return 0;
}

void VBSetupTempCopy(VellBC *vb) {
  // A copy already held stays, so repeated calls keep the oldest state.
  if (!vb || vb->saved) return;
  VellBC *copy = QenMake<VellBC>();
  *copy = *vb;
  vb->saved = copy;
}

void VBDiscardChanges(VellBC *vb) {
  if (!vb || !vb->saved) return;
  VellBC *copy = vb->saved;
  *vb = *copy;
  vb->saved = nullptr;
  std::free(copy);
}

void VBKeepChanges(VellBC *vb) {
  if (!vb || !vb->saved) return;
  std::free(vb->saved);
  vb->saved = nullptr;
}
