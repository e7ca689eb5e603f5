// KMI blocks of the prescribed strain (VI) and of the condition lines (XXXII),
// with the line numbering both the line-condition blocks and XXXII follow.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bc.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"
#include "vellbc.h"

namespace {

// Full path of the newest record of the type, else its short name; "" for none.
std::string NewestPath(const Model *model, int type) {
  for (const FileName *f = KMIListHead(model->files); f; f = f->next) {
    // The first record of the type from the head decides. If it has neither path nor short name
    // the result is "", and later records are not tried.
    if (f->type != type) continue;
    if (f->path) return f->path;
    return f->short_name ? f->short_name : "";
  }
  return std::string();
}

// 0 when the reference output is this input's own output (the names differ
// only in their last character), else 1.
int NewReferenceFlag(std::string output, std::string input) {
  // The strings are copies, so cutting them leaves the caller's names whole. "part.kmo" and
  // "part.kmi" both become "part.km" and give 0. If either name is shorter than 3 characters, both
  // are compared uncut.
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
  // Saving can add an empty record to the model. If creating it fails, the default lines below are
  // written.
  if (!model->vellbc) model->vellbc = CreateVellBC();
  VellBC *vb = model->vellbc;
  // Both branches write two lines, so the block has the same shape with or without an active
  // condition.
  if (!vb || !vb->active || !model->result) {
    std::fputs("0 0 0 0.0 0.0 0.0 \"\" 0\n", stream);
    std::fputs("0.0 0.0 0.0\n", stream);
  } else {
    // Runs before the fields are printed. vb was fetched earlier, so the record must stay at the
    // same address through this call.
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

// A condition without a line counts as off the part.
bool KMIOnPart(const LineBoundaryCondition *bc) { return bc->line && bc->line->not_on_part == 0; }

int FindBCLineNum(LineBoundaryCondition *condition, int id) {
  if (!condition) return 0;
  int off_part = 0;
  for (const LineBoundaryCondition *bc = KMIListHead(condition); bc; bc = bc->next)
    if (bc->line && bc->line->not_on_part != 0 && bc->line->id < id) ++off_part;
  return id - off_part;
}

namespace {

// The copy shares the source's points: only its line records and the set are its own.
void FreeLinesOnPartOnly(BCLineState *set) {
  if (!set) return;
  for (BCLine *line = set->first; line;) {
    // The link must be read before its record is freed.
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

int GetCapmxSubtype(Model *model, int id) {
  if (!model) return 0;
  for (const LineBoundaryCondition *bc = KMIListHead(model->line_bcs); bc; bc = bc->next) {
    // The first condition on the line decides. If it is of another kind or lacks its data the
    // result is 0, and later conditions are not searched.
    if (bc->line_id != id) continue;
    if (bc->kind == LBC_DESIGN_LINE && bc->capmx) return bc->capmx->kind;
    if (bc->kind == LBC_MINIMUM_PART && bc->minimum_part) return bc->minimum_part->subtype;
    return 0;
  }
  return 0;
}

BCLineState *GetLinesOnPartOnly(Model *model, BCLineState *set) {
  if (!set) return nullptr;
  BCLineState *copy = QenNew<BCLineState>();
  if (!copy) return nullptr;
  copy->display = set->display;
  int n = 0;
  for (const BCLine *src = KMIListHead(set->first); src; src = src->next) {
    if (src->not_on_part != 0) continue;
    BCLine *line = QenNew<BCLine>();
    // Without memory the lines copied so far are kept, and count matches them.
    if (!line) break;
    *line = *src;
    // The struct copy brought the source's links along, so these are replaced before the record
    // joins the new list. The point list stays shared with the source.
    line->next = nullptr;
    line->prev = copy->last;
    line->state = copy;
    line->id = ++n;
    // Conditions refer to the source's line number, so the lookup needs src->id and not the new id
    // set above.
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
  // A model without a line set gets only the title and the end, with no count line.
  if (model->line_state) {
    BCLineState *lines = GetLinesOnPartOnly(model, model->line_state);
    // A failed copy still writes a count of 0 and closes the block, then returns 1.
    if (!lines) result = 1;
    std::fprintf(stream, "%d  0  0\n", lines ? lines->count : 0);
    for (const BCLine *l = lines ? lines->first : nullptr; l; l = l->next)
      std::fprintf(stream, "%d  %d  %d  %d  %d\n", l->id, CountPoints(l), l->closed, l->subtype, l->type);
    for (const BCLine *l = lines ? lines->first : nullptr; l; l = l->next) {
      for (const BCPoint *p = l->first; p; p = p->next) {
        // An automatic point is marked by a negative number and has no view direction: point 3 is
        // written as -3 with five values on the line instead of eight.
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

