// Solver-form boundary conditions and their entries.
#include <cstdio>
#include <cstdlib>

#include "bc.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Creates, links and frees the records of boundary conditions and their entries, both kept as
// doubly linked chains. Creation fills in defaults by kind and places the record beside a given
// neighbour; destruction frees the entry chain of a condition before the condition itself. The
// link helpers do not know the head of a chain, so whoever holds one must update it, as
// RemoveMatBcond does with state->first.
const char kNoSpace[] = "Could not allocate space for boundary condition.\n";
const float kDefaultTenth = 0.1f;

int KindDefault(int kind) {
  switch (kind) {
    case SBC_EDGE_STRESS:
    case SBC_BLANKHOLDER:
    case SBC_MATERIAL_SET:
      return 1;
    case SBC_NODAL_FORCE:
    case SBC_DISPLACEMENT:
    case SBC_FRICTION:
    case SBC_FRICTION_SEL1:
    case SBC_BENDING:
    case SBC_DRAWBEAD:
    case SBC_PRESSURE_PAD:
    case SBC_MAT_BOUNDARY:
    case SBC_EMBOSS:
      return 0;
    // -1 marks a kind outside the list; the record is created all the same.
    default:
      return -1;
  }
}

void SetKindValues(int kind, uint32_t *v) {
  switch (kind) {
    case SBC_FRICTION:
      BCSetBits(&v[0], 31, 30, 1);
      BCSetBits(&v[0], 29, 28, 1);
      BCSetBits(&v[0], 27, 26, 1);
      v[2] = BCFloatWord(kDefaultTenth);
      break;
    case SBC_FRICTION_SEL1:
      BCSetBits(&v[0], 29, 28, 1);
      BCSetBits(&v[0], 27, 26, 1);
      v[2] = BCFloatWord(kDefaultTenth);
      break;
    case SBC_BLANKHOLDER:
      v[3] = BCFloatWord(kDefaultTenth);
      break;
    case SBC_BENDING:
      BCSetBits(&v[0], 31, 30, 1);
      BCSetBits(&v[0], 29, 28, 1);
      v[1] = BCFloatWord(kDefaultTenth);
      break;
    case SBC_DRAWBEAD:
      BCSetBits(&v[0], 31, 30, 1);
      BCSetBits(&v[0], 25, 24, 1);
      BCSetBits(&v[0], 23, 22, 1);
      break;
    case SBC_MATERIAL_SET:
      // The upper half is the material id that RemoveMatBcond compares, so a new record stands for
      // material 1 until it is changed.
      BCSetBits(&v[0], 31, 16, 1);
      BCSetBits(&v[0], 15, 0, 1);
      break;
    case SBC_MAT_BOUNDARY:
      BCSetBits(&v[0], 29, 28, 1);
      BCSetBits(&v[0], 27, 26, 2);
      BCSetBits(&v[0], 19, 18, 1);
      break;
    case SBC_EMBOSS:
      BCSetBits(&v[0], 29, 28, 1);
      v[1] = BCFloatWord(kDefaultTenth);
      break;
    default:
      break;
  }
}

// Links a new record after (position 1) or before its neighbour.
template <class T>
void LinkBeside(T *rec, T *neighbour, int position) {
  // Without a neighbour the record stays a chain of its own.
  if (!neighbour) return;
  if (position == 1) {
    rec->prev = neighbour;
    rec->next = neighbour->next;
    // The old successor must be reached through neighbour->next before the next line overwrites
    // it. To put B between A and C, prev of C is set to B first, then next of A.
    if (neighbour->next) neighbour->next->prev = rec;
    neighbour->next = rec;
  } else {
    rec->next = neighbour;
    rec->prev = neighbour->prev;
    if (neighbour->prev) neighbour->prev->next = rec;
    neighbour->prev = rec;
  }
}

template <class T>
void Unlink(T *rec) {
  if (rec->prev) rec->prev->next = rec->next;
  if (rec->next) rec->next->prev = rec->prev;
  rec->prev = rec->next = nullptr;
}

}  // namespace

BoundaryCondition *CreateBoundaryCondition(BoundaryCondition *neighbour, int kind, int position) {
  BoundaryCondition *bc = QenMake<BoundaryCondition>();
  if (!bc) {
    std::fputs(kNoSpace, stderr);
    return nullptr;
  }
  bc->kind = kind;
  bc->kind_default = KindDefault(kind);
  bc->reserved3 = -1;
  SetKindValues(kind, bc->values);
  LinkBeside(bc, neighbour, position);
  return bc;
}

int DestroyBoundaryCondition(BoundaryCondition *bc) {
  if (!bc) return 1;
  // first need not be the head: the chain is rewound through prev so that entries before it are
  // freed too.
  BCElement *e = bc->first;
  while (e && e->prev) e = e->prev;
  while (e) {
    // Taken before the entry is freed, as its links are gone afterwards.
    BCElement *next = e->next;
    DestroyBCElement(e, bc->kind);
    e = next;
  }
  Unlink(bc);
  std::free(bc);
  return 0;
}

BCElement *CreateBCElement(BCElement *neighbour, int kind, int position) {
  BCElement *e = QenMake<BCElement>();
  if (!e) {
    std::fputs(kNoSpace, stderr);
    return nullptr;
  }
  if (kind == SBC_MATERIAL_SET) {
    BCSetBits(&e->values[0], 31, 16, 1);
    BCSetBits(&e->values[0], 15, 0, 1);
  }
  LinkBeside(e, neighbour, position);
  return e;
}

// Takes no table, so a caller removing a single entry must itself correct the table's first
// pointer if it pointed here.
int DestroyBCElement(BCElement *entry, int kind) {
  (void)kind;
  if (!entry) return 1;
  Unlink(entry);
  std::free(entry);
  return 0;
}

void RemoveMatBcond(Model *model, int material_id) {
  if (!model || !model->bc) return;
  BCState *state = model->bc;
  BoundaryCondition *bc = state->first;
  while (bc && bc->prev) bc = bc->prev;
  BoundaryCondition *survivor = nullptr;
  while (bc) {
    BoundaryCondition *next = bc->next;
    // The id is held in 16 bits, so one outside 0 to 65535 matches nothing.
    bool match = bc->kind == SBC_MATERIAL_SET && material_id >= 0 && material_id <= 0xffff &&
                 BCBits(bc->values[0], 31, 16) == static_cast<uint32_t>(material_id);
    if (match) {
      DestroyBoundaryCondition(bc);
    } else if (!survivor) {
      // The first record kept, in chain order, becomes the new head; it stays null when all were
      // removed.
      survivor = bc;
    }
    bc = next;
  }
  state->first = survivor;
}
