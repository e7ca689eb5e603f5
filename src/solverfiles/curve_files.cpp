// Curve files of the material editor: x y pairs, one a line, or a free
// table of numbers read into the editor's text table.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "material.h"
#include "qalloc.h"
#include "qassert.h"
#include "textio.h"

namespace {

// Lines of at most 1022 characters.
const int kXYLineSize = 1023;
const std::size_t kPartialBytes = 163840;

struct FileCloser {
  std::FILE *fp;
  ~FileCloser() {
    if (fp != nullptr) std::fclose(fp);
  }
};

}  // namespace

XYCurve *ReadXYfile(const char *pfln) {
  QEN_ASSERT(pfln != NULL);
  FileCloser file{std::fopen(pfln, "r")};
  if (file.fp == nullptr) return nullptr;
  XYCurve *c = QenNew<XYCurve>();
  if (c == nullptr) return nullptr;
  char line[kXYLineSize];
  int n = 0;
  while (n < XY_CURVE_POINTS && QenReadLine(file.fp, line, kXYLineSize) != QEN_LINE_EOF) {
    std::vector<std::string> tok = QenTokens(line);
    if (tok.empty()) continue;
    c->pts[n][0] = QenToFloat(tok[0].c_str());
    if (tok.size() < 2) continue;
    c->pts[n][1] = QenToFloat(tok[1].c_str());
    ++n;
  }
  c->last = n - 1;
  // A full curve has no room for the closing point.
  if (n < XY_CURVE_POINTS) {
    c->pts[n][0] = 0.0f;
    c->pts[n][1] = 0.0f;
  }
  return c;
}

namespace {

bool IsFieldBreak(char ch) { return ch == ' ' || ch == ',' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Splits the text into the table; fields are cut to fit and the table holds
// at most its own number of fields. Returns the number of fields stored.
int FillTable(MatEditData *data, const char *text, std::size_t size) {
  std::memset(data->text, 0, sizeof data->text);
  int fields = 0;
  std::size_t i = 0;
  while (i < size && fields < MAT_EDIT_FIELDS) {
    while (i < size && IsFieldBreak(text[i])) ++i;
    if (i >= size) break;
    std::size_t start = i;
    while (i < size && !IsFieldBreak(text[i]) && text[i] != '\0') ++i;
    std::size_t len = i - start;
    if (len == 0) {
      ++i;  // a stray NUL byte
      continue;
    }
    if (len > MAT_EDIT_FIELD_SIZE - 1) len = MAT_EDIT_FIELD_SIZE - 1;
    std::memcpy(data->text[fields], text + start, len);
    ++fields;
  }
  return fields;
}

int FieldsInTable(const MatEditData *data) {
  int n = 0;
  while (n < MAT_EDIT_FIELDS && data->text[n][0] != '\0') ++n;
  return n;
}

}  // namespace

// The editor's data area must exist; a block without one is refused like an
// unreadable file.
int ReadPartialXYfile(const char *pfln, MatPrpBlk *matblk, int *rows) {
  QEN_ASSERT(pfln != NULL);
  if (matblk == nullptr || matblk->data == nullptr) return 1;
  FileCloser file{std::fopen(pfln, "rb")};
  if (file.fp == nullptr) return 1;
  std::vector<char> text(kPartialBytes);
  std::size_t got = std::fread(text.data(), 1, text.size(), file.fp);
  int fields = FillTable(matblk->data, text.data(), got);
  if (rows != nullptr) *rows = (fields + 1) / 2;
  return 0;
}

XYCurve *ReadXYfileNew(const char *pfln, MatPrpBlk *matblk) {
  QEN_ASSERT(pfln != NULL && matblk != NULL);
  if (matblk->data == nullptr) return nullptr;
  int rows = 0;
  if (matblk->data->mode != 6) {
    if (ReadPartialXYfile(pfln, matblk, &rows) != 0) return nullptr;
  } else {
    rows = (FieldsInTable(matblk->data) + 1) / 2;
  }
  if (rows > MAT_EDIT_ROWS) rows = MAT_EDIT_ROWS;
  XYCurve *c = QenNew<XYCurve>();
  if (c == nullptr) return nullptr;
  const MatEditData *d = matblk->data;
  for (int r = 0; r < rows; ++r) {
    c->pts[r][0] = QenToFloat(d->text[2 * r]);
    c->pts[r][1] = QenToFloat(d->text[2 * r + 1]);
  }
  c->last = rows - 1;
  return c;
}

int CheckStringForNumbers(const char *text) {
  if (text == nullptr) return 0;
  for (const char *p = text; *p; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) return 1;
  return 0;
}
