// One profile run from the meshes and the configuration to the profile
// files, with the solver files of binder and part removed at the end.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "PmxRecord.h"
#include "console_text.h"
#include "dieface_lines.h"
#include "kmi_control.h"
#include "material.h"
#include "model.h"
#include "output_files.h"
#include "pfgen_messages.h"
#include "pfgen_run.h"
#include "prepare_models.h"
#include "profile.h"
#include "profile_nodes.h"
#include "profile_stage.h"
#include "qalloc.h"
#include "working_files.h"

namespace {

// Runs a stage of the run: memory that runs out in it prints a line naming
// the stage and gives true; otherwise *result is the stage's own result.
template <class F>
bool RanOutOfMemory(const char *stage, int *result, F f) {
  try {
    *result = f();
    return false;
  } catch (const std::bad_alloc &) {
    std::printf("ERROR: out of memory %s \n", stage);
    return true;
  }
}

// The run's models, destroyed on every way out.
struct OwnedRunModels {
  RunModels run{};
  OwnedRunModels() = default;
  OwnedRunModels(const OwnedRunModels &) = delete;
  OwnedRunModels &operator=(const OwnedRunModels &) = delete;
  ~OwnedRunModels() { DestroyRunModels(&run); }
};

// The configuration as the run uses it.
struct RunConfig {
  DesignParameters dp{};
  RunMaterial material{};
  std::string first_text;
  std::string second_text;
  std::string work_dir;
  int line1 = 0;
};

void MakeHead(MatPrpBlk *block, MatPrp *m) {
  if (block->head == m) return;
  MatPrp *prev = block->head;
  while (prev && prev->next != m) prev = prev->next;
  if (!prev) return;
  prev->next = m->next;
  if (block->tail == m) block->tail = prev;
  m->next = block->head;
  block->head = m;
}

// Material 1 with the configured values at the head of the block; 0, or 1
// when it cannot be made.
int SetRunMaterial(Model *model, const RunMaterial &material) {
  MatPrp *m = CreateMaterial(model->materials, 1);
  if (!m) return 1;
  MakeHead(model->materials, m);
  m->thickness = material.thickness;
  m->n = material.n;
  m->r = material.r;
  m->K = material.K;
  m->yield = material.yield;
  return 0;
}

// The solver input of a model without file records: the working directory
// joined directly to the name. 0, or 1 when out of memory.
int RegisterInput(Model *model, const std::string &work_dir, const char *name) {
  if (model->files) return 0;
  FileName *rec = AddFileName(nullptr, FILE_KMI, (work_dir + name).c_str());
  if (!rec) return 1;
  model->files = rec;
  char *short_name = QenStrDup(name);
  if (!short_name) return 1;
  std::free(rec->short_name);
  rec->short_name = short_name;
  return 0;
}

// 0, or the run's code with its message printed. Odd design values are
// named and used.
int ReadRunConfig(const std::string &path, RunConfig *config) {
  std::string problem;
  const int rc = ReadConfigParameters(path, &config->dp, &config->material, &config->first_text,
                                      &config->second_text, &config->work_dir, &config->line1, &problem);
  if (rc == 1) std::printf("ERROR: did not find config file \n");
  if (rc == 2) std::printf("ERROR: config file is incomplete: %s \n", problem.c_str());
  if (rc == 0) {
    WarnOddMaterialValues(config->material, stdout);
    WarnOddDesignValues(config->dp, stdout);
  }
  return rc == 0 ? 0 : 1;
}

const char kLineFile[] = "testlin.lin";

// The output files of an earlier run go before this one starts; 0, or 4.
int RemoveEarlierRunFiles(const std::string &profile_name) {
  for (const std::string &name : {profile_name, std::string(kLineFile)}) {
    if (RemoveEarlierOutput(name) != 0) {
      std::printf("ERROR: could not remove %s of an earlier run \n", ConsoleText(name).c_str());
      return 4;
    }
  }
  return 0;
}

// An output's record, with the run's test seam when it has one.
OutputFile RunOutput(const SolverSeam *seam) {
  OutputFile out;
  out.seam = seam ? seam->outputs : nullptr;
  return out;
}

// 0 when the output stands under its name; else 4 with its line, which
// names the system's reason (error) or another file in the way.
int Finished(int finished, const std::string &name, int error) {
  if (finished == OUTPUT_DONE) return 0;
  if (finished == OUTPUT_FAILED && error == 0)
    std::printf("ERROR: could not write %s \n", ConsoleText(name).c_str());
  else
    std::printf("ERROR: could not write %s: %s \n", ConsoleText(name).c_str(),
                ConsoleText(OutputFaultText(finished, name, error)).c_str());
  return 4;
}

// The output's finish and its line: a write that failed gives its own
// error, a finish that failed the error of the finish.
int FinishWritten(const std::string &name, bool written, int write_error, OutputFile *made) {
  const int finished = FinishOutput(name, written, made);
  return Finished(finished, name, written ? errno : write_error);
}

// The profile file, named when whole; 0, or 4.
int WriteProfileFile(GroupOfProfiles *groups, float offset, const std::string &name, OutputFile *made) {
  errno = 0;
  const bool written = WriteProfilesOut(groups, offset, name.c_str(), made) == 0;
  return FinishWritten(name, written, errno, made);
}

// The part's die-face design record from the configured words; 0, or 1.
int SetDesignRecord(Model *part, DesignParameters *dp) {
  dp->positioning = 1;
  PmxRecord *rc = CreatePmxRecord();
  if (!rc) return 1;
  part->pmx = rc;
  rc->dp = *dp;
  ProcessMinDesignParms(part);
  rc->params_processed = 1;
  return 0;
}

// The binder's one solve; its results are never loaded. 0, or 2.
int SolveBinder(Model *binder, Model *part, const RunConfig &config, const SolverSeam *seam) {
  if (!binder || !binder->materials) return 0;
  if (PrepareSolverInput(binder, config.material, config.work_dir, "qenLibPart-binder.kmi") != 0) {
    std::printf("ERROR: out of memory for the binder's material \n");
    return 2;
  }
  std::string cause;
  if (SolveLibraryModel(binder, config.first_text.c_str(), config.work_dir, seam, &cause) != 0) {
    std::printf("ERROR: binder solve: %s \n", cause.c_str());
    return 2;
  }
  // The part's solves then read the binder's files as a curved binder.
  if (part->control) *KMILineValue(part->control, 5) = 1;
  return 0;
}

// The four derived names of the model's solver input; never a pattern.
void RemoveSolverFiles(Model *model) {
  if (!model) return;
  const FileName *input = FindFileByType(model, FILE_KMI);
  if (!input || !input->path) return;
  std::string stem = input->path;
  if (stem.size() < 3) return;
  stem.resize(stem.size() - 3);
  for (const char *ext : {"kmo", "kmi", "jad", "sum"}) RemoveNonFolder(stem + ext);
}

// Everything from the material set-up to the part solves; 0 or the run's code.
int SolveModels(RunModels *run, RunConfig *config, const SolverSeam *seam) {
  Model *part = run->part;
  if (SetDesignRecord(part, &config->dp) != 0) {
    std::printf("ERROR: out of memory for the die-face design record \n");
    return 1;
  }
  if (!part->materials) {
    std::printf("ERROR: the part has no material block \n");
    return 10;
  }
  if (PrepareSolverInput(part, config->material, config->work_dir, "qenLibPart.kmi") != 0) {
    std::printf("ERROR: out of memory for the part's material \n");
    return 10;
  }
  int binder = 0;
  if (RanOutOfMemory("in the binder solve", &binder, [&] { return SolveBinder(run->binder, part, *config, seam); }) ||
      binder != 0)
    return 2;
  std::printf("Profile generation in progress \n");
  const DesignParameters &dp = config->dp;
  const VellBCRequest request = {2, dp.vell_node, dp.vell_node, dp.vell_strain, dp.vell_strain};
  std::string cause;
  const int rc = VellBCOnModel(part, config->first_text.c_str(), config->work_dir, &request, seam, &cause, run->binder);
  PrintPrescribedStrainNode(part, dp.vell_node, stdout);
  if (rc != 0) {
    std::printf("ERROR: part solve: %s \n", cause.c_str());
    return 10;
  }
  return 0;
}

// The profiles that the shift back leaves unfit to write, before they go.
void TakeUnfitAfterShift(const GroupOfProfiles *groups, std::vector<LostProfile> *lost) {
  for (const GroupOfProfiles *g = groups; g; g = g->next)
    for (const Profile *p = g->first; p; p = p->next)
      if (!SoundProfile(p)) lost->push_back({p->start_label, kCauseAfterShift});
}

}  // namespace

int PrepareSolverInput(Model *model, const RunMaterial &material, const std::string &work_dir, const char *name) {
  if (!model || !model->materials) return 1;
  if (SetRunMaterial(model, material) != 0) return 1;
  return RegisterInput(model, work_dir, name);
}

int UVO_PMX_library(const std::string &part_path, const std::string &binder_path, const std::string &config_path,
                    const std::string &profile_path, GroupOfProfiles **groups_out, const SolverSeam *seam) {
  *groups_out = nullptr;
  const std::string output_name = profile_path.size() >= 3 ? profile_path : "profile.txt";
  if (RemoveEarlierRunFiles(output_name) != 0) return 4;
  OwnedRunModels models;
  int rc = 0;
  if (RanOutOfMemory("reading the meshes", &rc, [&] {
        return LoadRunModels(stdout, part_path.c_str(), binder_path.c_str(), &models.run);
      }))
    return 10;
  if (rc != 0) return rc;
  RunConfig config;
  if (RanOutOfMemory("reading the configuration", &rc, [&] { return ReadRunConfig(config_path, &config); }))
    return 10;
  if (rc != 0) return 1;
  if (RanOutOfMemory("in the part solves", &rc, [&] { return SolveModels(&models.run, &config, seam); }))
    return 10;
  // A failed run leaves the solver files for a look at them.
  if (rc != 0) return rc;
  float offset = 0.0f;
  ProfileStageReport stage{};
  int computed = 0;
  if (RanOutOfMemory("in the profile stage", &computed, [&] {
        return ComputeProfiles(models.run.part, models.run.binder, groups_out, &offset, &stage);
      }))
    return 10;
  if (computed != 0) {
    std::printf("ERROR: section profiles could not be built \n");
    rc = 3;
  }
  CorrectPartOffset(offset, *groups_out);
  // The shift back can take a point beyond what the writers carry, or round
  // an arc's ends off its circle: such a profile counts as not designed.
  TakeUnfitAfterShift(*groups_out, &stage.lost);
  const int dropped = DropMalformedProfiles(*groups_out);
  int accounted = 0;
  if (RanOutOfMemory("in the node account", &accounted, [&] {
        NodeAccount nodes;
        AccountBoundaryNodes(models.run.part, *groups_out, stage.lost, &nodes);
        CauseLines lines;
        RaiseCauseLines(stage, config.dp, &lines);
        PrintNodesWithoutProfile(nodes, stdout, &lines);
        PrintRefusedDrawBead(stage, config.dp, stdout);
        return 0;
      }))
    return 10;
  if (rc == 0 && CountProfiles(*groups_out) == 0) {
    std::printf("ERROR: no section profile could be designed \n");
    PrintNoProfileCounts(stage, dropped, config.dp, stdout);
    rc = 3;
  }
  RemoveSolverFiles(models.run.binder);
  RemoveSolverFiles(models.run.part);
  DestroyRunModels(&models.run);
  int written = 0;
  OutputFile made = RunOutput(seam);
  if (RanOutOfMemory("writing the profile file", &written,
                     [&] { return WriteProfileFile(*groups_out, offset, output_name, &made); })) {
    FinishOutput(output_name, false, &made);
    return 10;
  }
  if (written != 0 && rc == 0) rc = 4;
  return rc;
}

int MainPMXLibrary(const std::string &part_path, const std::string &binder_path, const std::string &config_path,
                   const std::string &profile_path, const SolverSeam *seam) {
  GroupOfProfiles *groups = nullptr;
  const int rc = UVO_PMX_library(part_path, binder_path, config_path, profile_path, &groups, seam);
  if (rc != 0) {
    DestroyGroupsOfProfiles(groups);
    return rc;
  }
  // The line file empties the groups' profile lists; the group nodes stay.
  int line_file = 1;
  int write_error = 0;
  OutputFile made = RunOutput(seam);
  const bool no_memory = RanOutOfMemory("writing testlin.lin", &line_file, [&] {
    errno = 0;
    const int rc = TestingOutput(groups, kLineFile, &made);
    write_error = errno;
    return rc;
  });
  DestroyGroupsOfProfiles(groups);
  if (no_memory) {
    FinishOutput(kLineFile, false, &made);
    return 10;
  }
  return FinishWritten(kLineFile, line_file == 0, write_error, &made);
}
