#include <cstdlib>
#include <cstring>

#include "PmxRecord.h"
#include "qalloc.h"

void InitializeDesignParameters(DesignParameters *dp) {
  if (!dp) return;
  std::int32_t word19 = dp->word19;  // left as it is
  std::memset(dp, 0, sizeof *dp);
  dp->vell_node = 0;
  dp->positioning = 1;
  dp->word19 = word19;
}

PmxRecord *CreatePmxRecord(void) { return QenNew<PmxRecord>(); }

int DeletePmxRc(PmxRecord *rc) {
  if (!rc) return 1;
  std::free(rc);
  return 0;
}
