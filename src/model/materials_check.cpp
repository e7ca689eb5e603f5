#include "material.h"
#include "model.h"

int MaterialsCheck(const MatPrpBlk *block) {
  if (!block || !block->head) return 0;
  const MatPrp *m = block->head;
  auto positive = [](float v) { return static_cast<double>(v) > 1e-10; };
  if (m->curve_selector == 2 || m->curve_selector == 3) return positive(m->thickness) ? 1 : 0;
  return positive(m->n) && positive(m->r) && positive(m->K) && positive(m->thickness) ? 1 : 0;
}
