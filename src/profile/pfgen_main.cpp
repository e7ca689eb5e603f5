// pfgen: die-face section profiles from the meshes in the current directory.
#include <cstdio>

#include "prepare_models.h"

int main() {
  RunModels run{};
  int rc = LoadRunModels(stdout, "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run);
  if (run.part) ReportModel(stdout, "part", run.part);
  if (run.binder) ReportModel(stdout, "binder", run.binder);
  DestroyRunModels(&run);
  return rc;
}
