// The solves of a profile run: one solver pass on a model, and the two
// passes on the part with the prescribed strain set between them.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "bc.h"
#include "binder_projection.h"
#include "console_text.h"
#include "kmi_writer.h"
#include "kmo_reader.h"
#include "material.h"
#include "model.h"
#include "pfgen_run.h"
#include "solver_cause.h"
#include "vell.h"
#include "vellbc.h"

namespace {

int SolveInProcess(void *, const char *input_path, const char *output_path, const char *directory,
                   int memory_size, const char *version, const char *job_name, int *out_of_memory) {
  const vell_call call = {input_path, output_path, directory, memory_size, version, job_name,
                          0,          nullptr,     nullptr,   nullptr,     nullptr, 0};
  return vell3d_bridge(&call, nullptr, out_of_memory);
}

int LoadFromKmo(void *, Model *model) { return AutoLoadResults(model); }

const SolverSeam kDefaultSeam = {SolveInProcess, LoadFromKmo, nullptr};

bool EndsInKmi(const std::string &path) {
  if (path.size() < 3) return false;
  std::string tail = path.substr(path.size() - 3);
  for (char &c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == "kmi";
}

// Only a lower-case 'i' becomes 'o': "x.KMI" gives "x.KMO".
std::string OutputName(const std::string &input) {
  std::string out = input;
  out.back() = out.back() == 'i' ? 'o' : 'O';
  return out;
}

// 0, or 1 when the record cannot be added (the list is then unchanged).
int RegisterOutput(Model *model, const std::string &output) {
  if (FindFileByType(model, FILE_KMO)) return 0;
  FileName *old = model->files;
  FileName *head = AddFileName(old, FILE_KMO, output.c_str());
  if (!head || head == old) return 1;
  model->files = head;
  return 0;
}

// Both nodes of the record must name nodes of the model; the solver refuses
// a reference node it does not have.
bool IsModelNode(const Model *model, int node) { return node >= 1 && node <= model->num_nodes; }

void FillFromRequest(Model *model, VellBC *vb, const VellBCRequest *request) {
  if (!request) {
    vb->ref_node = vb->target_node = FindGeometricCentroidNodeId2(model);
    vb->req_major = vb->req_minor = 1.0;
    return;
  }
  if (request->mode == 1) {
    vb->ref_node = FindCentroidNodeId(model);
    vb->target_node = VBChooseNode(model, vb);
  } else if (request->mode == 2) {
    vb->target_node = request->target_node;
    vb->ref_node = request->reference_node;
  } else {
    vb->ref_node = vb->target_node = FindGeometricCentroidNodeId2(model);
  }
  vb->req_major = request->major_strain;
  vb->req_minor = request->minor_strain;
  const bool target_ok = IsModelNode(model, vb->target_node);
  const bool ref_ok = IsModelNode(model, vb->ref_node);
  if (!target_ok || !ref_ok) {
    const int centroid = FindGeometricCentroidNodeId2(model);
    if (!target_ok) vb->target_node = centroid;
    if (!ref_ok) vb->ref_node = centroid;
  }
  if (vb->req_major < 0.0) vb->req_major = 1.0;
  if (vb->req_minor < 0.0) vb->req_minor = 1.0;
}

void SetCause(std::string *cause, const std::string &text) {
  if (cause) *cause = text;
}

// The material check's failure in words.
std::string RefusedMaterial(const MatPrpBlk *block) {
  MaterialRefusal refusal{};
  if (FirstRefusedMaterialValue(block, &refusal) != 1) return "no material";
  char text[96];
  std::snprintf(text, sizeof text, "material check failed, %s %g", refusal.field, double(refusal.value));
  return text;
}

std::string OutputPath(Model *model) {
  const FileName *f = FindFileByType(model, FILE_KMO);
  return f && f->path ? f->path : "";
}

// One solve and its load; 0, or the two-pass code of the failure.
int SolveAndLoad(Model *model, const char *first_text, const std::string &work_dir, const SolverSeam *seam,
                 int not_solved_code, std::string *cause, const Model *binder) {
  if (SolveLibraryModel(model, first_text, work_dir, seam, cause, binder) > 0) return 1;
  if (GetModelState(model, STATE_RESULTS) != 1) {
    SetCause(cause, "the solve left the model unsolved");
    return not_solved_code;
  }
  // A file that could not be read leaves the results unloaded: no success.
  if (seam->load(seam->context, model) > 0 || GetModelState(model, STATE_RESULTS) != 2) {
    SetCause(cause, "could not load the results from " + ConsoleText(OutputPath(model)));
    return 4;
  }
  return 0;
}

}  // namespace

const SolverSeam *DefaultSolverSeam() { return &kDefaultSeam; }

namespace {

// Memory that runs out in a solve's own steps (the input file, the records
// around it) ends the solve with 1 and says so.
template <class F>
int CatchMemory(std::string *cause, F f) {
  try {
    return f();
  } catch (const std::bad_alloc &) {
    SetCause(cause, "out of memory");
    return 1;
  }
}

int SolveOnce(Model *model, const char *first_text, const std::string &work_dir, const SolverSeam *seam,
              std::string *cause, const Model *binder) {
  SetModelState(model, STATE_BLOCK2_MODE, 0);
  const FileName *input = FindFileByType(model, FILE_KMI);
  if (!input || !input->path) {
    SetCause(cause, "no solver input name registered");
    return 1;
  }
  // The write below replaces the record: keep what the solve needs.
  const std::string path = input->path;
  const std::string job = input->short_name ? input->short_name : "";
  if (!EndsInKmi(path)) {
    SetCause(cause, "the solver input " + ConsoleText(path) + " does not end in kmi");
    return 2;
  }
  const std::string output = OutputName(path);
  if (!SolverNamesFit(path.c_str(), output.c_str(), work_dir.c_str(), job.c_str())) {
    SetCause(cause, "the working directory (line 4 of the configuration), " + std::to_string(work_dir.size()) +
                        " bytes, is too long for the solver's file names in it (its scratch files' names take " +
                        std::to_string(kSolverScratchNameLimit) + " bytes at most): use a shorter one");
    return 3;
  }
  errno = 0;
  if (SaveKMIFile(path.c_str(), model) != 0) {
    // The system's reason, as the outputs give theirs: a working directory
    // that is a file, is not there or may not be written.
    const int error = errno;
    SetCause(cause, "could not write the solver input " + ConsoleText(path) +
                        (error ? std::string(": ") + std::strerror(error) : std::string()));
    return 3;
  }
  if (RegisterOutput(model, output) != 0) {
    SetCause(cause, "out of memory");
    return 1;
  }
  SetModelState(model, STATE_RESULTS, 0);
  if (MaterialsCheck(model->materials) != 1) {
    SetCause(cause, RefusedMaterial(model->materials));
    return 3;
  }
  if (!first_text) {
    SetCause(cause, "no first text");
    return 3;
  }
  int out_of_memory = 0;
  const int status = seam->solve(seam->context, path.c_str(), output.c_str(), work_dir.c_str(), 16384, "8.0",
                                 job.c_str(), &out_of_memory);
  if (status != 0) {
    SetCause(cause, out_of_memory ? "out of memory in the solver, status " + std::to_string(status)
                                  : "the solver returned status " + std::to_string(status) +
                                        SolverStatusCause(status, path, output, model, binder));
    return 3;
  }
  SetModelState(model, STATE_RESULTS, 1);
  return 0;
}

int TwoSolves(Model *model, const char *first_text, const std::string &work_dir, const VellBCRequest *request,
              const SolverSeam *seam, std::string *cause, const Model *binder) {
  int rc = SolveAndLoad(model, first_text, work_dir, seam, 5, cause, binder);
  if (rc != 0) return rc;
  if (!model->vellbc) model->vellbc = CreateVellBC();
  VellBC *vb = model->vellbc;
  if (!vb) {
    SetCause(cause, "out of memory");
    return 1;
  }
  vb->active = 1;
  FillFromRequest(model, vb, request);
  VBGetLocalStrains(model, vb);
  VBCheck(model, vb, 0);
  VBCalculateDeltaStrains(model, vb);
  return SolveAndLoad(model, first_text, work_dir, seam, 6, cause, binder);
}

}  // namespace

int SolveLibraryModel(Model *model, const char *first_text, const std::string &work_dir, const SolverSeam *seam,
                      std::string *cause, const Model *binder) {
  if (!seam) seam = &kDefaultSeam;
  SetCause(cause, "");
  if (!model) return 1;
  return CatchMemory(cause, [&] { return SolveOnce(model, first_text, work_dir, seam, cause, binder); });
}

int VellBCOnModel(Model *model, const char *first_text, const std::string &work_dir, const VellBCRequest *request,
                  const SolverSeam *seam, std::string *cause, const Model *binder) {
  if (!seam) seam = &kDefaultSeam;
  SetCause(cause, "");
  if (!model) return 1;
  return CatchMemory(cause, [&] { return TwoSolves(model, first_text, work_dir, request, seam, cause, binder); });
}
