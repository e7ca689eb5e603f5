// KMI readers of the blocks after the boundary conditions: welded-blank
// points (XXVIII), friction (XXIX), lines (XXXII), matrix (XXXIII).

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "bc.h"
#include "kmi_read.h"
#include "kmi_reader.h"
#include "linebc.h"
#include "matrix.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Reads the blocks after the boundary conditions: friction, lines with their points, and a matrix
// with a translation go into the model, while other blocks only have their title checked and are
// skipped. LoadKMIBlockXXXII reads all line headers, then the points in the same order, and lets
// GiveLines join lines and conditions by id. The conditions of earlier blocks must be in the model
// by then. A wrong title is reported but does not stop a reader.
int TitledSkip(Model *model, std::FILE *stream, const char *prefix, const char *numeral) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  KmiTitle(&s, prefix, numeral);
  KmoSkip(&s);
  return 0;
}

}  // namespace

// The element lines stay unread: no header value says when they follow.
int LoadIntegrationPoints(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  KmiTitle(&s, "BLOCK XXVI", "XXVIII");
  if (!KmoEnded(&s) && s.kind == QEN_LINE_TEXT) KmoNext(&s);
  KmoSkip(&s);
  return 0;
}

int LoadBCFriction(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) return 1;
  KmoStream s = KmoOpen(stream);
  KmiTitle(&s, "BLOCK XXIX", "XXIX");
  if (KmoNext(&s) == QEN_LINE_TEXT) {
    std::vector<std::string> tok = KmiValues(&s);
    // A shorter line leaves the model's present friction as it was.
    if (tok.size() >= 3) {
      ModelFriction *f = QenNew<ModelFriction>();
      if (f != nullptr) {
        f->coefficient = QenToReal(tok[0].c_str());
        f->table = QenToInt(tok[1].c_str());
        // The old record goes only once the new one exists, so a failed allocation loses nothing.
        std::free(model->friction);
        model->friction = f;
      }
    }
  }
  KmoSkip(&s);
  return 0;
}

int LoadDeveloperData(Model *model, std::FILE *stream) { return TitledSkip(model, stream, "BLOCK XXX", "XXX"); }
int LoadFormDesign3D(Model *model, std::FILE *stream) { return TitledSkip(model, stream, "BLOCK XXXI", "XXXI"); }

namespace {

struct LineHeader {
  BCLine *line;
  int points;
};

// Folds type and subtype into one number that GiveLines takes apart: type 13 with subtype 4
// becomes -4, type 9 with subtype 1 becomes -1000.
int StoredType(int type, int subtype) {
  if (type == 13) return -subtype;
  if (type == 9 && subtype == 1) return -1000;
  return type;
}

void ReadPoint(BCLine *line, const std::vector<std::string> &tok) {
  // A short line adds no point but still uses up one of those its header announced.
  if (tok.size() < 5) return;
  BCPoint *p = KmiAppendPoint(line, QenToReal(tok[2].c_str()), QenToReal(tok[3].c_str()), QenToReal(tok[4].c_str()));
  if (p == nullptr) return;
  int number = QenToInt(tok[1].c_str());
  // The sign carries the flag and the magnitude the number: -3 sets BCPOINT_AUTO and stores 3.
  // INT_MIN cannot be negated within int, so it becomes 0.
  if (number < 0) {
    p->flag |= BCPOINT_AUTO;
    number = number == INT_MIN ? 0 : -number;
  }
  p->point_num = number;
  for (int k = 0; k < 3; ++k) p->view_dir[k] = static_cast<float>(QenTokenReal(tok, 5 + static_cast<std::size_t>(k)));
}

// Conditions take the lines of their id; a line none takes gets its own.
void GiveLines(Model *model, const std::vector<LineHeader> &lines) {
  // Several conditions may share one line id, so each id maps to a list.
  std::unordered_map<int, std::vector<LineBoundaryCondition *>> by_line;
  LineBoundaryCondition *end = nullptr;
  for (LineBoundaryCondition *bc = model->line_bcs; bc; bc = bc->next) {
    by_line[bc->line_id].push_back(bc);
    end = bc;
  }
  for (const LineHeader &h : lines) {
    BCLine *line = h.line;
    auto it = by_line.find(line->id);
    if (it != by_line.end()) {
      for (LineBoundaryCondition *bc : it->second) bc->line = line;
      continue;
    }
    const int type = line->type;
    int kind = type;
    // Undoes StoredType: -4 gives LBC_DESIGN_LINE with capmx kind 4. The test for -1000 must come
    // first, as that value is negative too.
    if (type == -1000) kind = LBC_MINIMUM_PART;
    else if (type < 0) kind = LBC_DESIGN_LINE;
    line->type = kind;
    LineBoundaryCondition *bc = KmiAppendCondition(model, kind, &end);
    if (bc == nullptr) return;
    bc->line = line;
    bc->line_id = line->id;
    // A later line with the same id then goes to this condition instead of getting another.
    by_line[bc->line_id].push_back(bc);
    if (type == -1000) {
      bc->minimum_part = QenNew<BCMinimumPartData>();
      if (bc->minimum_part) bc->minimum_part->subtype = 1;
    } else if (type < 0) {
      bc->capmx = QenNew<BCCapmxData>();
      if (bc->capmx) bc->capmx->kind = -type;
    }
  }
}

}  // namespace

int LoadKMIBlockXXXII(Model *model, std::FILE *stream, int flag) {
  if (model == nullptr || stream == nullptr) return 1;
  (void)flag;
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK XXXII", "XXXII");
  if (KmoNext(&s) != QEN_LINE_TEXT) return result;
  const int count = QenTokenInt(KmiValues(&s), 0);
  std::vector<LineHeader> lines;
  // Once an expected line is missing, reading on would take the next block's lines for points.
  // What was read so far still goes to GiveLines.
  bool ended = false;
  for (int i = 0; i < count && !ended; ++i) {
    if (KmoNext(&s) != QEN_LINE_TEXT) {
      ended = true;
      break;
    }
    std::vector<std::string> tok = KmiValues(&s);
    BCLine *line = KmiAppendLine(model);
    if (line == nullptr) break;
    // The file's id replaces the running one, because GiveLines matches conditions by it.
    line->id = QenTokenInt(tok, 0);
    line->closed = QenTokenInt(tok, 2);
    line->subtype = QenTokenInt(tok, 3);
    line->type = StoredType(QenTokenInt(tok, 4), line->subtype);
    line->not_on_part = 0;
    lines.push_back({line, QenTokenInt(tok, 1)});
  }
  for (const LineHeader &h : lines) {
    for (int p = 0; p < h.points && !ended; ++p) {
      if (KmoNext(&s) != QEN_LINE_TEXT) ended = true;
      else ReadPoint(h.line, KmiValues(&s));
    }
  }
  GiveLines(model, lines);
  KmoSkip(&s);
  return result;
}

int LoadKMIBlockXXXIII(Model *model, std::FILE *stream, int flag) {
  if (model == nullptr || stream == nullptr) return 1;
  if (flag == 0) return LoadKMIBlockXXXI(model, stream, 0);
  KmoStream s = KmoOpen(stream);
  int result = KmiTitle(&s, "BLOCK XXXIII", "XXXIII");
  // A matrix already present serves as the base, and a new one starts as identity, because a value
  // missing from a row leaves its element unchanged.
  if (model->matrix == nullptr) {
    model->matrix = QenNew<double>(16);
    if (model->matrix == nullptr) return 1;
    SetDM4by4ToI(model->matrix);
  }
  for (int r = 0; r < 4; ++r) {
    // Rows read before a missing one stay in the matrix although 1 is returned.
    if (KmoNext(&s) != QEN_LINE_TEXT) return 1;
    std::vector<std::string> tok = KmiValues(&s);
    for (int c = 0; c < 4; ++c)
      model->matrix[4 * r + c] = QenTokenReal(tok, static_cast<std::size_t>(c), model->matrix[4 * r + c]);
  }
  if (KmoNext(&s) != QEN_LINE_TEXT) return 1;
  std::vector<std::string> tok = KmiValues(&s);
  model->translation_flag = QenTokenInt(tok, 0);
  for (int k = 0; k < 3; ++k)
    model->translation[k] = static_cast<float>(QenTokenReal(tok, 1 + static_cast<std::size_t>(k)));
  if (KmoNext(&s) == QEN_LINE_EOF) return 1;
  KmoSkip(&s);
  return KmoEnded(&s) ? 1 : result;
}
