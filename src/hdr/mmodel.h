#ifndef QEN_MMODEL_H
#define QEN_MMODEL_H
// Multiple-model container of part and binder, and the model window record.

struct Model;

// A list is identified by its first member, which keeps its address while
// members leave.
struct ModelListMember {
  Model *model;
  ModelListMember *prev;
  ModelListMember *next;
  int count;  // kept in the list's first member
};

// Mode record made by the run driver.
struct MModelMode {
  int word[3];  // 0 loading kind (2 = place the binder), 1 processing switch, 2 binder processed
};

struct MModel {
  Model *main;
  ModelListMember *list1;  // all models
  ModelListMember *list2;  // displayed models
  int count;
  float gap;
  float shift;
  MModelMode *mode;
  int binder_mode;
  int opened;
  int add_mode;
};

struct ModelWindow {
  ModelWindow *prev;
  ModelWindow *next;
  Model *model;
  int words[16];
};

// Mode 0: the container holds the model alone; mode 1: every model of the
// chain from its far end backwards. Each model taken in gets its container
// pointer set. Null for a null model, another mode or no memory.
MModel *CreateMultipleModel(Model *model, int mode);
// Appends the model to both lists (a new container when mm is null, then null
// when memory runs out). On an allocation failure the container is unchanged.
MModel *AddOneModel(Model *model, MModel *mm);
// The model must be a member of list 1.
MModel *DeleteOneModel(Model *model, MModel *mm);
int DeleteMModel(MModel *mm);
void ProcessBinderInMModel(MModel *mm, Model *binder);
void ProcessingLoadBinder(MModel *mm);
void AdjustBinderZCoord(MModel *mm);
MModel *UpdateDisplayModelList(Model *model, int flag, MModel *mm);
void SortMultipleModels(Model *a, Model *b);
int GetDeleteModelNumberFlg(Model *model);
void DisplayMModel(MModel *mm);

// Side non-zero: after the anchor, 0: before it.
ModelWindow *CreateModelWindow(ModelWindow *anchor, int side);
int DestroyModelWindow(Model *model);
void OpenModelEvent(Model *model, int flag);
int OpenPartWindow(Model *model, ModelWindow *window);
// Rebuilds the model's second edge list: the free edges in ascending id order.
void InterBoundaryList(Model *model);

// The profile code's preparation of a freshly read model.
void OpenModelEventStriped(Model *model);

#endif
