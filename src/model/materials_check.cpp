#include "material.h"
#include "model.h"

namespace {

// A value must lie above this to be taken as given.
constexpr double kSmallestValue = 1e-10;

}  // namespace

int FirstRefusedMaterialValue(const MatPrpBlk *block, MaterialRefusal *refusal) {
  if (!block || !block->head) return 2;
  const MatPrp *m = block->head;
  // With user curves only the thickness is checked: the curves stand in for n, r and K.
  const bool curves = m->curve_selector == 2 || m->curve_selector == 3;
  const MaterialRefusal values[] = {{"hardening exponent n", m->n},
                                    {"anisotropy r", m->r},
                                    {"strength coefficient K", m->K},
                                    {"sheet thickness", m->thickness}};
  for (int i = curves ? 3 : 0; i < 4; ++i) {
    if (double(values[i].value) > kSmallestValue) continue;
    if (refusal) *refusal = values[i];
    return 1;
  }
  return 0;
}

int MaterialsCheck(const MatPrpBlk *block) { return FirstRefusedMaterialValue(block, nullptr) == 0 ? 1 : 0; }
