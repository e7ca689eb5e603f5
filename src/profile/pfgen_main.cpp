// pfgen: die-face section profiles from the meshes in the current directory.
#include <cstdio>

#include "PmxRecord.h"
#include "model.h"
#include "prepare_models.h"
#include "solver_inputs.h"

int main() {
  RunModels run{};
  int rc = LoadRunModels("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run);
  if (rc == 0) {
    run.part->pmx = CreatePmxRecord();  // freed with the part
    if (!run.part->pmx) rc = 1;
  }
  if (run.part) ReportModel(stdout, "part", run.part);
  if (run.binder) ReportModel(stdout, "binder", run.binder);
  // The example configuration's material (line 5) and working directory (line 4).
  const RunMaterial material = {0.031f, 0.22f, 1.6f, 78000.0f, 26000.0f};
  if (rc == 0) rc = WriteSolverInputs(&run, material, "./");
  DestroyRunModels(&run);
  return rc;
}
