// Readers of the material blocks of a solver file: block V (material
// properties), XXVI (stress-strain curves) and XXVII (forming-limit curves).

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kmi_control.h"
#include "material.h"
#include "qalloc.h"
#include "textio.h"

namespace {

float Real(const std::vector<std::string> &tok, std::size_t i, float current) {
  return QenTokenFloat(tok, i, current);
}

void ParseLine1(MatPrp *m, const char *line) {
  std::vector<std::string> t = QenTokens(line);
  m->id = QenTokenInt(t, 0, m->id);
  m->young = Real(t, 1, m->young);
  m->poisson = Real(t, 2, m->poisson);
  m->yield = Real(t, 4, m->yield);
  m->n = Real(t, 5, m->n);
  m->r = Real(t, 6, m->r);
  m->K = Real(t, 7, m->K);
}

void ParseLine2(MatPrp *m, const char *line) {
  std::vector<std::string> t = QenTokens(line);
  m->v2_1 = Real(t, 1, m->v2_1);
  m->v2_2 = Real(t, 2, m->v2_2);
  m->v2_3 = Real(t, 3, m->v2_3);
  m->v2_4 = Real(t, 4, m->v2_4);
  m->thickness = Real(t, 5, m->thickness);
  m->v2_6 = Real(t, 6, m->v2_6);
  m->v2_7 = Real(t, 7, m->v2_7);
}

void ParseLine3(MatPrp *m, const char *line) {
  std::vector<std::string> t = QenTokens(line);
  for (int k = 0; k < 4; ++k) m->v3[k] = Real(t, 1 + k, m->v3[k]);
  m->v3_5 = Real(t, 5, m->v3_5);
  m->density = Real(t, 6, m->density);
  m->v3_7 = Real(t, 7, m->v3_7);
}

// Reads a line and, when it is no separator, the rest of its block.
void SkipRestOfBlock(std::FILE *stream) {
  char line[QEN_LINE_SIZE];
  if (QenReadLine(stream, line, sizeof line) == QEN_LINE_TEXT) QenSkipToSeparator(stream);
}

}  // namespace

int LoadMaterial(MatPrp *material, std::FILE *stream) {
  if (material == nullptr || stream == nullptr) return 2;
  void (*const parse[3])(MatPrp *, const char *) = {ParseLine1, ParseLine2, ParseLine3};
  char line[QEN_LINE_SIZE];
  for (int k = 0; k < 3; ++k) {
    int kind = QenReadLine(stream, line, sizeof line);
    if (kind == QEN_LINE_EOF) return 1;
    if (kind == QEN_LINE_SEPARATOR) return 255;
    parse[k](material, line);
  }
  return 0;
}

// The file carries one extra material behind the real ones; it is read and
// dropped, so the count leaves with the number of real materials.
int ReadMaterialBlockV(std::FILE *stream, MatPrpBlk *block, int *count) {
  if (stream == nullptr || block == nullptr || count == nullptr) return 2;
  char line[QEN_LINE_SIZE];
  QenReadLine(stream, line, sizeof line);
  if (!QenHasTitlePrefix(line, "BLOCK V")) return 0;
  const int n = *count;
  int result = 0;
  for (int i = 1; i <= n && result == 0; ++i) {
    if (n > 1 && i == n) {
      MatPrp scratch{};
      result = LoadMaterial(&scratch, stream);
      break;
    }
    result = LoadMaterial(CreateMaterial(block, i), stream);
  }
  block->current = block->head;
  *count = n - 1;
  if (result != 0 || n <= 0) std::fputs("Error Reading Material Block.\n", stderr);
  return result;
}

int LoadMaterialProperties(std::FILE *stream, MatPrpBlk *block, KMIControl **control) {
  if (stream == nullptr || control == nullptr || *control == nullptr) return 0;
  int *count = KMILineValue(*control, 3);
  int result = 0;
  if (*count > 0) result = ReadMaterialBlockV(stream, block, count);
  if (result != 255) SkipRestOfBlock(stream);
  return result;
}

namespace {

enum CurveKind { CURVE_SSC, CURVE_FLC };

XYCurve **CurveOf(MatPrp *m, CurveKind kind) { return kind == CURVE_SSC ? &m->ssc : &m->flc; }

MatPrp *FindMaterial(MatPrpBlk *block, int id) {
  for (MatPrp *m = block->head; m != nullptr; m = m->next)
    if (m->id == id) return m;
  return nullptr;
}

// Text between the pair-th pair of double quotes (0-based), cut to fit.
// Returns false when the line has no such pair.
bool QuotedText(const char *line, int pair, char *out, std::size_t size) {
  const char *p = line;
  for (int k = 0;; ++k) {
    const char *open = std::strchr(p, '"');
    if (open == nullptr) return false;
    const char *close = std::strchr(open + 1, '"');
    if (close == nullptr) return false;
    if (k == pair) {
      std::size_t len = static_cast<std::size_t>(close - open - 1);
      if (len > size - 1) len = size - 1;
      std::memcpy(out, open + 1, len);
      out[len] = '\0';
      return true;
    }
    p = close + 1;
  }
}

// Name and description stay as they were when their quotes are missing.
void TakeNames(MatPrp *m, const char *line) {
  QuotedText(line, 0, m->name, sizeof m->name);
  QuotedText(line, 1, m->description, sizeof m->description);
}

void ReplaceCurve(MatPrp *m, CurveKind kind, int points) {
  XYCurve **slot = CurveOf(m, kind);
  if (*slot != nullptr) {
    DeleteDrawArea((*slot)->draw);
    std::free(*slot);
  }
  *slot = QenNew<XYCurve>();
  if (*slot == nullptr) return;
  if (points > XY_CURVE_POINTS) points = XY_CURVE_POINTS;
  (*slot)->last = points - 1;
}

// Point lines each material's header announced; a curve keeps at most
// XY_CURVE_POINTS of them, but all of them belong to the block.
using Announced = std::unordered_map<const MatPrp *, int>;

void ReadCurveHeaders(std::FILE *stream, MatPrpBlk *block, int count, CurveKind kind, Announced *announced) {
  char line[QEN_LINE_SIZE];
  for (int i = 0; i < count; ++i) {
    int lk = QenReadLine(stream, line, sizeof line);
    if (lk == QEN_LINE_EOF) return;
    if (lk == QEN_LINE_SEPARATOR) continue;
    std::vector<std::string> tok = QenTokens(line);
    MatPrp *m = FindMaterial(block, QenTokenInt(tok, 0));
    if (m == nullptr) continue;
    if (kind == CURVE_SSC) TakeNames(m, line);
    int points = QenTokenInt(tok, 1);
    if (points > 0) {
      ReplaceCurve(m, kind, points);
      (*announced)[m] = points;
    }
  }
}

// A separator still takes up a point; the points beyond the curve's room
// are read and dropped.
void ReadCurvePoints(std::FILE *stream, XYCurve *c, int announced) {
  char line[QEN_LINE_SIZE];
  int n = c->last < XY_CURVE_POINTS ? c->last + 1 : XY_CURVE_POINTS;
  for (int i = 0; i < announced; ++i) {
    const int kind = QenReadLine(stream, line, sizeof line);
    if (kind == QEN_LINE_EOF) return;
    if (kind != QEN_LINE_TEXT || i >= n) continue;
    std::vector<std::string> tok = QenTokens(line);
    c->pts[i][0] = Real(tok, 0, c->pts[i][0]);
    c->pts[i][1] = Real(tok, 1, c->pts[i][1]);
  }
}

int ReadCurveBlock(std::FILE *stream, MatPrpBlk *block, int *count, CurveKind kind) {
  if (stream == nullptr || block == nullptr || count == nullptr) return 0;
  char line[QEN_LINE_SIZE];
  QenReadLine(stream, line, sizeof line);
  // Ten characters: a block XXVII title passes as well.
  if (!QenHasTitlePrefix(line, "BLOCK XXVI")) return 0;
  Announced announced;
  ReadCurveHeaders(stream, block, *count, kind, &announced);
  const int own = kind == CURVE_SSC ? 2 : 1;
  for (MatPrp *m = block->head; m != nullptr; m = m->next) {
    XYCurve *c = *CurveOf(m, kind);
    if (c == nullptr) continue;
    m->curve_selector = m->curve_selector == 0 ? own : 3;
    auto found = announced.find(m);
    const int lines = found != announced.end() ? found->second : c->last + 1;
    if (c->last >= 0) ReadCurvePoints(stream, c, lines);
  }
  return 0;
}

}  // namespace

int ReadSSCBlockXXVI(std::FILE *stream, MatPrpBlk *block, int *count) {
  return ReadCurveBlock(stream, block, count, CURVE_SSC);
}

int ReadFLCBlockXXVII(std::FILE *stream, MatPrpBlk *block, int *count) {
  return ReadCurveBlock(stream, block, count, CURVE_FLC);
}

int LoadMaterialCurves(std::FILE *stream, MatPrpBlk *block, KMIControl **control) {
  if (stream == nullptr || control == nullptr || *control == nullptr) return 0;
  int *count = KMILineValue(*control, 3);
  int result = 0;
  if (*count > 0) {
    if (ReadSSCBlockXXVI(stream, block, count) != 255) SkipRestOfBlock(stream);
    result = ReadFLCBlockXXVII(stream, block, count);
  }
  if (result != 255) SkipRestOfBlock(stream);
  if (*count == 0) SkipRestOfBlock(stream);
  return result;
}
