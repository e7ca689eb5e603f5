#ifndef QEN_SOLVER_INPUTS_H
#define QEN_SOLVER_INPUTS_H
// The solver input files of a profile run: materials, file names and the KMI
// files of binder and part.

#include <cstdio>

struct Model;
struct RunModels;

// The material values of the configuration's fifth line.
struct RunMaterial {
  float thickness;
  float n;
  float r;
  float K;
  float yield;
};

// Makes the configured material the head of the model's material block and
// registers directory + name as its type-1 file. 0, or 1 when out of memory.
int PrepareSolverInput(Model *model, const RunMaterial &material, const char *directory, const char *name);

// Writes the KMI files of binder (when present) and part, printing each path
// and result. 0; 2 when the binder's file fails; 10 when the part's fails.
int WriteSolverInputs(RunModels *run, const RunMaterial &material, const char *directory);

#endif
