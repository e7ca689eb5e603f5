// The die-face design record of the part.
#include <cstdlib>
#include <cstring>

#include "PmxRecord.h"
#include "matrix.h"
#include "mmodel.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

// Sets up, resets and frees the design record of a part and the outline lists it owns. The lists
// are made all together or not at all, so a null first list tells that none exist. The record is
// freed after its lists, because it holds the only pointers this code uses to reach them. The
// plain getters answer -1 when there is no record.
int InitializeDesignParameters(DesignParameters *dp) {
  if (!dp) return 1;
  std::int32_t word19 = dp->word19;  // left as it is
  std::memset(dp, 0, sizeof *dp);
  dp->vell_node = 0;
  dp->positioning = 1;
  dp->word19 = word19;
  return 0;
}

int CreateASetOutlines(PmxRecord *rc) {
  if (!rc) return 1;
  // Gathered locally, so a failure leaves the record's lists as they were. The return value is 0
  // then too; the caller has to look at the lists.
  Outline *made[PMX_NUM_LISTS] = {};
  for (Outline *&list : made) {
    list = CreateOutline();
    if (!list) {
      for (Outline *m : made) DeleteOutLineList(m);
      return 0;
    }
  }
  // Overwrites the pointers without freeing anything, so earlier lists must be deleted beforehand.
  std::memcpy(rc->lists, made, sizeof made);
  return 0;
}

int DeleteASetOutlines(PmxRecord *rc) {
  if (!rc) return 1;
  int sum = 0;
  for (Outline *&list : rc->lists) {
    sum += DeleteOutLineList(list);
    // Cleared so that a second call does not free the same list again.
    list = nullptr;
  }
  return sum;
}

PmxRecord *CreatePmxRecord(void) {
  PmxRecord *rc = QenMake<PmxRecord>();
  CreateASetOutlines(rc);
  if (!rc->lists[0]) {  // a record without lists would fail every later step
    std::free(rc);
    return nullptr;
  }
  rc->dp.positioning = 1;
  rc->recompute = 1;
  rc->from_saved = 1;
  SetDM4by4ToI(rc->part_matrix_pos);
  SetDM4by4ToI(rc->part_matrix_depth);
  SetDM4by4ToI(rc->binder_matrix_pos);
  SetDM4by4ToI(rc->binder_matrix_depth);
  return rc;
}

int DeletePmxRc(PmxRecord *rc) {
  if (!rc) return 0;
  int sum = DeleteASetOutlines(rc);
  std::free(rc);
  return sum;
}

// Touches only the symmetry fields; the lists and design parameters stay.
int InitializeSymmetryInformation(PmxRecord *rc) {
  if (!rc) return 1;
  rc->symm_kind = rc->symm_start = rc->symm_end = rc->symm_ref = 0;
  for (float &c : rc->symm_centre) c = 0.0f;
  return 0;
}

int ResetSymmetryInforToInitial(PmxRecord *rc) { return InitializeSymmetryInformation(rc); }

// The buffer must hold at least 8 bytes.
int InitializeDieGui(unsigned char *edit_marks) {
  if (!edit_marks) return 1;
  std::memset(edit_marks, 0, 8);
  return 0;
}

int GetSymmetryFlagFromPmxRc(const PmxRecord *rc) { return rc ? rc->symm_kind : -1; }
int GetStartSymmNodeFromPmxRc(const PmxRecord *rc) { return rc ? rc->symm_start : -1; }
int GetLastSymmNodeFromPmxRc(const PmxRecord *rc) { return rc ? rc->symm_end : -1; }

int PutMessageOnModelWin(Model *model, const char *) { return model && model->window ? 0 : 1; }

// Returning 0 does not promise a binder: *binder stays null when there is no second model.
int FindPartAndBinder(Model *model, Model **part, Model **binder) {
  if (!model || !part || !binder) return 1;
  *part = model;
  *binder = nullptr;
  const MModel *mm = model->elements ? model->mmodel : nullptr;
  if (!mm || mm->count < 2 || !mm->list1) return 0;
  if (mm->main) *part = mm->main;
  const ModelListMember *m = mm->list1;
  // Only the first two members count. If the first is the part, the second is the binder;
  // otherwise the first is.
  if (m->model == *part) m = m->next;
  *binder = m ? m->model : nullptr;
  return 0;
}
