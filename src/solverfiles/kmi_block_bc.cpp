// KMI blocks of the boundary conditions: prescribed strain (VI), the line
// conditions (VIII, IX, XII, XV, XVII, XVIII, XX), the solver-form conditions
// (XI, XIII, XIV, XXI, XXII) and the condition lines (XXXII).
#include <cstdio>
#include <cstring>
#include <string>

#include "bc.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "model.h"

namespace {

// Full path of the newest record of the type, else its short name; "" for none.
std::string NewestPath(const Model *model, int type) {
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
  if (!model->vellbc) model->vellbc = CreateVellBC();
  const VellBC *vb = model->vellbc;
  if (!vb || !vb->active || !model->result) {
    std::fputs("0 0 0 0.0 0.0 0.0 \"\" 0\n", stream);
    std::fputs("0.0 0.0 0.0\n", stream);
  } else {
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

int SaveKMIBlockVIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return KMIEmptyBlock(stream, "block VIII - Nodal Displacement Tables\n");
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
  return KMIEmptyBlock(stream, "block XI Force Boundary Condition\n");
}

int SaveKMIBlockXII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return KMIEmptyBlock(stream, "block XII Blankholder Force\n");
}

int SaveKMIBlockXIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return KMIEmptyBlock(stream, "block XIII Friction Tables\n");
}

int SaveKMIBlockXIV(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return KMIEmptyBlock(stream, "block XIV Friction Nodes\n");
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

int SaveKMIBlockXXI(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return KMIEmptyBlock(stream, "block XXI\n");
}

int SaveKMIBlockXXII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return KMIEmptyBlock(stream, "block XXII\n");
}

int SaveKMIBlockXXXII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XXXII: Boundary Condition Line Tables \n", stream);
  if (model->line_state) std::fprintf(stream, "%d  0  0\n", 0);
  KMIEndBlock(stream);
  return 0;
}

KMITableCounts KMICountTables(Model *) { return KMITableCounts{}; }

void KMIUpdateLineCondition(LineBoundaryCondition *, Model *) {}
