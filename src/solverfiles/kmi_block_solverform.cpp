// KMI blocks of the solver-form boundary conditions: nodal forces (XI),
// friction tables and nodes (XIII, XIV), material boundaries (XXI, XXII).
#include <cstdint>
#include <cstdio>

#include "bc.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "model.h"
#include "qassert.h"

namespace {

// Gives null for a model with no condition set, so the loops over it write no rows and the block
// is left with its title and end.
const BoundaryCondition *SolverFormHead(const Model *model) {
  return model->bc ? KMIListHead(model->bc->first) : nullptr;
}

bool IsFriction(const BoundaryCondition *bc) { return bc->kind == SBC_FRICTION || bc->kind == SBC_FRICTION_SEL1; }

// The stored flag means inactive, the file wants active, so 0 becomes 1 and any other value
// becomes 0.
int ActiveFlag(const BoundaryCondition *bc) { return bc->inactive == 0 ? 1 : 0; }

// Entry lines of blocks XIV and XXII: a node's position while bits 27-26 of
// the flag word are below 2, else the entry's own point.
void WritePointEntries(Model *model, std::FILE *stream, const BoundaryCondition *bc, bool running) {
  // The choice holds for the whole condition. A flag word of 0x04000000 gives 1 here and uses
  // nodes; 0x08000000 gives 2 and uses the stored points.
  const bool nodes = BCBits(bc->values[0], 27, 26) < 2;
  int n = 0;
  for (const BCElement *e = KMIListHead(bc->first); e; e = e->next) {
    float xyz[3];
    if (nodes) {
      const Node *node = ModelNode(model, e->number);
      // A missing node is passed over before n is raised, so running numbers stay without gaps:
      // the entries around it get, say, 0 and 1.
      if (!node) continue;
      for (int k = 0; k < 3; ++k) xyz[k] = node->coord[0][k];
    } else {
      for (int k = 0; k < 3; ++k) xyz[k] = BCWordFloat(e->values[k]);
    }
    std::fprintf(stream, "%d %f %f %f \n", running ? n : e->number, xyz[0], xyz[1], xyz[2]);
    ++n;
  }
}

// A null model or stream gives 1 before anything is written. The take predicate picks the
// conditions, and their entries follow one another with no header between them.
int WritePointBlock(Model *model, std::FILE *stream, const char *title, bool (*take)(const BoundaryCondition *),
                    bool running) {
  if (!model || !stream) return 1;
  std::fputs(title, stream);
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next)
    if (take(bc)) WritePointEntries(model, stream, bc, running);
  KMIEndBlock(stream);
  return 0;
}

bool IsMaterialBoundary(const BoundaryCondition *bc) { return bc->kind == SBC_MAT_BOUNDARY; }

}  // namespace

int SaveKMIBlockXI(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XI Force Boundary Condition\n", stream);
  // Two passes: first one header per condition, then the entries of all of them. Entry lines do
  // not name their condition, so both passes must use the same order and filter, and num_bconde
  // must match the list length.
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next)
    if (bc->kind == SBC_NODAL_FORCE)
      std::fprintf(stream, "%d %d %d %d %f %d \n", 0, bc->num_bconde, ActiveFlag(bc),
                   static_cast<int>(BCBits(bc->values[0], 31, 24)), 0.0, 0);
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next) {
    if (bc->kind != SBC_NODAL_FORCE) continue;
    for (const BCElement *e = KMIListHead(bc->first); e; e = e->next) {
      std::fprintf(stream, "%d", e->number);
      // Starts at word 1, so an entry needs seven words and word 0 is not written.
      for (int k = 1; k <= 6; ++k) std::fprintf(stream, " %f", BCWordFloat(e->values[k]));
      std::fputs(" \n", stream);
    }
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XIII Friction Tables\n", stream);
  int table = 0;
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next) {
    if (!IsFriction(bc)) continue;
    const uint32_t w = bc->values[0];
    // For w = 0x1A000000 the bit pairs from the top are 0, 1, 2 and 2, which print as 1, 1, 2 and
    // 2. Note that values[3] is written before values[2].
    std::fprintf(stream, "%d %d %d %d %d %f %f %d %d %d %d \n", ++table, bc->num_bconde,
                 BCBits(w, 31, 30) == 0 ? 1 : 0, BCBits(w, 29, 28) == 1 ? 1 : -1, bc->kind == SBC_FRICTION ? 2 : 1,
                 BCWordFloat(bc->values[3]), BCWordFloat(bc->values[2]), ActiveFlag(bc),
                 static_cast<int>(BCBits(w, 27, 26)), static_cast<int>(BCBits(w, 25, 24)), 0);
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXIV(Model *model, std::FILE *stream) {
  return WritePointBlock(model, stream, "block XIV Friction Nodes\n", IsFriction, false);
}

int SaveKMIBlockXXI(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XXI\n", stream);
  int table = 0;
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next) {
    if (!IsMaterialBoundary(bc)) continue;
    const uint32_t w = bc->values[0];
    auto bits = [w](int high, int low) { return static_cast<int>(BCBits(w, high, low)); };
    // Bits 29-28 go out unchanged here, unlike in block XIII. For w = 0x06400000, bits 27-26 give
    // 1 and bits 25-22 give 9.
    std::fprintf(stream, "%d %d %d %d %d %d %d %d %d %f %d\n", ++table, bc->num_bconde, bits(31, 30) == 0 ? 1 : 0,
                 bits(29, 28), ActiveFlag(bc), bits(27, 26), bits(25, 22), bits(21, 20), bits(19, 18), 0.0, 0);
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXXII(Model *model, std::FILE *stream) {
  // Passing true numbers the points from 0, starting again for each condition.
  return WritePointBlock(model, stream, "block XXII\n", IsMaterialBoundary, true);
}

void UpdateNumBconde(BoundaryCondition *p) {
  if (!p) return;
  p->first = KMIListHead(p->first);
  int count = KMIListLength(p->first);
  // Compared before the assignment below, after which the two would be equal in any case.
  QEN_ASSERT(p->num_bconde==count);
  p->num_bconde = count;
}

