// KMI readers of the boundary-condition blocks of the current form.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bc.h"
#include "bcond.h"
#include "kmi_control.h"
#include "kmi_read.h"
#include "kmi_reader.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"

namespace {

// The parts of a location code. NewDisplacement hands line to the condition and the other two to
// its displacement data.
struct Location {
  int symmetry;
  int point_mode;
  int line;
};

// -(10000 symmetry + 1000 point mode + line number), as the writer makes it.
Location DecodeLocation(int code) {
  Location l = {0, 0, 0};
  if (code < 0) {
    // Worked example: -12005 gives c = 12005, so symmetry is 1, the point mode is 12 % 10 = 2 and
    // the line is 5. Three digits are kept for the line, so it cannot exceed 999.
    long c = -static_cast<long>(code);
    l.symmetry = c >= 10000 ? 1 : 0;
    l.point_mode = static_cast<int>((c / 1000) % 10);
    l.line = static_cast<int>(c % 1000);
  }
  // Without a line the point mode is forced to 1, whatever the code held: -12000 gives 1, not 2. A
  // code of zero or above also ends here.
  if (l.line == 0) l.point_mode = 1;
  return l;
}

// Keeps what a header line said until its node lines are reached, since those come after all the
// headers. The condition itself hangs in the model's list; this is only a reference to it.
struct DisplacementTable {
  LineBoundaryCondition *bc;
  int nodes;
  int code;
};

// Builds the condition from one header line: token 2 is the code, 3 the location and 4 the active
// flag. The reduced code goes back through the pointer because TakeNodeLine and AfterTable branch
// on it. Null means no memory.
LineBoundaryCondition *NewDisplacement(Model *model, const std::vector<std::string> &tok, int *code,
                                       LineBoundaryCondition **end) {
  *code = QenTokenInt(tok, 2);
  // Codes 1 and 2 are read exactly as code 0.
  if (*code == 1 || *code == 2) *code = 0;
  // Only 0 and 4 make a plain displacement. Every other code, known or not, makes a directed one,
  // and this kind later decides which node list is filled.
  const bool plain = *code == 0 || *code == 4;
  LineBoundaryCondition *bc = KmiAppendCondition(model, plain ? LBC_DISPLACEMENT : LBC_DIRECTED_DISPLACEMENT, end);
  if (bc == nullptr) return nullptr;
  Location loc = DecodeLocation(QenTokenInt(tok, 3));
  bc->active = QenTokenInt(tok, 4);
  bc->line_id = loc.line;
  // Both records are made whatever the kind, because TakeNodeLine and AfterTable use the two
  // without checking them.
  bc->displacement = QenNew<BCDisplacementData>();
  bc->direction = QenNew<BCDirectionData>();
  if (bc->displacement == nullptr || bc->direction == nullptr) return nullptr;
  BCDisplacementData *d = bc->displacement;
  d->point_mode = loc.point_mode;
  d->symmetry = loc.symmetry;
  // The first three values get word 1 and the last three get word 0.
  for (int k = 0; k < 6; ++k) d->values[k].word = k < 3 ? 1 : 0;
  if (*code == 4) d->edge_normal_mode = 1;
  BCDirectionData *dir = bc->direction;
  dir->angle_magnitude.word = 1;
  dir->normal_magnitude.word = 1;
  if (*code == 4 || *code == 12) dir->mode = 1;
  return bc;
}

// Appends a zeroed cell to the list held by its first cell; tail is the
// caller's running end of that list.
template <class T>
T *Append(T **head, T **tail) {
  // The caller must start tail at null for each new list, or the cell would be linked to the
  // previous one and head would stay unset. The cell's next needs no setting, as the cell comes
  // zeroed.
  T *cell = QenNew<T>();
  if (cell == nullptr) return nullptr;
  cell->prev = *tail;
  if (*tail) (*tail)->next = cell;
  else *head = cell;
  *tail = cell;
  return cell;
}

double Real(const std::vector<std::string> &tok, std::size_t i) { return QenTokenReal(tok, i); }

void Restraints(BCDisplacementData *d, const std::vector<std::string> &tok) {
  // Needs a token of at least six characters, one per restraint: "101000" sets the first and
  // third. A shorter token leaves the restraints as they were.
  if (tok.size() < 2 || tok[1].size() < 6) return;
  for (int k = 0; k < 6; ++k) d->restraint[k] = tok[1][static_cast<std::size_t>(k)] == '1' ? 1 : 0;
}

// Each line adds a node to the list that fits the condition's kind. Values that hold for the whole
// table are taken from the first line only, so the same columns on later lines are ignored.
void TakeNodeLine(const DisplacementTable &t, const std::vector<std::string> &tok, bool first, BCNodeCell **tail) {
  BCDisplacementData *d = t.bc->displacement;
  BCDirectionData *dir = t.bc->direction;
  BCNodeCell *cell = Append(t.bc->kind == LBC_DISPLACEMENT ? &d->nodes : &dir->nodes, tail);
  if (cell == nullptr) return;
  cell->node = QenTokenInt(tok, 0);
  if (first) Restraints(d, tok);
  switch (t.code) {
    case 0:
      if (first)
        for (int k = 0; k < 6; ++k) d->values[k].value = Real(tok, 2 + k);
      break;
    case 4:
      // With code 4, tokens 2 to 4 are a vector of this node and are read on every line. Tokens 5
      // to 7 belong to the table and are read once.
      for (int k = 0; k < 3; ++k) cell->vec[k] = static_cast<float>(Real(tok, 2 + k));
      if (first)
        for (int k = 3; k < 6; ++k) d->values[k].value = Real(tok, 2 + k);
      break;
    case 8:
      if (first) {
        // Code 8 has one magnitude and one angle for the table, in tokens 2 and 7. Its cells carry
        // just the node number.
        dir->angle_magnitude.value = Real(tok, 2);
        dir->angle.value = Real(tok, 7);
      }
      break;
    case 12: {
      double m = Real(tok, 2);
      dir->normal_magnitude.value = m;
      // The line gives length and angle, the cell stores components. The angle is in radians, as
      // std::cos expects: length 2 at angle 0 becomes (2, 0).
      cell->vec[0] = static_cast<float>(m * std::cos(Real(tok, 7)));
      cell->vec[1] = static_cast<float>(m * std::sin(Real(tok, 7)));
      break;
    }
    // An unknown code still keeps the node number and the first line's restraints.
    default: break;
  }
}

void AfterTable(const DisplacementTable &t) {
  const BCNodeCell *first = t.bc->displacement->nodes;
  if (first == nullptr) return;
  // Code 4 has no magnitude of its own in the file, so it is derived from the first node's vector:
  // (3, 4) gives 5. The third component does not count.
  if (t.code == 4) t.bc->direction->normal_magnitude.value = std::hypot(first->vec[0], first->vec[1]);
  if (t.code == 12) t.bc->direction->normal_magnitude.value = first->vec[0];
}


// For exits while the block may still have lines left: it moves the stream on and passes the
// result through, so callers can return in one statement.
int Finish(KmoStream *s, int result) {
  KmoSkip(s);
  return result;
}

}  // namespace

int LoadKMIBlockVIII(Model *model, std::FILE *stream) {
  // The control record is required because the number of headers is kept there and not in this
  // block. Block II must therefore have been read first.
  if (model == nullptr || stream == nullptr || model->control == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK VIII", "VIII");
  std::vector<DisplacementTable> tables;
  const int headers = *KMIContValue(model->control, 2, 4);
  LineBoundaryCondition *end = nullptr;
  for (int t = 0; t < headers; ++t) {
    // A line that is not text ends the block early. A missing header gives 2, while a missing node
    // line further down returns the title's result and keeps what was read.
    if (KmoNext(&s) != QEN_LINE_TEXT) return 2;
    DisplacementTable table = {nullptr, 0, 0};
    std::vector<std::string> tok = KmiValues(&s);
    table.bc = NewDisplacement(model, tok, &table.code, &end);
    if (table.bc == nullptr) return Finish(&s, 2);
    table.nodes = QenTokenInt(tok, 1);
    tables.push_back(table);
  }
  // Node lines follow in the order of the headers and do not name their table, so the counts saved
  // above are the only way to tell them apart.
  for (const DisplacementTable &t : tables) {
    BCNodeCell *tail = nullptr;
    for (int n = 0; n < t.nodes; ++n) {
      if (KmoNext(&s) != QEN_LINE_TEXT) return result;
      TakeNodeLine(t, KmiValues(&s), n == 0, &tail);
    }
    AfterTable(t);
  }
  return Finish(&s, result);
}

int LoadKMIBlockIX(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK IX", "IX");
  if (KmoNext(&s) != QEN_LINE_TEXT) return result;
  // The number of pads is the second value on the count line.
  const int pads = QenTokenInt(KmiValues(&s), 1);
  LineBoundaryCondition *end = nullptr;
  // Each pad's element lines come straight after its own header, so one pass is enough here,
  // unlike in block VIII.
  for (int p = 0; p < pads; ++p) {
    if (KmoNext(&s) != QEN_LINE_TEXT) return 2;
    std::vector<std::string> tok = KmiValues(&s);
    LineBoundaryCondition *bc = KmiAppendCondition(model, LBC_PRESSURE_PAD, &end);
    if (bc == nullptr || (bc->pressure_pad = QenNew<BCPressurePadData>()) == nullptr) return Finish(&s, 2);
    // Header tokens: 1 is the number of elements, 2 the pressure, 3 the line and 4 the active
    // flag.
    bc->line_id = QenTokenInt(tok, 3);
    bc->active = QenTokenInt(tok, 4);
    bc->pressure_pad->pressure.word = 2;
    bc->pressure_pad->pressure.value = QenTokenReal(tok, 2);
    BCElementCell *tail = nullptr;
    const int items = QenTokenInt(tok, 1);
    for (int i = 0; i < items; ++i) {
      if (KmoNext(&s) != QEN_LINE_TEXT) return result;
      std::vector<std::string> item = KmiValues(&s);
      BCElementCell *cell = Append(&bc->pressure_pad->elements, &tail);
      if (cell == nullptr) return Finish(&s, 2);
      cell->elem = QenTokenInt(item, 0);
      // The nine flags are tokens 3 to 11. Tokens 1 and 2 of the line are not used.
      for (int k = 0; k < 9; ++k)
        cell->inside[k] = static_cast<unsigned char>(QenTokenInt(item, 3 + static_cast<std::size_t>(k)));
    }
  }
  return Finish(&s, result);
}

int LoadKMIBlockX(Model *model, std::FILE *stream, BCState *state) {
  if (model == nullptr || stream == nullptr || state == nullptr) return 1;
  if (model->control == nullptr) return 2;
  // A value below the block's number means the block is not read: the result is 0 and the stream
  // does not move. The initial value of 19 lets blocks X, XI and XIII through.
  if (*KMIContValue(model->control, 3, 1) < 10) return 0;
  return LoadRigid(state, stream, *KMILineValue(model->control, 9));
}

int LoadKMIBlockXI(Model *model, std::FILE *stream, BCState *state) {
  if (model == nullptr || stream == nullptr || state == nullptr) return 1;
  if (model->control == nullptr) return 2;
  if (*KMIContValue(model->control, 3, 1) < 11) return 0;
  // Takes one count from the second continuation line of block II and one from its first line.
  return LoadFBC(state, stream, *KMIContValue(model->control, 2, 5), *KMILineValue(model->control, 11));
}

int LoadKMIBlockXIII(Model *model, std::FILE *stream, BCState *state) {
  if (model == nullptr || stream == nullptr || state == nullptr) return 1;
  if (model->control == nullptr) return 2;
  if (*KMIContValue(model->control, 3, 1) < 13) return 0;
  // Both counts come from the first line of block II, values 13 and 14.
  return LoadFriction(state, stream, *KMILineValue(model->control, 13), *KMILineValue(model->control, 14));
}

int LoadKMIBlockXII(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr || model->control == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK XII", "XII");
  // The header count is value 28 on the first line of block II.
  const int headers = *KMILineValue(model->control, 28);
  std::vector<std::pair<LineBoundaryCondition *, int>> tables;
  LineBoundaryCondition *end = nullptr;
  for (int t = 0; t < headers; ++t) {
    if (KmoNext(&s) != QEN_LINE_TEXT) return result;
    std::vector<std::string> tok = KmiValues(&s);
    LineBoundaryCondition *bc = KmiAppendCondition(model, LBC_BLANKHOLDER, &end);
    if (bc == nullptr || (bc->blankholder = QenNew<BCBlankholderData>()) == nullptr) return Finish(&s, 2);
    BCValuePair *d = bc->blankholder->values;
    // Words for slots 0 to 3. Slots 0 to 2 get their values from the header just below, slot 3
    // from the first edge.
    const int words[4] = {1, 0, 3, 4};
    for (int k = 0; k < 4; ++k) d[k].word = words[k];
    // The file order is not the slot order: tokens 2, 4 and 5 go to slots 2, 1 and 0.
    d[2].value = QenTokenReal(tok, 2);
    d[1].value = QenTokenReal(tok, 4);
    d[0].value = QenTokenReal(tok, 5);
    bc->active = QenTokenInt(tok, 6);
    bc->line_id = QenTokenInt(tok, 7);
    tables.push_back({bc, QenTokenInt(tok, 1)});
  }
  for (const auto &t : tables) {
    BCEdgeEntry *tail = nullptr;
    for (int n = 0; n < t.second; ++n) {
      if (KmoNext(&s) != QEN_LINE_TEXT) return result;
      std::vector<std::string> tok = KmiValues(&s);
      // Each edge takes two lines. The first was split into tok beforehand because this read
      // replaces the stream's line, and the edge is added only once both lines are there.
      if (KmoNext(&s) != QEN_LINE_TEXT) return result;
      BCEdgeEntry *e = Append(&t.first->blankholder->edges, &tail);
      if (e == nullptr) return Finish(&s, 2);
      e->elem = QenTokenInt(tok, 0);
      e->low = QenTokenInt(tok, 1);
      e->mid = QenTokenInt(tok, 2);
      e->high = QenTokenInt(tok, 3);
      // KmiValues now sees the second line of the pair. Its value 1 is stored for the whole
      // condition, from the first edge only.
      if (n == 0) t.first->blankholder->values[3].value = QenTokenReal(KmiValues(&s), 1);
    }
  }
  return Finish(&s, result);
}

namespace {

// Header values of a segment table and where they go.
struct SegmentLayout {
  int kind;
  int values;     // doubles in the header after the segment count
  int order[3];   // value slot of each header double
  int active_at;  // token of the active flag
};

// Relies on GiveData having succeeded: exactly one of the two records is set, and a null bendline
// is taken to mean a drawbead.
LineSegment **SegmentsOf(LineBoundaryCondition *bc) {
  return bc->bendline ? &bc->bendline->segments : &bc->drawbead->segments;
}

BCValuePair *ValuesOf(LineBoundaryCondition *bc) {
  return bc->bendline ? bc->bendline->values : bc->drawbead->values;
}

// The kind must be set before this call, since it chooses the record. Anything other than a bend
// line gets drawbead data.
bool GiveData(LineBoundaryCondition *bc) {
  if (bc->kind == LBC_BENDLINE) return (bc->bendline = QenNew<BCBendlineData>()) != nullptr;
  return (bc->drawbead = QenNew<BCDrawbeadData>()) != nullptr;
}

// Blocks XV and XVII: count line, headers (table, line, segments, values,
// active), then the segment lines of every table.
int SegmentTables(Model *model, KmoStream *s, const SegmentLayout &layout, int link, int result) {
  if (KmoNext(s) != QEN_LINE_TEXT) return result;
  const int tables = QenTokenInt(KmiValues(s), 0);
  std::vector<std::pair<LineBoundaryCondition *, int>> read;
  LineBoundaryCondition *end = nullptr;
  for (int t = 0; t < tables; ++t) {
    if (KmoNext(s) != QEN_LINE_TEXT) return result;
    std::vector<std::string> tok = KmiValues(s);
    LineBoundaryCondition *bc = nullptr;
    // With link 0 no condition is made, but the header is still read and its segment count kept,
    // so that the right number of segment lines can be passed over later.
    if (link) {
      bc = KmiAppendCondition(model, layout.kind, &end);
      if (bc == nullptr || !GiveData(bc)) return Finish(s, 2);
      bc->line_id = QenTokenInt(tok, 1);
      bc->active = QenTokenInt(tok, static_cast<std::size_t>(layout.active_at));
      for (int k = 0; k < layout.values; ++k)
        ValuesOf(bc)[layout.order[k]].value = QenTokenReal(tok, 3 + static_cast<std::size_t>(k));
    }
    read.push_back({bc, QenTokenInt(tok, 2)});
  }
  for (const auto &t : read) {
    LineSegment *tail = nullptr;
    for (int n = 0; n < t.second; ++n) {
      if (KmoNext(s) != QEN_LINE_TEXT) return result;
      // The line has already been consumed at this point, which keeps the stream in step for
      // tables without a condition.
      if (t.first == nullptr) continue;
      std::vector<std::string> tok = KmiValues(s);
      LineSegment *seg = Append(SegmentsOf(t.first), &tail);
      if (seg == nullptr) return Finish(s, 2);
      // Token 1 is skipped; the entry and exit coordinates are tokens 2 to 5.
      seg->elem = QenTokenInt(tok, 0);
      seg->entry_r = QenTokenReal(tok, 2);
      seg->entry_s = QenTokenReal(tok, 3);
      seg->exit_r = QenTokenReal(tok, 4);
      seg->exit_s = QenTokenReal(tok, 5);
    }
  }
  return Finish(s, result);
}

}  // namespace

int LoadKMIBlockXV(Model *model, std::FILE *stream, int link) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK XV", "XV");
  // Header tokens 3, 4 and 5 go to value slots 2, 0 and 1, and token 6 is the active flag.
  const SegmentLayout layout = {LBC_BENDLINE, 3, {2, 0, 1}, 6};
  return SegmentTables(model, &s, layout, link, result);
}

// Reads nothing from the stream. A block XVI standing there is passed over by LoadKMIBlockXVII.
int LoadKMIBlockXVI(Model *model, std::FILE *stream) { return model == nullptr || stream == nullptr ? 1 : 0; }

int LoadKMIBlockXVII(Model *model, std::FILE *stream, int link) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  // The title is read here and not through KmiTitle, because the first title may belong to another
  // block that has to be skipped before the check.
  KmoNext(&s);
  // Older files carry a block XVI first.
  if (s.kind == QEN_LINE_TEXT && QenHasTitlePrefix(s.line, "BLOCK XVI ")) {
    // The blank at the end of the prefix above matters: without it the title of block XVII would
    // match too and its content would be skipped.
    KmoSkip(&s);
    KmoNext(&s);
  }
  int result = 0;
  if (!(s.kind == QEN_LINE_TEXT && QenHasTitlePrefix(s.line, "BLOCK XVII"))) {
    std::fputs("Block Header wrong on Block XVII.\n", stderr);
    // A wrong title is reported and remembered, but the tables are read all the same.
    result = 1;
  }
  // Two values: tokens 3 and 4 go to slots 1 and 0. The third entry of the order is not reached,
  // and token 5 is the active flag.
  const SegmentLayout layout = {LBC_DRAWBEAD, 2, {1, 0, 0}, 5};
  return SegmentTables(model, &s, layout, link, result);
}

int LoadKMIBlockXVIII(Model *model, std::FILE *stream, int link) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK XVII", "XVIII");
  if (KmoNext(&s) != QEN_LINE_TEXT) return result;
  const int tables = QenTokenInt(KmiValues(&s), 0);
  std::vector<std::pair<LineBoundaryCondition *, int>> read;
  LineBoundaryCondition *end = nullptr;
  for (int t = 0; t < tables; ++t) {
    if (KmoNext(&s) != QEN_LINE_TEXT) return result;
    std::vector<std::string> tok = KmiValues(&s);
    LineBoundaryCondition *bc = nullptr;
    // As in SegmentTables, link 0 reads the lines without making conditions. Header tokens are 1
    // for the line, 2 for the node count and 3 for the active flag.
    if (link) {
      bc = KmiAppendCondition(model, LBC_LOCKBEAD, &end);
      if (bc == nullptr || (bc->lockbead = QenNew<BCLockbeadData>()) == nullptr) return Finish(&s, 2);
      bc->line_id = QenTokenInt(tok, 1);
      bc->active = QenTokenInt(tok, 3);
    }
    read.push_back({bc, QenTokenInt(tok, 2)});
  }
  for (const auto &t : read) {
    BCNodeCell *tail = nullptr;
    for (int n = 0; n < t.second; ++n) {
      if (KmoNext(&s) != QEN_LINE_TEXT) return result;
      if (t.first == nullptr) continue;
      BCNodeCell *cell = Append(&t.first->lockbead->nodes, &tail);
      if (cell == nullptr) return Finish(&s, 2);
      // Only the first value of a node line is used.
      cell->node = QenTokenInt(KmiValues(&s), 0);
    }
  }
  return Finish(&s, result);
}

int LoadKMIBlockXX(Model *model, std::FILE *stream, int link) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK XX", "XX");
  // The first line after the title must be there, but its content is not used.
  if (KmoNext(&s) != QEN_LINE_TEXT) return result;
  LineBoundaryCondition *end = nullptr;
  // Rows are read until the block ends and not by a count. The loop therefore stops at the end of
  // the block, and the final return needs no Finish.
  while (KmoNext(&s) == QEN_LINE_TEXT) {
    std::vector<std::string> tok = KmiValues(&s);
    if (!link) continue;
    const int material = QenTokenInt(tok, 2);
    // Material 0 selects the second kind. For it, token 3 is ignored and the value is stored as 0.
    LineBoundaryCondition *bc = KmiAppendCondition(model, material == 0 ? LBC_TAILOR_BLANK2 : LBC_TAILOR_BLANK, &end);
    if (bc == nullptr || (bc->tailor = QenNew<BCTailorBlankData>()) == nullptr) return Finish(&s, 2);
    bc->line_id = QenTokenInt(tok, 1);
    bc->active = QenTokenInt(tok, 5);
    bc->tailor->material = material;
    bc->tailor->value = material == 0 ? 0 : QenTokenInt(tok, 3);
    bc->tailor->side = QenTokenInt(tok, 4);
  }
  return result;
}

namespace {

// Passes over a block without checking its title, leaving the stream behind the separator for the
// next reader. Only a null argument gives 1; reaching the end of the file still gives 0.
int SkipBlock(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) return 1;
  QenSkipToSeparator(stream);
  return 0;
}

}  // namespace

// This reader and those below take the link argument only to share a signature with the other
// readers; it has no effect, and nothing is stored in the model.
int LoadKMIBlockXIX(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
int LoadKMIBlockXXI(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
int LoadKMIBlockXXII(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
int LoadKMIBlockXXIII(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
int LoadKMIBlockXXIV(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
int LoadKMIBlockXXV(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
int LoadKMIBlockXXX(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
int LoadKMIBlockXXXI(Model *model, std::FILE *stream, int) { return SkipBlock(model, stream); }
