#ifndef QEN_KMO_READ_H
#define QEN_KMO_READ_H
// Line reading of the KMO reader: the kind of the line last read is kept
// from step to step, so a skip after a separator reads nothing.

#include <cstdio>
#include <string>
#include <vector>

#include "textio.h"

struct Model;

struct KmoStream {
  std::FILE *file;
  int kind;  // QenLineKind of the line last read
  char line[QEN_LINE_SIZE];
  std::vector<std::string> tokens;  // of the line, reused from line to line
};

inline KmoStream KmoOpen(std::FILE *file) {
  KmoStream s;
  s.file = file;
  s.kind = QEN_LINE_TEXT;
  s.line[0] = '\0';
  return s;
}
inline int KmoNext(KmoStream *s) { return s->kind = QenReadLine(s->file, s->line, sizeof s->line); }
inline bool KmoEnded(const KmoStream *s) { return s->kind == QEN_LINE_EOF; }
// Unless the last line ended a block (or the file), reads through the next separator.
inline void KmoSkip(KmoStream *s) {
  if (s->kind != QEN_LINE_TEXT) return;
  while (KmoNext(s) == QEN_LINE_TEXT) {
  }
}
// Reads lines through the next separator whatever the last line was.
inline void KmoPassBlock(KmoStream *s) {
  if (KmoEnded(s)) return;
  while (KmoNext(s) == QEN_LINE_TEXT) {
  }
}
// The tokens of the line last read, valid until the next call.
inline const std::vector<std::string> &KmoTokens(KmoStream *s) {
  QenTokensInto(s->line, &s->tokens);
  return s->tokens;
}

// The element result lines up to their separator; 0, 1 (a group dropped) or
// 4 (no memory).
int KmoResultsBlock(Model *model, KmoStream *s);
int KmoEdgeStresses(Model *model, KmoStream *s);

#endif
