// Result record of a solved model: create and destroy.

#include <cfloat>
#include <cstdlib>

#include "kmi_control.h"
#include "material.h"
#include "model.h"
#include "qalloc.h"
#include "result.h"

namespace {

// Limits start inverted so that the first value seen replaces them.
void InitLimits(Result *r) {
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s) {
    r->max.slot[s] = -FLT_MAX;
    r->min.slot[s] = FLT_MAX;
  }
  r->max.islot[0] = -20;
  r->max.islot[1] = -20;
  r->min.islot[0] = 20;
  r->min.islot[1] = 20;
}

}  // namespace

Result *CreateResult(void) {
  Result *r = QenNew<Result>();
  if (r == nullptr) return nullptr;
  r->kind = 1;
  r->idblock = CreateIDBlock();
  r->control = CreateKMIControl();
  r->bc = CreateBCState();
  if (r->idblock == nullptr || r->control == nullptr || r->bc == nullptr) {
    DestroyResult(r);
    return nullptr;
  }
  r->flag = 1;
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s) r->slot_flags[s] = 1;
  r->energy = 0.0f;
  r->energy2 = 0.0f;
  InitLimits(r);
  return r;
}

// Owned parts are freed whenever present: the KMO reader leaves the
// material count at 0, so testing the counts would leak the block.
int DestroyResult(Result *result) {
  if (result == nullptr) return 0;
  if (result->idblock != nullptr) DestroyIDBlock(result->idblock);
  if (result->control != nullptr) DestroyKMIControl(result->control);
  if (result->materials != nullptr) FreeMaterialBlock(result->materials);
  if (result->geometries != nullptr) DestroyGeometryBlocks(result->geometries);
  if (result->bc != nullptr) DestroyBCState(result->bc);
  std::free(result->mapped);
  result->words2[0] = nullptr;
  result->words2[1] = nullptr;
  std::free(result->title);
  std::free(result);
  return 0;
}
