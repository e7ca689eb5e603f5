// Result control lines of a KMO file: title, counts, version, extra line.

#include <cstdlib>
#include <string>
#include <vector>

#include "qalloc.h"
#include "result.h"
#include "textio.h"

namespace {

// Short control lines come from files older than version 8.
void ParseControlLine(Result *r, const char *line, int *extra) {
  std::vector<std::string> tok = QenTokens(line);
  r->num_nodes = QenTokenInt(tok, 0, r->num_nodes);
  r->num_elem_lines = QenTokenInt(tok, 1, r->num_elem_lines);
  // A short line supplies only the two counts: "1200 1150" sets those, version 7, and an extra of
  // 0, which stops the caller from looking for an extra line.
  if (tok.size() < 6) {
    r->control_copy = 0;
    r->step = 0;
    r->version = 7;
    *extra = 0;
    return;
  }
  r->control_copy = QenToInt(tok[2].c_str());
  r->step = QenToInt(tok[3].c_str());
  r->version = QenToInt(tok[4].c_str());
  *extra = QenToInt(tok[5].c_str());
}

void ParseExtraLine(Result *r, const char *line) {
  std::vector<std::string> tok = QenTokens(line);
  int count = QenTokenInt(tok, 0, r->num_mapped);
  // A negative count would only mislead the mapped-point reader.
  r->num_mapped = count < 0 ? 0 : count;
  r->third_coord = QenTokenInt(tok, 1, r->third_coord);
}

}  // namespace

int LoadResultControl(Result *result, std::FILE *stream) {
  if (result == nullptr || stream == nullptr) return 0;
  char line[QEN_LINE_SIZE];
  if (QenReadLine(stream, line, sizeof line) == QEN_LINE_TEXT) {
    char *title = QenStrDup(line);
    // The old title is released only once the copy exists, so running out of memory keeps it. The
    // result owns the new string and DestroyResult frees it.
    if (title != nullptr) {
      std::free(result->title);
      result->title = title;
    }
  }
  // Stays 0 when the control line holds no text, so no extra line is read then.
  int extra = 0;
  int kind = QenReadLine(stream, line, sizeof line);
  if (kind == QEN_LINE_TEXT) ParseControlLine(result, line, &extra);
  if (extra == 1 && kind != QEN_LINE_EOF) {
    kind = QenReadLine(stream, line, sizeof line);
    if (kind == QEN_LINE_TEXT) ParseExtraLine(result, line);
  }
  // Reads on to the separator whatever was parsed, leaving the stream at the next section. 255
  // reports that the file ended first.
  return QenSkipToSeparator(stream) == QEN_LINE_EOF ? 255 : 0;
}
