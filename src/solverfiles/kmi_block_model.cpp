// KMI blocks of the model itself: identification (I), nodes (III), elements
// (IV), materials (V) and the blocks that are always empty.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kmi_control.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "material.h"
#include "model.h"
#include "qclock.h"

namespace {

// The 24-character date text of ctime, with its newline; written from the
// broken-down time so no shared static buffer is involved.
std::string DateText(const struct tm &t) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char *day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
  const char *month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
  char buf[64];
  // The day is padded to three columns, which also makes the gap after the month: day 5 appears
  // after two spaces, day 15 after one.
  std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", day, month, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, 1900 + t.tm_year);
  return buf;
}

bool DroppedTitleLine(const char *text, const char *source) {
  // SaveKMIBlockI writes a fresh file name line itself. Stored lines that contain that name are
  // dropped so it is not repeated with each save.
  if (std::strstr(text, "Input file input.dat") || std::strstr(text, "Output file out_put.dat")) return true;
  return source && std::strstr(text, source);
}

// Element material as block IV writes it: the KMI form never writes 0.
int WrittenMaterial(const Element *e, bool kmi) { return kmi && e->material == 0 ? 1 : e->material; }

int WriteElements(Model *model, std::FILE *stream, bool kmi) {
  std::fputs("block IV  Element Connectivities\n", stream);
  int result = 0;
  for (int i = 0; i < model->num_elems; ++i) {
    const Element *e = model->elements ? model->elements[i] : nullptr;
    // An empty slot is reported and makes the result 1, but the loop goes on, so the remaining
    // elements still reach the file.
    if (!e) {
      std::fputs("Invalid Element\n", stderr);
      result = 1;
      continue;
    }
    std::fprintf(stream, "%d %d %d %d %d ", e->label, WrittenMaterial(e, kmi), e->geom_flag, e->contact_step,
                 e->kind);
    // An element without connectivity still gets its line, with no node numbers; the shape test
    // after it turns the result to 1.
    if (e->conn)
      for (int k = 0; k < e->nodes; ++k) std::fprintf(stream, "%d ", e->conn[k]);
    std::fputs("\n", stream);
    // The solver reads as many node numbers as the kind has.
    if (!e->conn || !ValidElementShape(e->kind, e->nodes)) result = 1;
  }
  KMIEndBlock(stream);
  return result;
}

void WriteMaterialLine(std::FILE *stream, int first, const float (&v)[7]) {
  // Taking the array by reference to exactly seven floats lets the compiler reject a shorter one.
  // The first column holds the material id on the first line and 0 on the two that continue it.
  std::fprintf(stream, "%d %f %f %f %f %f %f %f \n", first, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// Three lines in the columns LoadMaterial reads back; column 3 is not held.
void WriteMaterial(std::FILE *stream, const MatPrp *m) {
  const float line1[7] = {m->young, m->poisson, 0.0f, m->yield, m->n, m->r, m->K};
  const float line2[7] = {m->v2_1, m->v2_2, m->v2_3, m->v2_4, m->thickness, m->v2_6, m->v2_7};
  const float line3[7] = {m->v3[0], m->v3[1], m->v3[2], m->v3[3], m->v3_5, m->density, m->v3_7};
  WriteMaterialLine(stream, m->id, line1);
  WriteMaterialLine(stream, 0, line2);
  WriteMaterialLine(stream, 0, line3);
}

}  // namespace

int SaveKMIBlockI(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  const IDBlock *id = model->idblock;
  // Without an identification block just the end mark is written, and this counts as success.
  if (!id) {
    KMIEndBlock(stream);
    return 0;
  }
  if (id->text1) std::fprintf(stream, "KMI Filename %s\n", id->text1);
  // The format has no newline because DateText already ends with one.
  std::fprintf(stream, "Updated %s", DateText(QenLocalTime()).c_str());
  for (const IDLine *line = KMIListHead(id->lines); line; line = line->next) {
    if (!line->text || DroppedTitleLine(line->text, id->text1)) continue;
    std::fputs(line->text, stream);
    // The separator must stay a line of its own.
    std::size_t n = std::strlen(line->text);
    // The length is tested first, since an empty text has no last character to look at.
    if (n == 0 || line->text[n - 1] != '\n') std::fputs("\n", stream);
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block III Nodal Coordinates\n", stream);
  int result = 0;
  for (int i = 0; i < model->num_nodes; ++i) {
    const Node *n = model->nodes ? model->nodes[i] : nullptr;
    // Missing nodes are left out and reported through the result, while those after them are still
    // written.
    if (!n) {
      result = 1;
      continue;
    }
    std::fprintf(stream, "%d %f %f %f \n", n->label, n->coord[0][0], n->coord[0][1], n->coord[0][2]);
  }
  KMIEndBlock(stream);
  return result;
}

int SaveKMIBlockIV(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  // Both element blocks share one writer and differ in material 0 alone: the KMI form writes it as
  // 1, the JMI form leaves it 0.
  return WriteElements(model, stream, true);
}

int SaveJMIBlockIV(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  return WriteElements(model, stream, false);
}

int SaveKMIBlockV(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block V  Material Properties\n", stream);
  if (model->materials)
    for (const MatPrp *m = model->materials->head; m; m = m->next)
      if (m->id != 0) WriteMaterial(stream, m);
  // The closing material takes the id one above the control value: 4 gives 5. Without control data
  // it is 1.
  const int extra = model->control ? *KMILineValue(model->control, 3) + 1 : 1;
  // The columns match the first line of WriteMaterial, so 0.3 stands in the Poisson column and
  // 35000 in the yield column. Two zero lines complete the three lines each material has.
  const float extra1[7] = {30000000.0f, 0.3f, 0.0f, 35000.0f, 0.236f, 1.0f, 80.0f};
  const float zeros[7] = {};
  WriteMaterialLine(stream, extra, extra1);
  WriteMaterialLine(stream, 0, zeros);
  WriteMaterialLine(stream, 0, zeros);
  KMIEndBlock(stream);
  return 0;
}

// This writer and the three after it do not look at the model, so unlike the blocks above they do
// not fail on a null one.
int SaveKMIBlockVII(Model *, std::FILE *stream) { return KMIEmptyBlock(stream, "block VII  Beam Tables\n"); }

int SaveKMIBlockX(Model *, std::FILE *stream) {
  return KMIEmptyBlock(stream, "block X Rigid Constraint Equations\n");
}

int SaveKMIBlockXIX(Model *, std::FILE *stream) {
  return KMIEmptyBlock(stream, "block XIX - Neutral Surfaces\n");
}

int SaveKMIBlockXXXI(Model *, std::FILE *stream) {
  return KMIEmptyBlock(stream, "block XXXI: Form Design 3D Table \n");
}
