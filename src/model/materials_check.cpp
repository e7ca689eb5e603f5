#include "material.h"
#include "model.h"

int MaterialsCheck(const MatPrpBlk *block) {
  if (!block || !block->head) return 0;
  const MatPrp *m = block->head;
  const double tiny = 1e-10;
  if (m->curve_selector == 2 || m->curve_selector == 3) return static_cast<double>(m->thickness) > tiny ? 1 : 0;
  return static_cast<double>(m->n) > tiny && static_cast<double>(m->r) > tiny &&
                 static_cast<double>(m->K) > tiny && static_cast<double>(m->thickness) > tiny
             ? 1
             : 0;
}
