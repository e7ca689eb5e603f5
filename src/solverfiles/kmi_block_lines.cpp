// KMI blocks of the line boundary conditions: prescribed displacements
// (VIII), pressure pads (IX), blank-holder forces (XII), bend lines (XV),
// drawbeads (XVII), locked beads (XVIII) and welded-blank lines (XX). A
// condition is written when it is of the block's kind, its line lies on the
// part and it owns the block's data; anything else is left out of the block
// and of every count.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bc.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "linebc.h"
#include "model.h"
#include "vellbc.h"

namespace {

using Filter = bool (*)(const LineBoundaryCondition *);

// Collects the accepted conditions in list order. The vector holds plain pointers into the model's
// list, so it is valid only while that list is left unchanged.
std::vector<const LineBoundaryCondition *> Written(const Model *model, Filter take) {
  std::vector<const LineBoundaryCondition *> out;
  for (const LineBoundaryCondition *bc = KMIListHead(model->line_bcs); bc; bc = bc->next)
    if (take(bc)) out.push_back(bc);
  return out;
}

// Gives the line number as written to the file, with off-part lines not counted: id 6 with two
// such lines before it becomes 4. The cast serves a non-const parameter; the condition is not
// modified.
int LineNumber(const LineBoundaryCondition *bc) {
  return FindBCLineNum(const_cast<LineBoundaryCondition *>(bc), bc->line_id);
}

// Comparing t + 1 with n avoids n - 1, which would wrap around for an unsigned zero. For three
// tables the results are 1, 1, 0.
int MoreTables(std::size_t t, std::size_t n) { return t + 1 < n ? 1 : 0; }

bool WrittenDisplacement(const LineBoundaryCondition *bc) {
  // Both data blocks must exist for either kind: the kind picks the node list, but the header and
  // node lines read fields from both.
  return (bc->kind == LBC_DISPLACEMENT || bc->kind == LBC_DIRECTED_DISPLACEMENT) && KMIOnPart(bc) &&
         bc->displacement && bc->direction;
}

const BCNodeCell *DisplacementNodes(const LineBoundaryCondition *bc) {
  // The two kinds keep their nodes in different data blocks. Header count, node lines and
  // KMICountTables all go through here, so they cannot disagree on which list is meant.
  return KMIListHead(bc->kind == LBC_DISPLACEMENT ? bc->displacement->nodes : bc->direction->nodes);
}

int DisplacementKindCode(const LineBoundaryCondition *bc) {
  // Yields 0 or 4 for the plain kind and 8 or 12 for the directed one, the larger when the mode is
  // nonzero. WriteDisplacementNode chooses its columns by this code.
  if (bc->kind == LBC_DISPLACEMENT) return bc->displacement->edge_normal_mode != 0 ? 4 : 0;
  return bc->direction->mode != 0 ? 12 : 8;
}

void WriteDisplacementNode(Model *model, std::FILE *stream, const LineBoundaryCondition *bc, int code,
                           const BCNodeCell *cell) {
  const BCDisplacementData *d = bc->displacement;
  const BCDirectionData *dir = bc->direction;
  const int *r = d->restraint;
  // Magnitudes under 1e-6 are taken as none, in either direction. This blanks all six values of
  // code 4 and the length of code 12, but not the angle of code 12.
  const bool normal = std::fabs(dir->normal_magnitude.value) >= 1e-6;
  // The symmetry column is looked up only while a VellBC state exists and is active; otherwise it
  // is 0.
  const int sym =
      model->vellbc && model->vellbc->active ? VBNodeAtSymmetryEnd(model, KMIListHead(d->nodes), cell->node) : 0;
  std::fprintf(stream, "%d ", cell->node);
  double v[6] = {};
  switch (code) {
    case 0:
    case 4:
      std::fprintf(stream, "%1i%1i%1i%1i%1i%1i", r[0], r[1], r[2], r[3], r[4], r[5]);
      for (int k = 0; k < 6; ++k) v[k] = d->values[k].value;
      // For code 4 the translation columns come from the vector stored with each node, so they may
      // differ from node to node, while the rotation columns repeat the table's values.
      if (code == 4) {
        for (int k = 0; k < 3; ++k) v[k] = normal ? cell->vec[k] : 0.0;
        for (int k = 3; k < 6; ++k) v[k] = normal ? d->values[k].value : 0.0;
      }
      break;
    case 8:
      std::fputs("000000", stream);
      v[0] = dir->angle_magnitude.value;
      v[5] = dir->angle.value;
      break;
    case 12:
      // The directed codes write a zero restraint word and use just two of the six value columns:
      // length in the first and angle in the sixth. The others keep the zeros set above.
      std::fputs("000000", stream);
      // Only the x and y components enter the length: a vector (6, 8, 5) gives 10. The angle below
      // is in radians and keeps its quadrant, as atan2 looks at both signs.
      v[0] = normal ? std::hypot(cell->vec[0], cell->vec[1]) : 0.0;
      v[5] = std::atan2(cell->vec[1], cell->vec[0]);
      break;
    default:
      std::fputs("000000 0.0 0.0 0.0 0.0 0.0 0.0 0\n", stream);
      return;
  }
  std::fprintf(stream, " %g %g %g %g %g %g %d\n", v[0], v[1], v[2], v[3], v[4], v[5], sym);
}

bool WrittenPad(const LineBoundaryCondition *bc) {
  // The data pointer is part of the test because the block writer reads the pad's pressure and
  // elements without checking it. The filters that follow work the same way for their own data.
  return bc->kind == LBC_PRESSURE_PAD && KMIOnPart(bc) && bc->pressure_pad;
}

bool WrittenBlankholder(const LineBoundaryCondition *bc) {
  return bc->kind == LBC_BLANKHOLDER && KMIOnPart(bc) && bc->blankholder;
}

bool WrittenBendline(const LineBoundaryCondition *bc) {
  return bc->kind == LBC_BENDLINE && KMIOnPart(bc) && bc->bendline;
}

bool WrittenDrawbead(const LineBoundaryCondition *bc) {
  return bc->kind == LBC_DRAWBEAD && KMIOnPart(bc) && bc->drawbead;
}

bool WrittenLockbead(const LineBoundaryCondition *bc) {
  return bc->kind == LBC_LOCKBEAD && KMIOnPart(bc) && bc->lockbead;
}

bool WrittenTailorBlank(const LineBoundaryCondition *bc) {
  // Two kinds share the block and the same data record; the lines written for them do not show
  // which kind they came from.
  return (bc->kind == LBC_TAILOR_BLANK || bc->kind == LBC_TAILOR_BLANK2) && KMIOnPart(bc) && bc->tailor;
}

// Count line of blocks XV, XVII and XVIII: tables, entries, entries of active tables.
template <class Entries>
void WriteCountLine(std::FILE *stream, const std::vector<const LineBoundaryCondition *> &written, Entries entries) {
  int all = 0, active = 0;
  for (const LineBoundaryCondition *bc : written) {
    const int n = entries(bc);
    all += n;
    if (bc->active) active += n;
  }
  std::fprintf(stream, "%d %d %d\n", static_cast<int>(written.size()), all, active);
}

// These accessors let one writer serve both segment blocks. They read the data record directly, so
// they may be called only on conditions the matching filter has accepted.
const LineSegment *BendSegments(const LineBoundaryCondition *bc) { return KMIListHead(bc->bendline->segments); }
const LineSegment *BeadSegments(const LineBoundaryCondition *bc) { return KMIListHead(bc->drawbead->segments); }
const BCNodeCell *LockNodes(const LineBoundaryCondition *bc) { return KMIListHead(bc->lockbead->nodes); }

// The result is the start of an array indexed by position, not a list, so the order table passed
// with it must stay within that array.
const BCValuePair *BendValues(const LineBoundaryCondition *bc) { return bc->bendline->values; }
const BCValuePair *BeadValues(const LineBoundaryCondition *bc) { return bc->drawbead->values; }

void WriteValues(std::FILE *stream, const BCValuePair *v, const int *order, int n) {
  // The order table maps output column to stored position. With order 2, 0, 1 and stored values
  // 10, 20, 30 the line gets 30 10 20.
  for (int k = 0; k < n; ++k) std::fprintf(stream, " %g", v[order[k]].value);
}

// Blocks XV and XVII: count line, one header per table, then the segments
// table by table, each carrying the table's values in the block's order.
int WriteSegmentBlock(Model *model, std::FILE *stream, const char *title, Filter take,
                      const LineSegment *(*segments)(const LineBoundaryCondition *),
                      const BCValuePair *(*values)(const LineBoundaryCondition *), const int *order, int n) {
  if (!model || !stream) return 1;
  std::fputs(title, stream);
  // The count line, headers and segments all work from this one selection, which keeps the totals
  // equal to the lines that follow.
  const std::vector<const LineBoundaryCondition *> written = Written(model, take);
  WriteCountLine(stream, written, [segments](const LineBoundaryCondition *bc) { return KMIListLength(segments(bc)); });
  for (std::size_t t = 0; t < written.size(); ++t) {
    const LineBoundaryCondition *bc = written[t];
    std::fprintf(stream, "%d %d %d", static_cast<int>(t + 1), LineNumber(bc), KMIListLength(segments(bc)));
    WriteValues(stream, values(bc), order, n);
    std::fprintf(stream, " %d\n", bc->active);
  }
  for (const LineBoundaryCondition *bc : written) {
    for (const LineSegment *s = segments(bc); s; s = s->next) {
      std::fprintf(stream, "%d %d %g %g %g %g", s->elem, bc->active, s->entry_r, s->entry_s, s->exit_r, s->exit_s);
      // Each segment repeats its table's values and active flag, in the same order as in the
      // header, so a segment line can be read without going back to its table.
      WriteValues(stream, values(bc), order, n);
      std::fputs("\n", stream);
    }
  }
  KMIEndBlock(stream);
  return 0;
}

}  // namespace

int SaveKMIBlockVIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block VIII - Nodal Displacement Tables\n", stream);
  const std::vector<const LineBoundaryCondition *> written = Written(model, WrittenDisplacement);
  for (std::size_t t = 0; t < written.size(); ++t) {
    const LineBoundaryCondition *bc = written[t];
    const BCDisplacementData *d = bc->displacement;
    const int location = -(10000 * d->symmetry + 1000 * d->point_mode + LineNumber(bc));
    std::fprintf(stream, "%d %d %d %d %d", static_cast<int>(t + 1), KMIListLength(DisplacementNodes(bc)),
                 DisplacementKindCode(bc), location, bc->active);
    std::fprintf(stream, " %d\n", MoreTables(t, written.size()));
  }
  // Node lines do not name their table, so they must follow in header order, with exactly the
  // number of nodes each header announced.
  for (const LineBoundaryCondition *bc : written) {
    const int code = DisplacementKindCode(bc);
    for (const BCNodeCell *cell = DisplacementNodes(bc); cell; cell = cell->next)
      WriteDisplacementNode(model, stream, bc, code, cell);
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockIX(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("BLOCK IX PRESSURE PAD\n", stream);
  const std::vector<const LineBoundaryCondition *> written = Written(model, WrittenPad);
  // The -1 is written whether or not there are pads; the count after it is 0 for an empty
  // selection, and no further lines follow then.
  std::fprintf(stream, "-1 %d\n", static_cast<int>(written.size()));
  for (std::size_t t = 0; t < written.size(); ++t) {
    const LineBoundaryCondition *bc = written[t];
    const double pressure = bc->pressure_pad->pressure.value;
    const BCElementCell *cells = KMIListHead(bc->pressure_pad->elements);
    std::fprintf(stream, "%d %d %g %d %d\n", static_cast<int>(t + 1), KMIListLength(cells), pressure, LineNumber(bc),
                 bc->active);
    // The elements come directly under their pad's header. The other blocks here that have entries
    // write all headers first, so the two layouts must not be mixed up.
    for (const BCElementCell *c = cells; c; c = c->next) {
      std::fprintf(stream, "%d %d %g", c->elem, bc->active, pressure);
      // The flags are unsigned chars, which are promoted to int when passed on, so %d prints them
      // as numbers and not as characters.
      for (unsigned char inside : c->inside) std::fprintf(stream, " %d", inside);
      std::fputs("\n", stream);
    }
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XII Blankholder Force\n", stream);
  const std::vector<const LineBoundaryCondition *> written = Written(model, WrittenBlankholder);
  for (std::size_t t = 0; t < written.size(); ++t) {
    const LineBoundaryCondition *bc = written[t];
    const BCValuePair *d = bc->blankholder->values;
    // Stored values come out in reverse with a constant 2 after the first: values 10, 20, 30 are
    // written as 30 2 20 10. The fourth stored value is left for the edge lines.
    std::fprintf(stream, "%d %d %g %d %g %g %d %d %d %g", static_cast<int>(t + 1),
                 KMIListLength(KMIListHead(bc->blankholder->edges)), d[2].value, 2, d[1].value, d[0].value,
                 bc->active, LineNumber(bc), 0, 0.0);
    std::fprintf(stream, " %d\n", MoreTables(t, written.size()));
  }
  for (const LineBoundaryCondition *bc : written) {
    const double d4 = bc->blankholder->values[3].value;
    for (const BCEdgeEntry *e = KMIListHead(bc->blankholder->edges); e; e = e->next) {
      // Each edge takes two lines, while the header counts edges, so a table of 3 edges is
      // followed by 6 lines.
      std::fprintf(stream, "%d %d %d %d \n", e->elem, e->low, e->mid, e->high);
      // The table's fourth value fills every second column: a value of 5 gives 0 5 0 5 0 5 on each
      // edge of the table.
      std::fprintf(stream, "%g %g %g %g %g %g", 0.0, d4, 0.0, d4, 0.0, d4);
      std::fputs(" \n", stream);
    }
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXV(Model *model, std::FILE *stream) {
  static const int kOrder[] = {2, 0, 1};  // third, first, second value
  return WriteSegmentBlock(model, stream, "block XV - Bendline Tables\n", WrittenBendline, BendSegments,
                           BendValues, kOrder, 3);
}

int SaveKMIBlockXVII(Model *model, std::FILE *stream) {
  static const int kOrder[] = {1, 0};  // second, first value
  return WriteSegmentBlock(model, stream, "block XVII - Drawbead Tables\n", WrittenDrawbead, BeadSegments,
                           BeadValues, kOrder, 2);
}

int SaveKMIBlockXVIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XVIII - Lockbead Tables\n", stream);
  const std::vector<const LineBoundaryCondition *> written = Written(model, WrittenLockbead);
  // Lock beads are held as nodes and not segments, so this block shares the count line with XV and
  // XVII but writes its own headers and entries.
  WriteCountLine(stream, written, [](const LineBoundaryCondition *bc) { return KMIListLength(LockNodes(bc)); });
  for (std::size_t t = 0; t < written.size(); ++t) {
    const LineBoundaryCondition *bc = written[t];
    std::fprintf(stream, "%d %d %d %d\n", static_cast<int>(t + 1), LineNumber(bc), KMIListLength(LockNodes(bc)),
                 bc->active);
  }
  // The active flag is repeated on every node line, so inactive tables are still written in full
  // and merely marked.
  for (const LineBoundaryCondition *bc : written)
    for (const BCNodeCell *c = LockNodes(bc); c; c = c->next) std::fprintf(stream, "%d %d\n", c->node, bc->active);
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXX(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XX - Tailor Welded Blank Tables\n", stream);
  const std::vector<const LineBoundaryCondition *> written = Written(model, WrittenTailorBlank);
  // This block has one line per table and no entries, so the last two counts are fixed at 0.
  std::fprintf(stream, "%d %d %d\n", static_cast<int>(written.size()), 0, 0);
  for (std::size_t t = 0; t < written.size(); ++t) {
    const LineBoundaryCondition *bc = written[t];
    const BCTailorBlankData *d = bc->tailor;
    std::fprintf(stream, "%d %d %d %d %d %d\n", static_cast<int>(t + 1), LineNumber(bc), d->material, d->value,
                 d->side, bc->active);
  }
  KMIEndBlock(stream);
  return 0;
}

KMITableCounts KMICountTables(Model *model) {
  KMITableCounts counts{};
  if (!model) return counts;
  for (const LineBoundaryCondition *bc = KMIListHead(model->line_bcs); bc; bc = bc->next) {
    // The filters and list lengths are those of blocks VIII and XII, so a change to either block's
    // selection carries over to these totals. A null model gives zeros.
    if (WrittenDisplacement(bc)) {
      ++counts.displacement_tables;
      counts.displacement_nodes += KMIListLength(DisplacementNodes(bc));
    }
    if (WrittenBlankholder(bc)) {
      ++counts.blankholder_tables;
      // Counts edges, as the block XII headers do, although each edge fills two lines in the file.
      counts.blankholder_entries += KMIListLength(KMIListHead(bc->blankholder->edges));
    }
  }
  return counts;
}
