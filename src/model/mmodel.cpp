// The multiple-model container: member lists, membership and the binder.

#include <cstdlib>
#include <cstring>

#include "geometry3d.h"
#include "mmodel.h"
#include "model.h"
#include "qalloc.h"
#include "qassert.h"

// ---- Member lists -------------------------------------------------------

static ModelListMember *CreateModelListMember(void) { return QenNew<ModelListMember>(); }

// 0, or 1 for a null model, a negative count or no memory.
static int AddModelInDLMList(Model *model, ModelListMember *list) {
  // Only the first member's count is kept up to date; it stands for the whole list.
  if (model == nullptr || list == nullptr || list->count < 0) return 1;
  // A fresh list is one member without a model, which is filled in place rather than followed by a
  // second.
  if (list->count == 0 && list->model == nullptr) {
    list->model = model;
    list->count = 1;
    return 0;
  }
  // Members are appended at the end, so list order is the order of adding.
  ModelListMember *last = list;
  while (last->next != nullptr) last = last->next;
  ModelListMember *member = CreateModelListMember();
  if (member == nullptr) return 1;
  member->model = model;
  member->prev = last;
  last->next = member;
  list->count++;
  return 0;
}

// Returns the first match, or null; a null list simply has none.
static ModelListMember *FindMember(ModelListMember *list, const Model *model) {
  for (ModelListMember *m = list; m != nullptr; m = m->next)
    if (m->model == model) return m;
  return nullptr;
}

// A null model is ruled out first, since it would otherwise match the empty member of a fresh
// list.
static bool InList(ModelListMember *list, const Model *model) {
  return model != nullptr && FindMember(list, model) != nullptr;
}

// The first member keeps its address: the second member's content moves into
// it. The only member is freed and the list becomes null.
static void DeleteModelInDBLinkList(ModelListMember **list, const Model *model) {
  // The count lives in this member, which is why it stays and takes over its successor's content.
  // Deleting A from A, B, C frees B's member and leaves B, C with a count of 2.
  ModelListMember *first = *list;
  ModelListMember *m = FindMember(first, model);
  if (m == nullptr) return;
  if (m == first) {
    ModelListMember *second = first->next;
    if (second == nullptr) {
      // The count goes with the member, so this path must not reach the decrement below.
      std::free(first);
      *list = nullptr;
      return;
    }
    first->model = second->model;
    first->next = second->next;
    if (second->next != nullptr) second->next->prev = first;
    std::free(second);
  } else {
    m->prev->next = m->next;
    if (m->next != nullptr) m->next->prev = m->prev;
    std::free(m);
  }
  first->count--;
}

// Frees the members only; the models they point to are left alone.
static void DeleteWholeDBLinkList(ModelListMember *list) {
  while (list != nullptr && list->prev != nullptr) list = list->prev;
  while (list != nullptr) {
    ModelListMember *next = list->next;
    std::free(list);
    list = next;
  }
}

// ---- Model chain ---------------------------------------------------------

// The far end of the chain through the next links.
static Model *GetHeadFromAList(Model *model) {
  // A link to itself or back to the starting model also ends the walk, so such a chain cannot loop
  // forever.
  Model *m = model;
  while (m->next != nullptr && m->next != m && m->next != model) m = m->next;
  return m;
}

// Counts the model itself plus those reached through next and through prev. From the middle of an
// open chain of three that is 1 + 1 + 1 = 3.
static int CountingModelsInList(Model *model) {
  int n = 1;
  for (Model *m = model->next; m != nullptr && m != model; m = (m->next == m ? nullptr : m->next))
    ++n;
  for (Model *m = model->prev; m != nullptr && m != model; m = (m->prev == m ? nullptr : m->prev))
    ++n;
  return n;
}

// ---- Container -----------------------------------------------------------

static void FreeContainer(MModel *mm) {
  // Copes with a half-built container, as both the list release and std::free accept null.
  DeleteWholeDBLinkList(mm->list1);
  DeleteWholeDBLinkList(mm->list2);
  std::free(mm->mode);
  std::free(mm);
}

// If the second append fails, the first is not undone; CreateMultipleModel then throws the whole
// container away.
static int AddToBothLists(MModel *mm, Model *model) {
  if (AddModelInDLMList(model, mm->list1) != 0) return 1;
  if (AddModelInDLMList(model, mm->list2) != 0) return 1;
  return 0;
}

// Mode 0 takes in the given model alone, mode 1 its whole chain. Returns null for a null model,
// another mode or lack of memory.
MModel *CreateMultipleModel(Model *model, int mode) {
  if (model == nullptr || (mode != 0 && mode != 1)) return nullptr;
  MModel *mm = QenNew<MModel>();
  if (mm == nullptr) return nullptr;
  mm->list1 = CreateModelListMember();
  mm->list2 = CreateModelListMember();
  if (mm->list1 == nullptr || mm->list2 == nullptr) {
    FreeContainer(mm);
    return nullptr;
  }
  int failed = 0;
  int chained = CountingModelsInList(model);
  if (mode == 0 || chained == 1) {
    mm->main = model;
    failed = AddToBothLists(mm, model);
  } else {
    // The main model is the far end through next; the loop then follows prev, so in an open chain
    // A, B, C linked by next the lists read C, B, A.
    mm->main = GetHeadFromAList(model);
    Model *m = mm->main;
    for (int i = 0; i < chained && m != nullptr && failed == 0; ++i, m = m->prev)
      failed = AddToBothLists(mm, m);
  }
  if (failed != 0) {
    FreeContainer(mm);
    return nullptr;
  }
  mm->count = mm->list1->count;
  // Done only after nothing can fail any more, so that no model is left pointing at a freed
  // container.
  for (ModelListMember *m = mm->list1; m != nullptr; m = m->next) m->model->mmodel = mm;
  return mm;
}

// Makes a missing list; false when memory runs out.
static bool EnsureList(ModelListMember **list, bool *made) {
  *made = false;
  if (*list != nullptr) return true;
  *list = CreateModelListMember();
  *made = *list != nullptr;
  // made tells the caller that this call created the list, which decides whether DropMadeList may
  // take it back.
  return *made;
}

static void DropMadeList(ModelListMember **list, bool made) {
  // A list that existed before the call, or has received a model since, is kept.
  if (made && *list != nullptr && (*list)->model == nullptr) {
    std::free(*list);
    *list = nullptr;
  }
}

// Appends the model to both lists, creating the container if there is none. A model that is
// already a member is appended again. On lack of memory an existing container is returned
// unchanged, so the return value does not show whether the model got in.
MModel *AddOneModel(Model *model, MModel *mm) {
  if (model == nullptr) return mm;
  if (mm == nullptr) return CreateMultipleModel(model, 0);
  bool made1 = false, made2 = false;
  // Both lists are secured before either is changed, which keeps the undo work small.
  if (!EnsureList(&mm->list1, &made1)) return mm;
  if (!EnsureList(&mm->list2, &made2)) {
    DropMadeList(&mm->list1, made1);
    return mm;
  }
  if (AddModelInDLMList(model, mm->list1) != 0) {
    DropMadeList(&mm->list1, made1);
    DropMadeList(&mm->list2, made2);
    return mm;
  }
  if (AddModelInDLMList(model, mm->list2) != 0) {
    // Undo the first append so that both lists agree.
    ModelListMember *last = mm->list1;
    while (last->next != nullptr) last = last->next;
    // The model sits in the only member, so the list is dropped whole; otherwise just the last
    // member is cut off.
    if (last == mm->list1) {
      std::free(mm->list1);
      mm->list1 = nullptr;
    } else {
      last->prev->next = nullptr;
      std::free(last);
      mm->list1->count--;
    }
    DropMadeList(&mm->list2, made2);
    return mm;
  }
  // Applies when the container has been emptied: the next model added becomes the main one.
  if (mm->main == nullptr) mm->main = model;
  mm->count++;
  model->mmodel = mm;
  return mm;
}

// Takes the model out of both lists; neither the model nor the container is freed, even when the
// last member goes. A null model gives null, not mm.
MModel *DeleteOneModel(Model *model, MModel *mm) {
  if (model == nullptr || mm == nullptr) return nullptr;
  QEN_ASSERT(InList(mm->list1, model));
  // Saved first because it decides below whether the container is now empty.
  int was = mm->count;
  DeleteModelInDBLinkList(&mm->list1, model);
  DeleteModelInDBLinkList(&mm->list2, model);
  if (was <= 1) {
    mm->main = nullptr;
    DeleteWholeDBLinkList(mm->list1);
    DeleteWholeDBLinkList(mm->list2);
    mm->list1 = nullptr;
    mm->list2 = nullptr;
  } else if (mm->main == model) {
    // The main role passes to the first member left in list 1.
    mm->main = mm->list1 != nullptr ? mm->list1->model : nullptr;
  }
  mm->count = was > 0 ? was - 1 : 0;
  return mm;
}

// Frees the container with its lists and mode record; the models live on. Returns 1 for null.
int DeleteMModel(MModel *mm) {
  if (mm == nullptr) return 1;
  FreeContainer(mm);
  return 0;
}

MModel *UpdateDisplayModelList(Model *model, int flag, MModel *mm) {
  // The models here carry no display record; only list 2 is kept.
  if (model == nullptr || mm == nullptr) return mm;
  // Flag 1 adds the model unless it is present, flag 0 removes it, and other values change
  // nothing. List 1, the count and the main model are not affected.
  if (flag == 1) {
    if (InList(mm->list2, model)) return mm;
    bool made = false;
    if (!EnsureList(&mm->list2, &made)) return mm;
    if (AddModelInDLMList(model, mm->list2) != 0) DropMadeList(&mm->list2, made);
  } else if (flag == 0) {
    DeleteModelInDBLinkList(&mm->list2, model);
  }
  return mm;
}

// Moves b to just before a in the model chain: x, a, b, y becomes x, b, a, y.
void SortMultipleModels(Model *a, Model *b) {
  if (a == nullptr || b == nullptr || a == b) return;
  // Unlinking b must come first. If b already stands before a, this resets a->prev, which would
  // otherwise make b its own predecessor below.
  if (b->prev != nullptr) b->prev->next = b->next;
  if (b->next != nullptr) b->next->prev = b->prev;
  b->prev = a->prev;
  if (a->prev != nullptr) a->prev->next = b;
  b->next = a;
  a->prev = b;
}

// Gives 1 only for a model with elements in a container of exactly two models with binder_mode 1
// and a mode record; -1 stands for a null model.
int GetDeleteModelNumberFlg(Model *model) {
  if (model == nullptr) return -1;
  if (model->elements == nullptr) return 0;
  const MModel *mm = model->mmodel;
  if (mm != nullptr && mm->binder_mode == 1 && mm->count == 2 && mm->mode != nullptr) return 1;
  return 0;
}

void DisplayMModel(MModel *) {}

// ---- Binder --------------------------------------------------------------

// The binder is list 1's first model unless that is the main model; then the
// model just before the main model in the model chain.
static Model *FindBinder(const MModel *mm) {
  if (mm->main == nullptr || mm->list1 == nullptr) return nullptr;
  Model *binder = mm->list1->model;
  if (binder != mm->main) return binder;
  // Reached for containers fresh from CreateMultipleModel, since it puts the main model first in
  // list 1. The result is null if nothing precedes the main model or its link points to itself.
  binder = mm->main->prev;
  return binder != mm->main ? binder : nullptr;
}

// Appends copies of the main model's records to the binder's list; stops at
// the first copy that cannot be made.
static void CopyModelRecords(const Model *from, Model *to) {
  // Either pointer may stand in mid-list, so the source is rewound to its start and the target run
  // forward to its end.
  const ModelRecord *r = from->records;
  while (r != nullptr && r->prev != nullptr) r = r->prev;
  ModelRecord *tail = to->records;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  for (; r != nullptr; r = r->next) {
    ModelRecord *copy = QenNew<ModelRecord>();
    if (copy == nullptr) return;
    if (r->name != nullptr) {
      copy->name = QenStrDup(r->name);
      if (copy->name == nullptr) {
        std::free(copy);
        return;
      }
    }
    // Linked only once complete, so a failure leaves the target with whole records. Of the
    // contents, just the name is copied, as a string of its own.
    copy->prev = tail;
    if (tail != nullptr)
      tail->next = copy;
    else
      to->records = copy;
    tail = copy;
  }
}

// Clones the window contents; the target keeps its own chain links.
static void CopyWindowRecord(const ModelWindow *from, ModelWindow *to) {
  std::memcpy(to->words, from->words, sizeof(to->words));
}

// Brings a binder into the container: copies the main model's records, ensures a window, adds it
// to the lists, takes over the main window's contents, positions it if the mode asks for that,
// then opens it and marks its state. The early returns leave the steps already taken in place.
void ProcessBinderInMModel(MModel *mm, Model *binder) {
  if (mm == nullptr || mm->main == nullptr || binder == nullptr || binder == mm->main) return;
  mm->opened = 1;
  mm->add_mode = 1;
  CopyModelRecords(mm->main, binder);
  if (binder->window == nullptr) {
    binder->window = CreateModelWindow(nullptr, 0);
    if (binder->window == nullptr) return;
  }
  binder->mmodel = mm;
  AddOneModel(binder, mm);
  // AddOneModel returns the container on failure too, so membership is the only sign of success.
  // If it failed, the back link set above is withdrawn.
  if (!InList(mm->list1, binder)) {
    binder->mmodel = nullptr;
    return;
  }
  if (mm->main != nullptr && mm->count >= 2) {
    if (mm->main->window == nullptr) return;
    CopyWindowRecord(mm->main->window, binder->window);
    binder->window->model = binder;
  }
  if (mm->count >= 1) mm->opened = 1;
  // This test looks at word[0]; ProcessingLoadBinder itself goes on only if word[1] is 1.
  if (mm->binder_mode == 1 && mm->mode != nullptr && mm->mode->word[0] == 2)
    ProcessingLoadBinder(mm);
  if (mm->opened)
    OpenModelEvent(binder, 1);
  else
    OpenPartWindow(binder, binder->window);
  DisplayMModel(mm);
  if (mm->mode != nullptr) mm->mode->word[2] = 1;
  SetModelState(binder, STATE_BINDER, 1);
}

// Places the binder against the main model, provided the mode record has word[1] set to 1 and a
// binder can be found.
void ProcessingLoadBinder(MModel *mm) {
  if (mm == nullptr || mm->mode == nullptr || mm->mode->word[1] != 1) return;
  Model *binder = FindBinder(mm);
  if (binder == nullptr) return;
  mm->mode->word[2] = 1;
  if (binder->load_flag != 0) {
    // The extents must be fresh, because AdjustBinderZCoord computes the shift from the binder's
    // highest z.
    FindMeshMinMax(binder);
    AdjustBinderZCoord(mm);
  }
}

// Moves every point of the curves in z and widens the binder's z range to hold it. The caller
// resets that range first, or the old position would stay in it.
static void ShiftCurveList(Curve *head, float shift, Model *binder) {
  for (Curve *c = head; c != nullptr; c = c->next) {
    for (GeometryPoint *p = c->first; p != nullptr; p = p->next) {
      p->z += shift;
      if (p->z < binder->min[2]) binder->min[2] = p->z;
      if (p->z > binder->max[2]) binder->max[2] = p->z;
    }
  }
}

// Shifts the binder in z so that its top lies below the main model by the gap plus a fifth of that
// model's height. A binder without geometry is left where it is.
void AdjustBinderZCoord(MModel *mm) {
  if (mm == nullptr) return;
  Model *binder = FindBinder(mm);
  if (binder == nullptr || binder->geometry == nullptr) return;
  const Model *part = mm->main;
  // With the main model from 0 to 10, the binder from 5 to 8 and a gap of 1, this is (0 - 8) - 1 -
  // 2 = -11, which moves the binder to -6 up to -3.
  float shift = (part->min[2] - binder->max[2]) - mm->gap - 0.2f * (part->max[2] - part->min[2]);
  // Added up over calls, so the field holds the total displacement.
  mm->shift += shift;
  // An inverted range at the limits of float: the first point met replaces both ends.
  binder->min[2] = 3.4028235e38f;
  binder->max[2] = -3.4028235e38f;
  for (Surface *s = binder->geometry->surf_head; s != nullptr; s = s->next) {
    ShiftCurveList(s->bound_head, shift, binder);
    ShiftCurveList(s->curve2_head, shift, binder);
  }
  if (binder->nodes == nullptr) return;
  // Mesh nodes move by the same amount to stay with the surfaces, but the range above is taken
  // from the curve points alone.
  for (int i = 0; i < binder->num_nodes; ++i)
    if (binder->nodes[i] != nullptr) binder->nodes[i]->coord[0][2] += shift;
}
