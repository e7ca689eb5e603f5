#ifndef QEN_PREPARE_MODELS_H
#define QEN_PREPARE_MODELS_H
// The first steps of a profile run: read, prepare, check and group the meshes.

#include <cstdio>

struct Model;

struct RunModels {
  Model *part;
  Model *binder;  // null when the run has no binder
};

// Reads the part and, when present, the binder mesh, saying on the console
// what was not used and where the reader's report is. A mesh without
// elements, or one with shell element cards the reader does not read,
// counts as absent. 0 on success; 1 when the part cannot be used;
// 10 when memory runs out reading a mesh or making its mesh status.
int LoadRunModels(std::FILE *console, const char *part_path, const char *binder_path, RunModels *run);

// Preparation, mesh status, node order and full check of a freshly read
// model, which becomes kind 3. 0, or 10 when the mesh status cannot be made.
int PrepareRunModel(Model *model);

// Destroys binder then part, each mesh status before its model.
void DestroyRunModels(RunModels *run);

#endif
