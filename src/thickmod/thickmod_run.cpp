// The thickmod run: conversion, the solve with the thickness hooks, clean-up
// of the solver files and the thickness copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console_text.h"
#include "output_files.h"
#include "qalloc.h"
#include "solver_summary.h"
#include "thickmod_run.h"
#include "working_files.h"

namespace {

const char kKmi[] = "qen.kmi";
// What millimetre, tonne, second give a sheet metal part: E in MPa (from
// magnesium's 45000 to steel's 210000, with room) and the punch's size in
// mm. A deck in metre, kilogram, second gives 2.1e11 and 0.2.
const double kLeastModulus = 1.0e4, kLargestModulus = 1.0e6;
const double kLeastSize = 1.0, kLargestSize = 1.0e5;
const char kKmo[] = "qen.kmo";

// The result arrays of a run; freed whatever the outcome.
struct RunArrays {
  int *labels = nullptr;
  double *thickness = nullptr;
  int *unit_box = nullptr;
  double *elements1 = nullptr, *elements2 = nullptr;
  ~RunArrays() {
    std::free(labels);
    std::free(thickness);
    std::free(unit_box);
    std::free(elements1);
    std::free(elements2);
  }
  bool Make(int nodes, int elements) {
    const std::size_t n = static_cast<std::size_t>(nodes > 0 ? nodes : 1);
    const std::size_t m = static_cast<std::size_t>(elements > 0 ? elements : 1);
    labels = QenNew<int>(n);
    thickness = QenNew<double>(n);
    unit_box = QenNew<int>(3);
    elements1 = QenNew<double>(m);
    elements2 = QenNew<double>(m);
    return labels && thickness && unit_box && elements1 && elements2;
  }
};

// Files of an earlier run that would pass for this run's output.
void RemoveStaleOutput(const char *deckName, const char *outlineName) {
  if (outlineName) RemoveEarlierOutput(outlineName);
  RemoveThicknessFiles(deckName);
}

int Count(const MeshTable *t) { return t ? t->selected_count : 0; }

// Memory that ran out: one line naming it and the stage; the run's code.
// The line is built without allocating, as no memory may be left.
int NoMemory(const char *stage, int code) {
  std::printf(" Out of memory %s.\n", stage);
  std::fflush(stdout);
  return code;
}

// after: the memory ran out once the solve had failed.
int NoMemoryInSolve(int status, bool after = false) {
  std::printf(" Out of memory %s the solve (the solver's status %d).\n", after ? "after" : "in", status);
  std::fflush(stdout);
  return 1;
}

// The converter's steps; memory that runs out in them ends the process with
// the code of the readers' tables, as their own failures do.
void Convert(const char *deckName, int targetTool, int unitCode, Dyna *dyna) {
  try {
    mainForDyna2QEN(deckName, targetTool, unitCode, kKmi, dyna);
  } catch (const std::bad_alloc &) {
    DynaMessage(dyna, DYNA_NO_MEMORY);
    std::exit(DynaExitStatus(DYNA_NO_MEMORY));
  }
}

// The working file of the solver whose open gives the status as the
// system's error number (a folder under its name, EISDIR; a file it may
// not write, EACCES), or "": only a name that gives that very error
// explains the status.
std::string WorkingFileFault(int code, const char *outlineName) {
  if (code <= 0 || code >= 4096) return std::string();
  std::vector<std::string> names = {kKmi, "qen.sum", "qen.jad", kKmo, "qen.dbg"};
  if (outlineName) names.push_back(TemporaryOutputName(outlineName));
  // The outline's temporary, where one is used, is made only where nothing
  // stands.
  struct stat taken {};
  if (code == EEXIST && outlineName && lstat(names.back().c_str(), &taken) == 0) return names.back();
  for (const std::string &name : names) {
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (code == EISDIR) return name;
      continue;
    }
    errno = 0;
    const int fd = open(name.c_str(), (name == kKmi ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0) close(fd);
    if (error == code) return name;
  }
  // A file the solver makes anew in the current directory.
  if (access(".", W_OK | X_OK) != 0 && errno == code) return std::string("the current directory");
  return std::string();
}

// The deck's element that the solver numbers n (its place among the
// selected, from 1), or null.
const DynaElement *SolverElement(const Dyna *dyna, int n) {
  const MeshTable *t = dyna->element_table;
  for (int i = 0; n > 0 && t && t->selected_index && i < t->count; ++i)
    if (t->elements[i].selected && t->selected_index[i] == n - 1) return &t->elements[i];
  return nullptr;
}

// folded: the solver's number of the element it found folded, or 0.
void SolverFailed(int code, const std::string &doubt, const Dyna *dyna, int folded) {
  std::fputs(" Failed to run QEN's one_step solver.\n", stdout);
  const std::string cause = SolverSummaryCause("qen.sum");
  const DynaElement *e = SolverElement(dyna, folded);
  if (e)
    std::printf(" Cause (qen.dbg): zero or negative area for element %d of part %d\n", e->id, e->part_id);
  else if (folded > 0)
    std::printf(" Cause (qen.dbg): zero or negative area for the solver's element %d\n", folded);
  if (!cause.empty()) std::printf(" Cause (qen.sum): %s\n", ConsoleText(cause, cause.size()).c_str());
  else if (folded == 0) std::printf(" The solver stopped with status %d; qen.sum gives no cause.\n", code);
  if (!doubt.empty()) std::printf(" Likely cause: %s\n", ConsoleText(doubt, doubt.size()).c_str());
  std::fflush(stdout);
}

// A status that is the system's error number for one of the solver's
// files ends the run with 1, as memory does, and not with a number that
// would read as one of the converter's codes (21, 13).
int SolverFileFailed(int code, const std::string &name) {
  std::fputs(" Failed to run QEN's one_step solver.\n", stdout);
  std::printf(" The solver could not open %s: %s (its status %d is the system's error number).\n",
              ConsoleText(name).c_str(),
              std::strerror(code), code);
  std::fflush(stdout);
  return 1;
}

// The solver's number of the folded element it stopped at, from its debug
// file; 0 when it names none or no memory is left to read it.
int FoldedElement() {
  try {
    return SolverFoldedElement("qen.dbg");
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

// The lines of a failed solve and the run's code.
int FailedSolve(int code, bool outOfMemory, const std::string &doubt, const Dyna *dyna, int folded,
                const char *outlineName) {
  // Memory ends the run with the code of memory, 1: the low byte of the
  // solver's memory status (828) would read as one of the converter's.
  if (outOfMemory) return NoMemoryInSolve(code);
  try {
    const std::string file = WorkingFileFault(code, outlineName);
    if (!file.empty()) return SolverFileFailed(code, file);
    SolverFailed(code, doubt, dyna, folded);
    return code;
  } catch (const std::bad_alloc &) {
    return NoMemoryInSolve(code, true);
  }
}

// The outline the solver's hook wrote, named now that the solve succeeded;
// 0, or 1 with its line. A solver without the hooks wrote none.
int NameOutline(const std::string &name, OutputFile *outline) {
  if (outline->fd < 0) return 0;
  const int finished = FinishOutput(name, true, outline);
  if (finished == OUTPUT_DONE) return 0;
  const int error = errno;
  try {
    std::printf(" Failed to write the outline %s: %s\n", ConsoleText(name).c_str(),
                ConsoleText(OutputFaultText(finished, name, error)).c_str());
    std::fflush(stdout);
    return 1;
  } catch (const std::bad_alloc &) {
    return NoMemory("naming the outline", 1);
  }
}

// The bounding box of the selected nodes: its largest side, 0 without nodes.
double SelectedSize(const Dyna *dyna) {
  const MeshTable *nt = dyna->node_table;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (int i = 0; nt && i < nt->count; ++i) {
    const DynaNode &n = nt->nodes[i];
    if (!n.selected) continue;
    const double p[3] = {n.x, n.y, n.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = any ? std::min(lo[k], p[k]) : p[k];
      hi[k] = any ? std::max(hi[k], p[k]) : p[k];
    }
    any = true;
  }
  double size = 0.0;
  for (int k = 0; k < 3; ++k) size = std::max(size, hi[k] - lo[k]);
  return size;
}

}  // namespace

std::string UnitsDoubt(const Dyna *dyna) {
  if (!dyna) return std::string();
  const DynaMaterial *m = dyna->blank_material;
  const DynaPartList *list = dyna->part_list;
  for (int i = 0; !m && list && i < list->count; ++i) m = list->parts[i].material;
  std::string why;
  char buf[200];
  if (m && (m->youngs < kLeastModulus || m->youngs > kLargestModulus)) {
    std::snprintf(buf, sizeof buf, "the blank material's Young's modulus %g lies far outside the %.0f to %.0f MPa of "
                  "sheet metal", m->youngs, kLeastModulus, kLargestModulus);
    why = buf;
  }
  const double size = SelectedSize(dyna);
  if (size > 0.0 && (size < kLeastSize || size > kLargestSize)) {
    std::snprintf(buf, sizeof buf, "the punch's size %g lies far outside the %.0f to %.0f mm of a sheet metal part",
                  size, kLeastSize, kLargestSize);
    why += (why.empty() ? "" : ", and ") + std::string(buf);
  }
  if (why.empty()) return why;
  return "the deck must be in millimetre, tonne, second (mm, t, s): " + why;
}

int ThickmodRealSolver(const ThickmodSolve *s, void *) { return vell3d_bridge(&s->call, nullptr, s->out_of_memory); }

int ThickmodProgram(void) { return ThickmodProgramWith(nullptr); }

int ThickmodProgramWith(const ThickmodSolverSeam *seam) {
  char deck[100] = "QEN_blank_est.dyn";
  char outline[100] = "QEN_blank_est.lin";
  return qenThicknessAndBlankModuleWith(deck, outline, DYNA_CLASS_PUNCH, 1, seam);
}

int qenThicknessAndBlankModule(const char *deckName, const char *outlineName, int targetTool, int unitCode) {
  return qenThicknessAndBlankModuleWith(deckName, outlineName, targetTool, unitCode, nullptr);
}

int qenThicknessAndBlankModuleWith(const char *deckName, const char *outlineName, int targetTool, int unitCode,
                                   const ThickmodSolverSeam *seam) {
  RemoveStaleOutput(deckName, outlineName);
  Dyna *dyna = CreateDyna();
  if (!dyna) return NoMemory("for the job record", 1);
  Convert(deckName, targetTool, unitCode, dyna);
  const int nodes = Count(dyna->node_table), elements = Count(dyna->element_table);
  RunArrays a;
  if (!a.Make(nodes, elements)) {
    DestroyDyna(dyna);
    return NoMemory("for the result arrays", 1);
  }
  // A deck in other units converts, but its solve fails or means nothing.
  std::string doubt, outline_path;
  try {
    doubt = UnitsDoubt(dyna);
    outline_path = outlineName ? outlineName : "";
  } catch (const std::bad_alloc &) {
    DestroyDyna(dyna);
    return NoMemory("before the solve", 1);
  }
  if (!doubt.empty()) {
    std::printf(" WARNING: %s\n", ConsoleText(doubt, doubt.size()).c_str());
    std::fflush(stdout);
  }
  a.unit_box[0] = unitCode;
  a.unit_box[1] = nodes;
  a.unit_box[2] = elements;
  // Scratch files stay in the current directory.
  int out_of_memory = 0;
  // The outline the hooks write stays without a name until the run is whole.
  OutputFile outline;
  outline.seam = seam ? seam->outputs : nullptr;
  ThickmodSolve solve = {{kKmi, kKmo, "", 16384, "8.0", kKmi, 1, outlineName, a.labels, a.thickness, a.unit_box,
                          nodes, &outline},
                         a.elements1,
                         a.elements2,
                         &out_of_memory};
  const int code = seam && seam->solve ? seam->solve(&solve, seam->user) : ThickmodRealSolver(&solve, nullptr);
  // The debug file names the folded element the solver stopped at; it goes next.
  const int folded = code != 0 && !out_of_memory ? FoldedElement() : 0;
  // Names only: a device node that stood there and stopped the run stays.
  for (const char *name : {"qen.dbg", "qen.jad", kKmo}) RemoveNonFolder(name);
  if (code != 0) {
    // The solver may fail after its hooks wrote the outline: it gets no name.
    FinishOutput(outline_path, false, &outline);
    const int rc = FailedSolve(code, out_of_memory != 0, doubt, dyna, folded, outlineName);
    DestroyDyna(dyna);
    return rc;
  }
  RemoveNonFolder("qen.sum");
  RemoveNonFolder(kKmi);
  if (NameOutline(outline_path, &outline) != 0) {
    DestroyDyna(dyna);
    return 1;
  }
  int copied = 1;
  try {
    copied = UpdateOutputFile(deckName, a.labels, a.thickness, nodes, a.elements1, a.elements2, elements, dyna,
                              outline.seam);
  } catch (const std::bad_alloc &) {
    // The copy's own file went with it; no other is touched.
    NoMemory("writing the thickness copy", 1);
  }
  DestroyDyna(dyna);
  return copied > 0 ? copied : 0;
}
