#ifndef QEN_THICKMOD_RUN_H
#define QEN_THICKMOD_RUN_H
// The thickmod run: conversion of the keyword deck, the solver run with its
// thickness hooks, and the thickness copy of the mesh file.

#include <cstdio>
#include <string>

#include "dyna.h"
#include "vell.h"

struct OutputSeam;

// What one solve is given: the bridge's call (node arrays and their length,
// unit box = unit code, node count, element count) and the two element
// arrays the solver passes by.
struct ThickmodSolve {
  vell_call call;
  double *element_array1;
  double *element_array2;
  int *out_of_memory;  // set to 1 by a solve that failed for memory, else 0
};

// The solver of a run; tests put a fake in its place. Returns the solver's
// status.
struct ThickmodSolverSeam {
  int (*solve)(const ThickmodSolve *solve, void *user);
  void *user;
  // The seams of the run's output files; null in a real run.
  const OutputSeam *outputs = nullptr;
};

// The in-process solver (thickmod's form of mainForVell3d).
int ThickmodRealSolver(const ThickmodSolve *solve, void *user);


// 0; 1 no memory, the outline cannot be named (something stands under its
// name) or the thickness copy cannot be written; 3 an element line
// of the mesh file cannot be read; otherwise the solver's code, printed with
// the solver's cause from its summary. A converter failure ends the process
// with the converter's code.
int qenThicknessAndBlankModule(const char *deckName, const char *outlineName, int targetTool, int unitCode);
// The same with the solver behind the seam (null: the real one).
int qenThicknessAndBlankModuleWith(const char *deckName, const char *outlineName, int targetTool, int unitCode,
                                   const ThickmodSolverSeam *seam);

// Why the deck may not be in millimetre, tonne, second: the blank
// material's Young's modulus far outside 1e4 to 1e6 (MPa) or the punch's
// size (the largest side of its nodes' box) far outside 1 to 1e5 (mm); ""
// when neither is. The run prints it as a WARNING line before the solve
// and, after a failed solve, as the likely cause.
std::string UnitsDoubt(const Dyna *dyna);

// The program: the module on the fixed names of the current directory, for
// the punch, in millimetre, tonne, second. The module's code.
int ThickmodProgram(void);
// The same with the solver behind the seam.
int ThickmodProgramWith(const ThickmodSolverSeam *seam);

// Name of the thickness copy: the deck name without its last four
// characters, then "_thickness.mod"; false when the name is shorter.
bool ThicknessFileName(const char *deckName, char *out, std::size_t size);

// Removes the thickness copy of the deck and its temporary file (left by a
// run that was killed while writing it).
void RemoveThicknessFiles(const char *deckName);

// Writes the thickness copy of the job's mesh file as an output file
// (output_files.h), named when whole: 0; 1 a file cannot be made, written,
// closed or named (a file under the final name, or one put under the
// temporary name, is left as it stands), or the name cannot be built; 3 an
// element line of the mesh file cannot be read. A failure once the name is
// built writes nothing under the final name, leaves no temporary file of
// its own and prints a line naming the file and the cause. Memory that runs
// out leaves the same and throws std::bad_alloc. seam: the outputs' test
// seam, null in a real run.
int UpdateOutputFile(const char *deckName, const int *nodeLabels, const double *nodeThickness,
                     int selectedNodeCount, const double *elementArray1, const double *elementArray2,
                     int selectedElementCount, const Dyna *dyna, const OutputSeam *seam = nullptr);

// The copy itself, up to (not including) the closing "*END \n": every line
// but the old thickness cards as read, with its line end (the copy's own
// lines end as the mesh's do). 0, 1 a read or write error, 3 an element
// line that the mesh reader would not take.
int GenerateThicknessOutputFile(const int *nodeLabels, const double *nodeThickness, int selectedNodeCount,
                                std::FILE *meshStream, std::FILE *outStream, const Dyna *dyna);

#endif
