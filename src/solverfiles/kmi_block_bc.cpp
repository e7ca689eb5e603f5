// KMI blocks of the boundary conditions: prescribed strain (VI), the line
// conditions (VIII, IX, XII, XV, XVII, XVIII, XX), the solver-form conditions
// (XI, XIII, XIV, XXI, XXII) and the condition lines (XXXII).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bc.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "model.h"
#include "qalloc.h"
#include "qassert.h"
#include "vellbc.h"

namespace {

// Full path of the newest record of the type, else its short name; "" for none.
std::string NewestPath(const Model *model, int type) {
  // Taking the first record of the type is what makes it the newest. The search stops there even
  // if that record has no path, so an older record with a full path is not used.
  for (const FileName *f = KMIListHead(model->files); f; f = f->next) {
    if (f->type != type) continue;
    if (f->path) return f->path;
    return f->short_name ? f->short_name : "";
  }
  return std::string();
}

// 0 when the reference output is this input's own output (the names differ
// only in their last character), else 1.
int NewReferenceFlag(std::string output, std::string input) {
  // Names of at least three characters lose their last one before the comparison: part.kmo and
  // part.kmi both become part.km and give 0, while old.kmo against part.kmi gives 1. Shorter names
  // are compared whole.
  if (output.size() >= 3 && input.size() >= 3) {
    output.pop_back();
    input.pop_back();
  }
  return output != input ? 1 : 0;
}

}  // namespace

int SaveKMIBlockVI(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("Block VI Vell Boundary Condition Tables\n", stream);
  // Saving may change the model: a missing VellBC state is created here and stays attached to it.
  // The null test below covers a creation that failed.
  if (!model->vellbc) model->vellbc = CreateVellBC();
  VellBC *vb = model->vellbc;
  // The real values need an active state and a result. Otherwise the same two lines are written
  // with neutral values, so the block keeps its shape.
  if (!vb || !vb->active || !model->result) {
    std::fputs("0 0 0 0.0 0.0 0.0 \"\" 0\n", stream);
    std::fputs("0.0 0.0 0.0\n", stream);
  } else {
    // The check runs before the fields are printed, so that anything it adjusts in the state
    // reaches the file. Its return value is not used.
    VBCheck(model, model->vellbc, 0);
    const std::string output = NewestPath(model, FILE_KMO);
    const std::string input = NewestPath(model, FILE_KMI);
    std::fprintf(stream, "%d %d %d %g %g %g", vb->active, vb->target_node, vb->ref_node, vb->delta_xx,
                 vb->delta_yy, vb->delta_xy);
    std::fprintf(stream, " \"%s\" %d\n", output.c_str(), NewReferenceFlag(output, input));
    std::fprintf(stream, "%g %g %g\n", vb->req_major, vb->req_minor, vb->req_angle);
  }
  KMIEndBlock(stream);
  return 0;
}

namespace {

// A condition whose line was not found has a null line and counts as off the part, so it drops out
// of block VIII and of KMICountTables alike.
bool OnPart(const LineBoundaryCondition *bc) { return bc->line && bc->line->not_on_part == 0; }

// Block VIII takes kinds 5 and 11 with both their data blocks.
bool WrittenDisplacement(const LineBoundaryCondition *bc) {
  // Both data blocks are required for either kind, because DisplacementKindCode and
  // WriteDisplacementNode read them without testing for null.
  return (bc->kind == LBC_DISPLACEMENT || bc->kind == LBC_DIRECTED_DISPLACEMENT) && OnPart(bc) &&
         bc->displacement && bc->direction;
}

// Call this only after WrittenDisplacement has accepted the condition. The header count, the node
// lines and KMICountTables must all use this same list, or the counts would not fit the lines
// written.
const BCNodeCell *DisplacementNodes(const LineBoundaryCondition *bc) {
  return KMIListHead(bc->kind == LBC_DISPLACEMENT ? bc->displacement->nodes : bc->direction->nodes);
}

template <class T>
int ListLength(const T *head) {
  // Counting starts at the pointer given, so callers pass the head to get the full length. A null
  // pointer gives 0.
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

int DisplacementKindCode(const LineBoundaryCondition *bc) {
  // The kind picks the base, 0 or 8, and a nonzero mode adds 4. A directed displacement with mode
  // 1 gives 12, for example.
  if (bc->kind == LBC_DISPLACEMENT) return bc->displacement->edge_normal_mode != 0 ? 4 : 0;
  return bc->direction->mode != 0 ? 12 : 8;
}

void WriteDisplacementNode(Model *model, std::FILE *stream, const LineBoundaryCondition *bc, int code,
                           const BCNodeCell *cell) {
  const BCDisplacementData *d = bc->displacement;
  const BCDirectionData *dir = bc->direction;
  const int *r = d->restraint;
  // A normal magnitude below 1e-6 in absolute value counts as zero. Code 4 then writes six zeros
  // and code 12 a zero length, whatever vector the node holds.
  const bool normal = std::fabs(dir->normal_magnitude.value) >= 1e-6;
  const int sym =
      model->vellbc && model->vellbc->active ? VBNodeAtSymmetryEnd(model, KMIListHead(d->nodes), cell->node) : 0;
  std::fprintf(stream, "%d ", cell->node);
  double v[6] = {};
  switch (code) {
    case 0:
    case 4:
      // The six restraints are printed without separators as one word, so 1,1,0,0,0,1 becomes
      // 110001. Each must be a single digit to keep the word six characters wide.
      std::fprintf(stream, "%1i%1i%1i%1i%1i%1i", r[0], r[1], r[2], r[3], r[4], r[5]);
      for (int k = 0; k < 6; ++k) v[k] = d->values[k].value;
      // Code 4 replaces the table values just copied: the first three come from the node's own
      // vector and so vary along the line, the last three stay those of the table.
      if (code == 4) {
        for (int k = 0; k < 3; ++k) v[k] = normal ? cell->vec[k] : 0.0;
        for (int k = 3; k < 6; ++k) v[k] = normal ? d->values[k].value : 0.0;
      }
      break;
    case 8:
      // Code 8 has no per-node part: each node of the table gets the same magnitude in the first
      // column and the same angle in the sixth.
      std::fputs("000000", stream);
      v[0] = dir->angle_magnitude.value;
      v[5] = dir->angle.value;
      break;
    case 12:
      std::fputs("000000", stream);
      // Code 12 turns the node's x and y components into length and angle. A vector (3, 4) gives 5
      // in the first column and atan2(4, 3), about 0.927 radians, in the sixth.
      v[0] = normal ? std::hypot(cell->vec[0], cell->vec[1]) : 0.0;
      v[5] = std::atan2(cell->vec[1], cell->vec[0]);
      break;
    default:
      std::fputs("000000 0.0 0.0 0.0 0.0 0.0 0.0 0\n", stream);
      // The line above is already complete with its newline, so returning here keeps the common
      // tail from being printed after it.
      return;
  }
  std::fprintf(stream, " %g %g %g %g %g %g %d\n", v[0], v[1], v[2], v[3], v[4], v[5], sym);
}

const BoundaryCondition *SolverFormHead(const Model *model) {
  // A model without solver-form conditions gives null, which the loops of the callers treat as an
  // empty list.
  return model->bc ? KMIListHead(model->bc->first) : nullptr;
}

bool IsFriction(const BoundaryCondition *bc) { return bc->kind == SBC_FRICTION || bc->kind == SBC_FRICTION_SEL1; }

int ActiveFlag(const BoundaryCondition *bc) { return bc->inactive == 0 ? 1 : 0; }

// Entry lines of blocks XIV and XXII: a node's position while bits 27-26 of
// the flag word are below 2, else the entry's own point.
void WritePointEntries(Model *model, std::FILE *stream, const BoundaryCondition *bc, bool running) {
  const bool nodes = BCBits(bc->values[0], 27, 26) < 2;
  int n = 0;
  for (const BCElement *e = KMIListHead(bc->first); e; e = e->next) {
    float xyz[3];
    if (nodes) {
      const Node *node = ModelNode(model, e->number);
      // An entry whose node is not in the model is skipped before n advances, so running numbers
      // have no gaps. With the second of three nodes missing, the lines are numbered 0 and 1.
      if (!node) continue;
      for (int k = 0; k < 3; ++k) xyz[k] = node->coord[0][k];
    } else {
      // The entry's own point sits in words 0 to 2, unlike block XI, which takes its six values
      // from words 1 to 6.
      for (int k = 0; k < 3; ++k) xyz[k] = BCWordFloat(e->values[k]);
    }
    std::fprintf(stream, "%d %f %f %f \n", running ? n : e->number, xyz[0], xyz[1], xyz[2]);
    ++n;
  }
}

int WritePointBlock(Model *model, std::FILE *stream, const char *title, bool (*take)(const BoundaryCondition *),
                    bool running) {
  // The caller's filter must be the one its table block uses. Point lines name no table, so a
  // reader can assign them only by the order and counts of the table lines.
  if (!model || !stream) return 1;
  std::fputs(title, stream);
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next)
    if (take(bc)) WritePointEntries(model, stream, bc, running);
  KMIEndBlock(stream);
  return 0;
}

bool IsMaterialBoundary(const BoundaryCondition *bc) { return bc->kind == SBC_MAT_BOUNDARY; }

}  // namespace

int SaveKMIBlockVIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block VIII - Nodal Displacement Tables\n", stream);
  // The accepted conditions are gathered first because each header must tell whether another table
  // follows. Both passes then use the same list, which keeps headers and node lines in step.
  std::vector<const LineBoundaryCondition *> written;
  for (const LineBoundaryCondition *bc = KMIListHead(model->line_bcs); bc; bc = bc->next)
    if (WrittenDisplacement(bc)) written.push_back(bc);
  for (std::size_t t = 0; t < written.size(); ++t) {
    const LineBoundaryCondition *bc = written[t];
    const BCDisplacementData *d = bc->displacement;
    const int location = -(10000 * d->symmetry + 1000 * d->point_mode + FindBCLineNum(const_cast<LineBoundaryCondition *>(bc), bc->line_id));
    std::fprintf(stream, "%d %d %d %d %d", static_cast<int>(t + 1), ListLength(DisplacementNodes(bc)),
                 DisplacementKindCode(bc), location, bc->active);
    // The last column is 1 while another table follows and 0 on the final one.
    std::fprintf(stream, " %d\n", t + 1 < written.size() ? 1 : 0);
  }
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
  std::fprintf(stream, "-1 %d\n", 0);
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXI(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XI Force Boundary Condition\n", stream);
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next)
    if (bc->kind == SBC_NODAL_FORCE)
      std::fprintf(stream, "%d %d %d %d %f %d \n", 0, bc->num_bconde, ActiveFlag(bc),
                   static_cast<int>(BCBits(bc->values[0], 31, 24)), 0.0, 0);
  // The second pass repeats the kind test and order of the first, since the entry lines carry just
  // their own number and values and not that of their table.
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next) {
    if (bc->kind != SBC_NODAL_FORCE) continue;
    for (const BCElement *e = KMIListHead(bc->first); e; e = e->next) {
      std::fprintf(stream, "%d", e->number);
      for (int k = 1; k <= 6; ++k) std::fprintf(stream, " %f", BCWordFloat(e->values[k]));
      std::fputs(" \n", stream);
    }
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return KMIEmptyBlock(stream, "block XII Blankholder Force\n");
}

int SaveKMIBlockXIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XIII Friction Tables\n", stream);
  // Table numbers count friction conditions alone, so they run from 1 without gaps even when other
  // kinds lie between them in the list.
  int table = 0;
  for (const BoundaryCondition *bc = SolverFormHead(model); bc; bc = bc->next) {
    if (!IsFriction(bc)) continue;
    const uint32_t w = bc->values[0];
    // Most columns are unpacked from the flag word. For 0x14000000, bits 31-30 are 0 and give 1,
    // bits 29-28 are 1 and give 1, bits 27-26 give 1 and bits 25-24 give 0. Any other value in
    // bits 29-28 gives -1. Value word 3 is written ahead of word 2.
    std::fprintf(stream, "%d %d %d %d %d %f %f %d %d %d %d \n", ++table, bc->num_bconde,
                 BCBits(w, 31, 30) == 0 ? 1 : 0, BCBits(w, 29, 28) == 1 ? 1 : -1, bc->kind == SBC_FRICTION ? 2 : 1,
                 BCWordFloat(bc->values[3]), BCWordFloat(bc->values[2]), ActiveFlag(bc),
                 static_cast<int>(BCBits(w, 27, 26)), static_cast<int>(BCBits(w, 25, 24)), 0);
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXIV(Model *model, std::FILE *stream) {
  // With running off, each line starts with the entry's own number. The IsFriction filter matches
  // block XIII, so the entries follow the order of its tables.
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
    // Apart from the first field, which is reduced to 1 for zero and 0 otherwise, the bit fields
    // are written raw. Bits 25-22 can reach 15, the two-bit fields 3.
    std::fprintf(stream, "%d %d %d %d %d %d %d %d %d %f %d\n", ++table, bc->num_bconde, bits(31, 30) == 0 ? 1 : 0,
                 bits(29, 28), ActiveFlag(bc), bits(27, 26), bits(25, 22), bits(21, 20), bits(19, 18), 0.0, 0);
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXXII(Model *model, std::FILE *stream) {
  // With running on, the entry numbers start again at 0 for each condition, and the entry's own
  // number does not appear.
  return WritePointBlock(model, stream, "block XXII\n", IsMaterialBoundary, true);
}

int FindBCLineNum(LineBoundaryCondition *condition, int id) {
  if (!condition) return 0;
  int off_part = 0;
  for (const LineBoundaryCondition *bc = KMIListHead(condition); bc; bc = bc->next)
    if (bc->line && bc->line->not_on_part != 0 && bc->line->id < id) ++off_part;
  return id - off_part;
}

void UpdateNumBconde(BoundaryCondition *p) {
  if (!p) return;
  // The list is rewound first so that the count covers every entry and not just those after the
  // stored pointer.
  p->first = KMIListHead(p->first);
  int count = ListLength(p->first);
  // The stored count is checked before it is overwritten, as a mismatch could not be seen
  // afterwards. Blocks XI, XIII and XXI print this count in their headers.
  QEN_ASSERT(p->num_bconde==count);
  p->num_bconde = count;
}

namespace {
int ZeroCountBlock(Model *model, std::FILE *stream, const char *title) {
  if (!model || !stream) return 1;
  std::fputs(title, stream);
  std::fprintf(stream, "%d %d %d\n", 0, 0, 0);
  KMIEndBlock(stream);
  return 0;
}
}  // namespace

int SaveKMIBlockXV(Model *model, std::FILE *stream) {
  return ZeroCountBlock(model, stream, "block XV - Bendline Tables\n");
}

int SaveKMIBlockXVII(Model *model, std::FILE *stream) {
  return ZeroCountBlock(model, stream, "block XVII - Drawbead Tables\n");
}

int SaveKMIBlockXVIII(Model *model, std::FILE *stream) {
  return ZeroCountBlock(model, stream, "block XVIII - Lockbead Tables\n");
}

int SaveKMIBlockXX(Model *model, std::FILE *stream) {
  return ZeroCountBlock(model, stream, "block XX - Tailor Welded Blank Tables\n");
}

namespace {

// The copy shares the source's points: only its line records and the set are its own.
void FreeLinesOnPartOnly(BCLineState *set) {
  if (!set) return;
  for (BCLine *line = set->first; line;) {
    // The successor is read before the record is freed, since the link lives inside it. The points
    // are left alone because the source set still uses them.
    BCLine *next = line->next;
    std::free(line);
    line = next;
  }
  std::free(set);
}

int CountPoints(const BCLine *line) {
  int n = 0;
  for (const BCPoint *p = line->first; p; p = p->next) ++n;
  return n;
}

}  // namespace

// The answer is 0 whatever the model or id, so lines of types 9 and 13 get the same subtype as
// other lines.
int GetCapmxSubtype(Model *, int) { return 0; }

BCLineState *GetLinesOnPartOnly(Model *model, BCLineState *set) {
  // Builds a filtered, renumbered copy and leaves the source set as it was. The caller must
  // release the result with FreeLinesOnPartOnly; null means there was no set or no memory for the
  // copy.
  if (!set) return nullptr;
  BCLineState *copy = QenNew<BCLineState>();
  if (!copy) return nullptr;
  copy->display = set->display;
  int n = 0;
  for (const BCLine *src = KMIListHead(set->first); src; src = src->next) {
    if (src->not_on_part != 0) continue;
    BCLine *line = QenNew<BCLine>();
    if (!line) break;
    *line = *src;
    // The record copy also brought over the source's links and owner. They must be reset, or
    // walking the copy would run on into the source list.
    line->next = nullptr;
    line->prev = copy->last;
    line->state = copy;
    line->id = ++n;
    line->subtype = src->type == 13 || src->type == 9 ? GetCapmxSubtype(model, src->id) : 0;
    if (copy->last) copy->last->next = line;
    else copy->first = line;
    copy->last = line;
  }
  copy->count = n;
  return copy;
}

int SaveKMIBlockXXXII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XXXII: Boundary Condition Line Tables \n", stream);
  int result = 0;
  // Without a line state the block is just its title and end mark. With one, the count line is
  // written even when the copy failed, and the result then reports 1.
  if (model->line_state) {
    BCLineState *lines = GetLinesOnPartOnly(model, model->line_state);
    if (!lines) result = 1;
    std::fprintf(stream, "%d  0  0\n", lines ? lines->count : 0);
    for (const BCLine *l = lines ? lines->first : nullptr; l; l = l->next)
      std::fprintf(stream, "%d  %d  %d  %d  %d\n", l->id, CountPoints(l), l->closed, l->subtype, l->type);
    for (const BCLine *l = lines ? lines->first : nullptr; l; l = l->next) {
      for (const BCPoint *p = l->first; p; p = p->next) {
        // The sign tells the reader how long the line is: an automatic point 4 is written as -4
        // with its position alone, any other point with its positive number, position and view
        // direction.
        if (p->flag & BCPOINT_AUTO)
          std::fprintf(stream, "%d  %d  %g  %g  %g\n", l->id, -p->point_num, p->pos[0], p->pos[1], p->pos[2]);
        else
          std::fprintf(stream, "%d  %d  %g  %g  %g  %g  %g  %g\n", l->id, p->point_num, p->pos[0], p->pos[1],
                       p->pos[2], p->view_dir[0], p->view_dir[1], p->view_dir[2]);
      }
    }
    FreeLinesOnPartOnly(lines);
  }
  KMIEndBlock(stream);
  return result;
}

KMITableCounts KMICountTables(Model *model) {
  KMITableCounts counts{};
  if (!model) return counts;
  // Uses the filter and node list of block VIII, so these totals equal what that block writes.
  // Counters of other blocks keep the zero they start with.
  for (const LineBoundaryCondition *bc = KMIListHead(model->line_bcs); bc; bc = bc->next) {
    if (WrittenDisplacement(bc)) {
      ++counts.displacement_tables;
      counts.displacement_nodes += ListLength(DisplacementNodes(bc));
    }
  }
  return counts;
}

// The line is found anew at every write and takes the condition's kind. The
// per-kind updates of the entity lists are not part of this build; the lists
// are written as they stand.
void KMIUpdateLineCondition(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !model) return;
  // The old link is cleared first, so a condition whose id is 0 or matches no line ends up without
  // a line and is left out by OnPart.
  bc->line = nullptr;
  if (bc->line_id != 0 && model->line_state)
    for (BCLine *line = KMIListHead(model->line_state->first); line; line = line->next)
      if (line->id == bc->line_id) bc->line = line;
  // Block XXXII prints this type in the last column of its line table, so conditions have to be
  // updated before that block is written.
  if (bc->line) bc->line->type = bc->kind;
}
