// Older form of a KMI file: solver-form boundary-condition blocks, converted
// into line conditions with their own lines.

#include <cstdio>

#include "bc.h"
#include "bcond.h"
#include "kmi_control.h"
#include "kmi_read.h"
#include "kmi_reader.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Reads the solver-form condition blocks that the control counts call for and turns them into line
// conditions. LoadBoundaryConditions runs the block readers in order; if it filled the model's own
// state, ConvertBoundaryConditions sends displacement, blankholder, bending and drawbead
// conditions to their converters and then destroys the solver-form list. The converters get a new
// condition and line from Converted, unpack the values from stored words and add points from the
// entries. Without a control both accessors give 0, so no block reader runs.
int Line1(KMIControl *c, int v) { return c ? *KMILineValue(c, v) : 0; }
int Cont(KMIControl *c, int k, int v) { return c ? *KMIContValue(c, k, v) : 0; }

// A file-name list follows unless the block ends at once.
void FileNameList(std::FILE *stream, IDBlock *idblock) {
  // Looks one character ahead: a '*' ends the block and must stay in the stream for the next
  // reader.
  int c = std::fgetc(stream);
  if (c == EOF) return;
  std::ungetc(c, stream);
  if (c == '*' || idblock == nullptr) return;
  FileName *list = ReadFileNames(idblock->files, stream);
  if (list != nullptr) idblock->files = list;
}

}  // namespace

int LoadBoundaryConditions(std::FILE *stream, BCState *state, KMIControl *control, IDBlock *idblock,
                           char *line, Model *model) {
  (void)line;
  if (stream == nullptr || state == nullptr) return 0;
  KMIControl *c = control;
  // The readers run by threshold on this count. With 10, the first three run, while LoadFBC needs
  // more than 10 and is passed over.
  const int n = Cont(c, 3, 1);
  int r = 0;
  auto run = [&r](bool enough, auto reader) {
    // A 255 sticks and stops the later readers; another status is overwritten by the next reader
    // that runs.
    if (enough && r != 255) r = reader();
  };
  run(n > 7 && c, [&] { return LoadDBC(state, stream, Cont(c, 2, 4), Line1(c, 6)); });
  run(n > 8, [&] { return LoadConstraint(state, stream, Cont(c, 2, 2)); });
  run(n > 9, [&] { return LoadRigid(state, stream, Line1(c, 9)); });
  run(n > 10 && c, [&] { return LoadFBC(state, stream, Cont(c, 2, 5), Line1(c, 11)); });
  run(n > 11 && c, [&] { return LoadEDGE(state, stream, Line1(c, 28), Line1(c, 12)); });
  run(n > 12 && c, [&] { return LoadFriction(state, stream, Line1(c, 13), Line1(c, 14)); });
  run(n > 14 && c, [&] { return LoadBending(state, stream, Line1(c, 15), Line1(c, 16)); });
  run(n > 16 && c, [&] { return LoadDrawBead(state, stream, Line1(c, 17), Line1(c, 18)); });
  run(n > 18 && c, [&] { return LoadNeutral(state, stream, Line1(c, 19)); });
  run(n > 19 && c, [&] { return LoadSetMatl(state, stream, Line1(c, 26), Line1(c, 27)); });
  run(n > 20 && c, [&] { return LoadMatBound(state, stream, Cont(c, 4, 1), Cont(c, 4, 2)); });
  run(n > 22 && c, [&] { return LoadEmboss(state, stream, Cont(c, 4, 4), Cont(c, 4, 5)); });
  if (n > 24 && r != 255) FileNameList(stream, idblock);
  // Runs after a 255 too, on the conditions read so far. A state other than the model's own stays
  // in solver form.
  if (model != nullptr && state == model->bc) ConvertBoundaryConditions(model);
  return r;
}

namespace {

// Rewinds to the head, since the pointer a condition holds may stand further along; null stays
// null.
BCElement *FirstEntry(BCElement *e) {
  while (e && e->prev) e = e->prev;
  return e;
}

// The new line condition of a conversion with its own new line.
LineBoundaryCondition *Converted(Model *model, const BoundaryCondition *bc, int kind, BCLine **line) {
  *line = nullptr;
  LineBoundaryCondition *lbc = KmiAppendCondition(model, kind);
  if (lbc == nullptr) return nullptr;
  // The sense is reversed: inactive 0 gives active 1.
  lbc->active = bc->inactive == 0 ? 1 : 0;
  BCLine *l = KmiAppendLine(model);
  // The condition is returned even without a line, and *line is then null, so callers must test
  // the two separately.
  if (l == nullptr) return lbc;
  // Replaces the id from KmiAppendLine with the line's place in the list, which is the count after
  // the append.
  l->id = model->line_state->count;
  l->type = kind;
  lbc->line = l;
  lbc->line_id = l->id;
  *line = l;
  return lbc;
}

void PointAtNode(Model *model, BCLine *line, int id) {
  const Node *nd = ModelNode(model, id);
  if (nd == nullptr || line == nullptr) return;
  BCPoint *p = KmiAppendPoint(line, nd->coord[0][0], nd->coord[0][1], nd->coord[0][2]);
  if (p != nullptr) p->node = id;
}

void PointAtOwn(BCLine *line, const BCElement *e) {
  if (line != nullptr)
    KmiAppendPoint(line, BCWordFloat(e->values[0]), BCWordFloat(e->values[1]), BCWordFloat(e->values[2]));
}

// With own set, an entry's words 0 to 2 are its coordinates; otherwise its number names a node,
// and an unknown node adds no point.
void PointsOfEntries(Model *model, BCLine *line, BoundaryCondition *bc, bool own) {
  for (BCElement *e = FirstEntry(bc->first); e; e = e->next) {
    if (own) PointAtOwn(line, e);
    else PointAtNode(model, line, e->number);
  }
}

}  // namespace

void ConvertNodalDisplacement(Model *model, BoundaryCondition *bc) {
  if (model == nullptr || bc == nullptr) return;
  BCLine *line = nullptr;
  LineBoundaryCondition *lbc = Converted(model, bc, LBC_DISPLACEMENT, &line);
  if (lbc == nullptr) return;
  lbc->displacement = QenNew<BCDisplacementData>();
  lbc->direction = QenNew<BCDirectionData>();  // the writer takes both blocks
  if (lbc->displacement == nullptr) return;
  BCDisplacementData *d = lbc->displacement;
  d->point_mode = 1;
  if (lbc->direction != nullptr) {
    lbc->direction->angle_magnitude.word = 1;
    lbc->direction->normal_magnitude.word = 1;
  }
  // Only the first entry supplies restraints and values; the others contribute just their points.
  const BCElement *first = FirstEntry(bc->first);
  for (int k = 0; k < 6; ++k) {
    d->values[k].word = k < 3 ? 1 : 0;
    if (first == nullptr) continue;
    // Word 0 holds one restraint bit per component, going down from bit 27: k = 0 reads bit 27, k
    // = 5 reads bit 22. The matching value is in word 1 + k.
    d->restraint[k] = static_cast<int>(BCBits(first->values[0], 27 - k, 27 - k));
    d->values[k].value = BCWordFloat(first->values[1 + k]);
  }
  PointsOfEntries(model, line, bc, false);
}

void ConvertBlankholderForce(Model *model, BoundaryCondition *bc) {
  if (model == nullptr || bc == nullptr) return;
  BCLine *line = nullptr;
  LineBoundaryCondition *lbc = Converted(model, bc, LBC_BLANKHOLDER, &line);
  if (lbc == nullptr) return;
  lbc->blankholder = QenNew<BCBlankholderData>();
  if (lbc->blankholder)
    for (int k = 0; k < 4; ++k) lbc->blankholder->values[k].value = BCWordFloat(bc->values[1 + k]);
  if (line == nullptr) return;
  for (BCElement *e = FirstEntry(bc->first); e; e = e->next) {
    const Element *el = ModelElement(model, e->number);
    // BlockIV keeps an element it could not parse with a node count of 0, which leaves no centre
    // to compute.
    if (el == nullptr || el->conn == nullptr || el->nodes == 0) continue;
    double sum[3] = {0, 0, 0};
    int taken = 0;
    for (int k = 0; k < el->nodes; ++k) {
      const Node *nd = ModelNode(model, el->conn[k]);
      if (nd == nullptr) continue;
      for (int j = 0; j < 3; ++j) sum[j] += nd->coord[0][j];
      ++taken;
    }
    // The mean is over the nodes found, not el->nodes: with x at 0 and 3 and the other nodes
    // unknown, the point gets x = 1.5.
    if (taken > 0) KmiAppendPoint(line, sum[0] / taken, sum[1] / taken, sum[2] / taken);
  }
}

void ConvertBendline(Model *model, BoundaryCondition *bc) {
  if (model == nullptr || bc == nullptr) return;
  BCLine *line = nullptr;
  LineBoundaryCondition *lbc = Converted(model, bc, LBC_BENDLINE, &line);
  if (lbc == nullptr) return;
  lbc->bendline = QenNew<BCBendlineData>();
  if (lbc->bendline)
    for (int k = 0; k < 3; ++k) lbc->bendline->values[k].value = BCWordFloat(bc->values[1 + k]);
  if (line == nullptr) return;
  line->closed = BCBits(bc->values[0], 31, 30) == 0 ? 1 : 0;
  const uint32_t where = BCBits(bc->values[0], 29, 28);
  // 0 means the entries name nodes, 1 that they carry coordinates; 2 and 3 leave the line without
  // points.
  if (where <= 1) PointsOfEntries(model, line, bc, where == 1);
}

void ConvertDrawbead(Model *model, BoundaryCondition *bc) {
  if (model == nullptr || bc == nullptr) return;
  BCLine *line = nullptr;
  // Any nonzero value in these two bits makes a lockbead.
  const int kind = BCBits(bc->values[0], 29, 28) == 0 ? LBC_DRAWBEAD : LBC_LOCKBEAD;
  LineBoundaryCondition *lbc = Converted(model, bc, kind, &line);
  if (lbc == nullptr) return;
  BCValuePair *values = nullptr;
  if (kind == LBC_DRAWBEAD && (lbc->drawbead = QenNew<BCDrawbeadData>()) != nullptr) values = lbc->drawbead->values;
  if (kind == LBC_LOCKBEAD && (lbc->lockbead = QenNew<BCLockbeadData>()) != nullptr) values = lbc->lockbead->values;
  // values is null when the data block could not be allocated; the line still gets its points.
  for (int k = 0; values && k < 2; ++k) values[k].value = BCWordFloat(bc->values[1 + k]);
  if (line == nullptr) return;
  line->closed = BCBits(bc->values[0], 31, 30) == 0 ? 1 : 0;
  const uint32_t where = BCBits(bc->values[0], 23, 22);
  if (where <= 1) PointsOfEntries(model, line, bc, where == 1);
}

void ConvertBoundaryConditions(Model *model) {
  if (model == nullptr || model->bc == nullptr) return;
  BoundaryCondition *head = model->bc->first;
  while (head && head->prev) head = head->prev;
  for (BoundaryCondition *bc = head; bc; bc = bc->next) {
    switch (bc->kind) {
      case SBC_DISPLACEMENT: ConvertNodalDisplacement(model, bc); break;
      case SBC_BLANKHOLDER: ConvertBlankholderForce(model, bc); break;
      case SBC_BENDING: ConvertBendline(model, bc); break;
      case SBC_DRAWBEAD: ConvertDrawbead(model, bc); break;
      // Other kinds get no line condition, and the loop below removes them with the rest.
      default: break;
    }
  }
  while (head != nullptr) {
    // The link must be read before its record is destroyed.
    BoundaryCondition *next = head->next;
    DestroyBoundaryCondition(head);
    head = next;
  }
  model->bc->first = nullptr;
  model->bc->count = 0;
}
