#include <cstdlib>

#include "bc.h"
#include "qalloc.h"

VellBC *CreateVellBC(void) { return QenNew<VellBC>(); }

int DestroyVellBC(VellBC *vb) {
  if (!vb) return 1;
  DestroyVellBC(vb->saved);
  std::free(vb);
  return 0;
}
