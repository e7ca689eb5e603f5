// The window record of a model.

#include <cstdlib>
#include <cstring>

#include "mmodel.h"
#include "model.h"
#include "qalloc.h"

// Side 0 puts the window before the anchor, any other value after it, so side 1 means the opposite
// of what it means in LinkModel. Without an anchor the record is returned unlinked.
ModelWindow *CreateModelWindow(ModelWindow *anchor, int side) {
  ModelWindow *w = QenNew<ModelWindow>();
  if (w == nullptr || anchor == nullptr) return w;
  if (side != 0) {
    w->prev = anchor;
    w->next = anchor->next;
    if (anchor->next != nullptr) anchor->next->prev = w;
    anchor->next = w;
  } else {
    w->next = anchor;
    w->prev = anchor->prev;
    if (anchor->prev != nullptr) anchor->prev->next = w;
    anchor->prev = w;
  }
  return w;
}

int DestroyModelWindow(Model *model) {
  // With no window to destroy the result is 1; DestroyModel tests for one first, so this never
  // enters its sum.
  if (model == nullptr || model->window == nullptr) return 1;
  ModelWindow *w = model->window;
  if (w->prev != nullptr) w->prev->next = w->next;
  if (w->next != nullptr) w->next->prev = w->prev;
  std::memset(w, 0, sizeof(*w));
  std::free(w);
  model->window = nullptr;
  // The window of the container's second model takes over that model.
  MModel *mm = model->mmodel;
  // The container is still reachable here because LeaveContainer keeps the pointer when other
  // models remain.
  if (mm != nullptr && mm->count >= 2 && mm->list1 != nullptr && mm->list1->next != nullptr) {
    Model *second = mm->list1->next->model;
    if (second != nullptr && second->window != nullptr) second->window->model = second;
  }
  return 0;
}

int OpenPartWindow(Model *, ModelWindow *) { return 0; }
