// pfgen: die-face section profiles from the meshes in the current directory.
#include <cstdio>

#include "PmxRecord.h"
#include "model.h"
#include "prepare_models.h"

int main() {
  RunModels run{};
  int rc = LoadRunModels(stdout, "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run);
  if (rc == 0) {
    run.part->pmx = CreatePmxRecord();  // freed with the part
    if (!run.part->pmx) rc = 1;
  }
  if (run.part) ReportModel(stdout, "part", run.part);
  if (run.binder) ReportModel(stdout, "binder", run.binder);
  DestroyRunModels(&run);
  return rc;
}
