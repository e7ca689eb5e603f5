/*
 * Keeps a model's materials as a singly linked list inside a block that records head, tail and
 * current. New records are appended and become current, which is also the one that deletion
 * removes. The block owns its records, and each record owns its two curves with their draw areas,
 * so tearing down runs from the draw areas up to the block.
 */
#include "material.h"

#include <cstdio>
#include <cstring>

#include "model.h"
#include "qalloc.h"
#include "qassert.h"

MatPrpBlk *gfCreateMatPrpBlk(void) { return QenNew<MatPrpBlk>(); }

MatPrpBlk *CreateMatPrpBlk(void) { return gfCreateMatPrpBlk(); }

// pmpb must not be null. If the allocation fails, the list is unchanged.
MatPrp *gfCreateMatPrp(MatPrpBlk *pmpb) {
  QEN_ASSERT(pmpb != NULL);
  MatPrp *m = QenNew<MatPrp>();
  if (!m) return nullptr;
  if (pmpb->tail) pmpb->tail->next = m;
  else pmpb->head = m;
  pmpb->tail = m;
  pmpb->current = m;
  return m;
}

MatPrp *CreateMatPrp(MatPrpBlk *pmpb) { return gfCreateMatPrp(pmpb); }

static void SetNames(MatPrp *m, int id) {
  if (id == 1) std::snprintf(m->name, sizeof m->name, "%s", "Hole");
  else std::snprintf(m->name, sizeof m->name, "mat-%d", id);
  std::snprintf(m->description, sizeof m->description, "%s", "no description");
}

MatPrp *CreateMaterial(MatPrpBlk *pmpb, int id) {
  MatPrp *m = gfCreateMatPrp(pmpb);
  if (!m) return nullptr;
  m->K = 85000.0f;
  m->n = 0.21f;
  m->r = 1.4f;
  m->yield = 33000.0f;
  m->young = 3.0e7f;
  m->thickness = 0.0f;
  m->v2_6 = 34.333038f;
  m->v3_5 = 0.1f;
  m->density = 0.2834f;
  m->v3_7 = 22.5f;
  m->poisson = 0.3f;
  // Copies r, so it has to follow the assignment of m->r above.
  for (float &r : m->r_extra) r = m->r;
  m->id = id;
  SetNames(m, id);
  return m;
}

MatPrp *CreateMatHole(MatPrpBlk *pmpb) {
  MatPrp *m = gfCreateMatPrp(pmpb);
  if (!m) return nullptr;
  m->v3_5 = 0.1f;
  m->id = 0;
  std::snprintf(m->name, sizeof m->name, "%s", "Hole");
  std::snprintf(m->description, sizeof m->description, "%s", "no description");
  return m;
}

// Records with id 0, such as those from CreateMatHole, are not counted.
int GetNumberOfMaterials(const Model *model) {
  if (!model || !model->materials) return 0;
  int count = 0;
  for (const MatPrp *m = model->materials->head; m; m = m->next)
    if (m->id != 0) ++count;
  return count;
}

// The predecessor becomes current, or the new head if the first record goes: deleting B from A, B,
// C selects A, deleting A selects B.
int gfDeleteMatPrp(MatPrpBlk *pmpb) {
  QEN_ASSERT(pmpb != NULL);
  MatPrp *victim = pmpb->current;
  if (!victim || !pmpb->head) return 0;
  MatPrp *pred = nullptr;
  MatPrp *m = pmpb->head;
  while (m && m != victim) {
    pred = m;
    m = m->next;
  }
  if (!m) return 0;  // the current record is not in the list
  if (!pred) {
    pmpb->head = victim->next;
    if (!pmpb->head) pmpb->tail = nullptr;
    pmpb->current = pmpb->head;
  } else {
    pred->next = victim->next;
    if (pmpb->tail == victim) pmpb->tail = pred;
    pmpb->current = pred;
  }
  std::free(victim);
  return 1;
}

int DestroyMaterial(MatPrpBlk *pmpb) { return pmpb ? gfDeleteMatPrp(pmpb) : 0; }

int DeleteDrawArea(DrawArea *area) {
  if (!area) return 1;
  std::free(area->buffer);
  area->buffer = nullptr;
  area->word1 = 0;
  area->word2 = 0;
  std::free(area);
  return 0;
}

// Takes the address of the owner's pointer so that it can be cleared; a second call then does
// nothing.
static void DeleteCurve(XYCurve **curve) {
  if (!*curve) return;
  DeleteDrawArea((*curve)->draw);
  (*curve)->draw = nullptr;
  (*curve)->word = 0;
  std::free(*curve);
  *curve = nullptr;
}

int DeleteFLCSSC(MatPrp *material) {
  if (!material) return 1;
  DeleteCurve(&material->flc);
  DeleteCurve(&material->ssc);
  return 0;
}

int DestroyMaterialBlocks(MatPrpBlk *pmpb) {
  if (!pmpb) return 0;
  std::free(pmpb->data);
  pmpb->data = nullptr;
  MatPrp *m = pmpb->head;
  while (m) {
    // Read before the record is freed, since the link goes with it.
    MatPrp *next = m->next;
    DeleteFLCSSC(m);
    std::free(m);
    m = next;
  }
  return 0;
}

void FreeMaterialBlock(MatPrpBlk *pmpb) {
  if (!pmpb) return;
  // The records go first because they are reached only through the block.
  DestroyMaterialBlocks(pmpb);
  std::free(pmpb);
}
