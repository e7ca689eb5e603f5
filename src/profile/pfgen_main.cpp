// pfgen: die-face section profiles from the meshes in the current directory.
#include <cstdio>

#include "PmxRecord.h"
#include "dieface_lines.h"
#include "model.h"
#include "outline_internal.h"
#include "prepare_models.h"
#include "solver_inputs.h"
#include "solver_runs.h"

namespace {

// The example's design values (raise level, offsets, radii, positioning),
// taken until the configuration file is read.
void SetExampleDesignValues(DesignParameters *dp) {
  InitializeDesignParameters(dp);
  dp->max_raise = 1.0f;
  dp->punch_line_offset = 0.4f;
  dp->die_line_offset = 0.5f;
  dp->third_line_offset = 1.0f;
  dp->radius1 = 0.5f;
  dp->radius2 = 0.5f;
  dp->positioning = 1;
}

// The die-face lines of the part and their segment counts.
void DieFaceLines(Model *part) {
  PmxRecord *rc = part->pmx;
  SetExampleDesignValues(&rc->dp);
  ProcessMinDesignParms(part);
  rc->params_processed = 1;
  ComputeMeshLines(part);
  std::printf("die face: part boundary %d, punch opening line %d, die opening line %d, third line %d segments\n",
              CountSegments(rc->lists[PMX_PART_BOUNDARY]), CountSegments(rc->lists[PMX_POL]),
              CountSegments(rc->lists[PMX_DOL]), CountSegments(rc->lists[PMX_THIRD_LINE]));
  std::printf("minimum draw depth: %.4f\n", rc->min_draw_depth);
}

}  // namespace

int main() {
  RunModels run{};
  int rc = LoadRunModels(stdout, "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run);
  if (rc == 0) {
    run.part->pmx = CreatePmxRecord();  // freed with the part
    if (!run.part->pmx) rc = 1;
    else DieFaceLines(run.part);
  }
  if (run.part) ReportModel(stdout, "part", run.part);
  if (run.binder) ReportModel(stdout, "binder", run.binder);
  // The example configuration's material (line 5) and working directory (line 4).
  const RunMaterial material = {0.031f, 0.22f, 1.6f, 78000.0f, 26000.0f};
  const char *directory = "./";
  if (rc == 0) rc = WriteSolverInputs(&run, material, directory);
  // The solver's status does not reach the exit status yet.
  if (rc == 0) RunSolverPasses(stdout, &run, directory);
  DestroyRunModels(&run);
  return rc;
}
