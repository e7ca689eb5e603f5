#include "prepare_models.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console_text.h"
#include "fullcheck.h"
#include "mesh_seams.h"
#include "meshcheck.h"
#include "meshstatus.h"
#include "mmodel.h"
#include "model.h"
#include "nastran.h"
#include "qalloc.h"
#include "connectivity.h"

int PrepareRunModel(Model *model) {
  OpenModelEventStriped(model);
  if (!model->mesh_status) {
    MeshStatus *ms = CreateMeshStatus();
    if (!ms) return 10;
    model->mesh_status = ms;
    ms->model = model;
  }
  if (model->num_nodes > 0 && model->num_elems > 0) {
    SortNodesInModel(model);
    FullMeshCheck(model->mesh_status);
  }
  model->kind = 3;
  return 0;
}

namespace {

int GroupBinder(Model *part, Model *binder) {
  MModel *mm = CreateMultipleModel(part, 0);
  if (!mm) return 1;
  part->mmodel = mm;
  if (!mm->mode) {
    mm->mode = QenMake<MModelMode>();
    mm->mode->word[0] = 0;
    mm->mode->word[1] = 1;
  }
  mm->binder_mode = 1;
  ProcessBinderInMModel(mm, binder);
  return 0;
}

void DestroyOne(Model *&model) {
  if (!model) return;
  if (model->mesh_status) DestroyMeshStatus(model->mesh_status);
  DestroyModel(model);
  model = nullptr;
}

// The report the run made, kept open for the next mesh's lines: nothing put
// under its name meanwhile (a link made during the run) is written.
struct RunReport {
  std::string path;
  std::FILE *stream = nullptr;
  RunReport() = default;
  RunReport(const RunReport &) = delete;
  RunReport &operator=(const RunReport &) = delete;
  ~RunReport() {
    if (stream) std::fclose(stream);
  }
};

// Reads one mesh of the run and tells the console about its report. The
// second report of a run goes under the first; a report of an earlier run
// goes when this read has no problem. Null when the mesh cannot be used; the
// reason is then set when the file was there, and *no_memory when memory
// ran out reading it. A mesh that lost element cards the reader does not
// read, or that holds a form the reader does not read as it means, is not
// used. The part's element ids come back in the solver's output.
Model *LoadRunMesh(std::FILE *console, const char *path, bool part, RunReport *run_report, std::string *reason,
                   bool *no_memory) {
  const std::string report = NasReportPath(path);
  NasLoadInfo info{};
  info.report = report == run_report->path ? run_report->stream : nullptr;
  info.keep_report = 1;
  info.solver_element_ids = part ? 1 : 0;
  Model *model = LoadNASFileReported(path, nullptr, &info);
  *no_memory = !model && info.no_memory;
  if (info.report && info.report != run_report->stream) {
    // A report in another folder than the last one's.
    if (run_report->stream) std::fclose(run_report->stream);
    run_report->stream = info.report;
    run_report->path = report;
  }
  if (info.messages > 0 && info.report_failed) {
    std::fprintf(console, "problems reading %s: could not write %s\n", path, report.c_str());
  } else if (info.messages > 0) {
    std::fprintf(console, "problems reading %s: see %s\n", path, report.c_str());
  } else if (info.opened && report != run_report->path) {
    unlink(report.c_str());  // a file only: never a directory of that name
  }
  reason->clear();
  // Elements lost to cards that are not read leave a mesh whose boundary
  // and surface are no longer the part's or the binder's; so does a form
  // read as something else: not used.
  if (info.skipped_cards > 0) *reason = std::string("element cards that are not read: ") + info.skipped_names;
  if (info.refused[0]) *reason += (reason->empty() ? "" : "; ") + std::string(info.refused);
  if (!reason->empty()) {
    if (model) DestroyModel(model);
    model = nullptr;
  } else if (!model) {
    if (info.opened) *reason = "the file was rejected";
    if (info.not_regular) *reason = "it is not a regular file";
    // A name under which nothing is found is the one file not there.
    if (!info.opened && !info.not_regular && info.open_error != ENOENT && info.open_error != ENOTDIR)
      *reason = std::string("it cannot be opened: ") + std::strerror(info.open_error);
  } else if (model->num_elems == 0) {
    *reason = info.element_cards == 0
                  ? "no elements found"
                  : "every element was dropped (" + std::to_string(info.element_cards) + " read)";
    DestroyModel(model);
    model = nullptr;
  }
  return model;
}

int NoMemory(std::FILE *console, const char *what, int code) {
  std::fprintf(console, "ERROR: out of memory for %s \n", what);
  return code;
}

void SayWhyNotUsed(std::FILE *console, const char *path, const std::string &reason) {
  if (!reason.empty()) std::fprintf(console, "%s not used: %s\n", path, ConsoleText(reason).c_str());
}

}  // namespace

// A mesh that memory could not hold: the run's code for memory.
int NoMemoryReading(std::FILE *console, const char *path) {
  std::fprintf(console, "ERROR: out of memory reading %s \n", path);
  return 10;
}

int LoadRunModels(std::FILE *console, const char *part_path, const char *binder_path, RunModels *run) {
  RunReport run_report;
  std::string reason;
  bool no_memory = false;
  run->binder = nullptr;
  run->part = LoadRunMesh(console, part_path, true, &run_report, &reason, &no_memory);
  if (no_memory) return NoMemoryReading(console, part_path);
  if (!run->part) {
    // A file that is there but not used is no file not found.
    std::fprintf(console, reason.empty() ? "ERROR: did not find part file \n" : "ERROR: did not use part file \n");
    SayWhyNotUsed(console, part_path, reason);
    return 1;
  }
  if (PrepareRunModel(run->part) != 0) return NoMemory(console, "the part's mesh status", 10);
  run->binder = LoadRunMesh(console, binder_path, false, &run_report, &reason, &no_memory);
  if (no_memory) return NoMemoryReading(console, binder_path);
  if (!run->binder) {
    // No binder file: the design goes on without one. A binder file that is
    // there but not used stops the run as a part does: profiles designed as
    // if there were none are not the die face of the binder given.
    if (reason.empty()) {
      std::fprintf(console, "No binder exists \n");
      return 0;
    }
    std::fprintf(console, "ERROR: did not use binder file \n");
    SayWhyNotUsed(console, binder_path, reason);
    return 1;
  }
  // A binder meshed face by face and never merged: its sections and its
  // solve are those of the one surface.
  SeamJoin seams;
  if (JoinMeshSeams(run->binder, CoincidenceTolerance(run->binder), &seams) != 0)
    return NoMemoryReading(console, binder_path);
  if (seams.nodes > 0)
    std::fprintf(console, "%s: the binder comes in pieces; they are joined along %d element sides, where %d of its "
                 "nodes coincide with others \n", binder_path, seams.sides, seams.nodes);
  if (PrepareRunModel(run->binder) != 0) return NoMemory(console, "the binder's mesh status", 10);
  if (GroupBinder(run->part, run->binder) != 0) return NoMemory(console, "the binder's container", 1);
  return 0;
}

void DestroyRunModels(RunModels *run) {
  DestroyOne(run->binder);
  DestroyOne(run->part);
}
