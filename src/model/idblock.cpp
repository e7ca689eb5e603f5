// Identification block of a model or result.
#include <cstdlib>
#include <cstring>

#include "model.h"
#include "qalloc.h"
#include "qclock.h"
#include "textio.h"

// Returns a separate heap copy that the caller must free, or null when memory runs out.
static struct tm *CopyOf(const struct tm &t) {
  struct tm *copy = QenNew<struct tm>();
  if (copy) *copy = t;
  return copy;
}

IDBlock *CreateIDBlock(void) {
  IDBlock *block = QenNew<IDBlock>();
  if (!block) return nullptr;
  const struct tm now = QenLocalTime();  // one reading for both records
  block->created = CopyOf(now);
  block->modified = CopyOf(now);
  // Either copy may have failed; std::free accepts the null one, so a single branch cleans up both
  // cases.
  if (!block->created || !block->modified) {
    std::free(block->created);
    std::free(block->modified);
    std::free(block);
    return nullptr;
  }
  return block;
}

static void FreeTitleLines(IDBlock *block) {
  // block->lines may point into the middle of the list, so rewind to the first line before freeing
  // forwards.
  IDLine *line = block->lines;
  while (line && line->prev) line = line->prev;
  while (line) {
    IDLine *next = line->next;
    std::free(line->text);
    std::free(line);
    line = next;
  }
  block->lines = nullptr;
}

int DestroyIDBlock(IDBlock *block) {
  if (!block) return 0;
  // Both pointers may name one struct; comparing them first keeps it from being freed twice.
  if (block->modified != block->created) std::free(block->modified);
  std::free(block->created);
  std::free(block->text1);
  std::free(block->text2);
  std::free(block->text3);
  FreeTitleLines(block);
  DestroyFileNameList(block->files);
  std::free(block);
  return 0;
}

int LoadIDBlock(IDBlock *block, std::FILE *stream) {
  if (!block || !stream) return 2;
  FreeTitleLines(block);
  int result = 0;
  IDLine *tail = nullptr;
  char buf[QEN_LINE_SIZE];
  int kind;
  while ((kind = QenReadLine(stream, buf, sizeof buf)) == QEN_LINE_TEXT) {
    IDLine *cell = QenNew<IDLine>();
    char *text = QenStrDup(buf);
    if (!cell || !text) {
      std::free(cell);
      std::free(text);
      // Running out of memory drops this line but reading goes on, so the stream still ends up
      // past the text lines.
      result = 1;
      continue;
    }
    cell->text = text;
    cell->prev = tail;
    if (tail) tail->next = cell;
    else block->lines = cell;
    tail = cell;
  }
  // End of file outranks an earlier memory failure: 255 is returned even when result is 1.
  return kind == QEN_LINE_EOF ? 255 : result;
}
