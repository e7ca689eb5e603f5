// Geometry (property) tables: a doubly linked list entered at any record,
// and the readers of the older block VI / VII layout.

#include <cstdlib>
#include <string>
#include <vector>

#include "kmi_control.h"
#include "material.h"
#include "model.h"
#include "qalloc.h"
#include "textio.h"

namespace {

// Keeps geometry records in a doubly linked list that may be held by any of its members, and fills
// it from an input stream. Whole-list work first walks back to the head, so callers need not hold
// the first record. LoadGeometryTables takes the count from the control record, lets
// ReadGeometryBlockVI append and load the records, then passes over block VII without storing it.
// The links must form no ring, or the walks would not end.
Geometry *Head(Geometry *g) {
  while (g->prev != nullptr) g = g->prev;
  return g;
}

Geometry *Tail(Geometry *g) {
  while (g->next != nullptr) g = g->next;
  return g;
}

void InsertAfter(Geometry *at, Geometry *g) {
  g->prev = at;
  g->next = at->next;
  // The old neighbour is relinked before at->next changes; in the other order g would be linked to
  // itself.
  if (at->next != nullptr) at->next->prev = g;
  at->next = g;
}

void InsertBefore(Geometry *at, Geometry *g) {
  g->next = at;
  g->prev = at->prev;
  if (at->prev != nullptr) at->prev->next = g;
  at->prev = g;
}

}  // namespace

int GetNumberOfGeometrys(const Model *model) {
  if (model == nullptr || model->geometries == nullptr) return 0;
  int n = 0;
  for (const Geometry *g = Head(model->geometries); g != nullptr; g = g->next) ++n;
  return n;
}

Geometry *CreateGeometry(Geometry *neighbour, int mode, int id, const Geometry *templ) {
  Geometry *g = QenNew<Geometry>();
  if (g == nullptr) return nullptr;
  if (templ != nullptr) {
    *g = *templ;
    // The copy brought the template's links along. Left in place, they would point into the
    // template's list, which does not know this record.
    g->next = nullptr;
    g->prev = nullptr;
  } else {
    g->value3 = 33000.0f;
  }
  g->id = id;
  if (neighbour == nullptr) return g;
  // 2 appends at the end of the list, -1 puts the record at its front, 1 and 0 put it right after
  // or before the neighbour. Any other mode returns it unlinked, and the caller must then keep it.
  switch (mode) {
    case 2: InsertAfter(Tail(neighbour), g); break;
    case -1: InsertBefore(Head(neighbour), g); break;
    case 1: InsertAfter(neighbour, g); break;
    case 0: InsertBefore(neighbour, g); break;
    default: break;
  }
  return g;
}

// Unlinks and frees one record. A caller whose list pointer is this record must move to a
// neighbour first.
int DestroyGeometry(Geometry *record) {
  if (record == nullptr) return 1;
  if (record->prev != nullptr) record->prev->next = record->next;
  if (record->next != nullptr) record->next->prev = record->prev;
  std::free(record);
  return 0;
}

int DestroyGeometryBlocks(Geometry *record) {
  if (record == nullptr) return 0;
  Geometry *g = Head(record);
  while (g != nullptr) {
    // The link is read before the record that holds it is freed.
    Geometry *next = g->next;
    std::free(g);
    g = next;
  }
  return 0;
}

int LoadGeometry(Geometry *record, std::FILE *stream) {
  if (record == nullptr || stream == nullptr) return 2;
  char line[QEN_LINE_SIZE];
  int kind = QenReadLine(stream, line, sizeof line);
  if (kind != QEN_LINE_TEXT) {
    std::fputs("Error Reading Geometry Tables - Maybe Ran Out.\n", stderr);
    // 255 tells the caller that the separator ending the block has already been read.
    return kind == QEN_LINE_SEPARATOR ? 255 : 1;
  }
  std::vector<std::string> tok = QenTokens(line);
  record->id = QenTokenInt(tok, 0, record->id);
  record->value2 = QenTokenFloat(tok, 1, record->value2);
  record->value3 = QenTokenFloat(tok, 2, record->value3);
  record->value4 = QenTokenInt(tok, 3, record->value4);
  record->value5 = QenTokenFloat(tok, 4, record->value5);
  return 0;
}

// A list already held by the caller is replaced, not leaked.
int ReadGeometryBlockVI(std::FILE *stream, Geometry **list, int count) {
  if (stream == nullptr || list == nullptr) return 2;
  char line[QEN_LINE_SIZE];
  QenReadLine(stream, line, sizeof line);
  if (!QenHasTitlePrefix(line, "BLOCK VI")) {
    // No table was read; the caller's list stays.
    if (count > 0) std::fputs("Error Reading Geometry Block.\n", stderr);
    return 0;
  }
  // The old list is given up only once the title has matched.
  if (count > 0 && *list != nullptr) {
    DestroyGeometryBlocks(*list);
    *list = nullptr;
  }
  Geometry *last = nullptr;
  int result = 0;
  int read = 0;
  for (int i = 0; i < count; ++i) {
    Geometry *g = CreateGeometry(last, 2, i + 1, nullptr);
    if (g == nullptr) {
      result = 2;
      break;
    }
    // The record counts as last before it is loaded, so one that fails to load stays in the list
    // and is not lost.
    last = g;
    result = LoadGeometry(g, stream);
    if (result != 0) break;
    ++read;
  }
  // The list is handed over even after an error, entered at its last record. If the second of
  // three fails, it holds two records while read is 1.
  if (last != nullptr) *list = last;
  if (read < count || result != 0) std::fputs("Error Reading Geometry Block.\n", stderr);
  return result;
}

int LoadGeometryTables(std::FILE *stream, Geometry **list, KMIControl *control) {
  if (stream == nullptr || list == nullptr || control == nullptr) return 0;
  int count = *KMILineValue(control, 4);
  int result = 0;
  if (count > 0) result = ReadGeometryBlockVI(stream, list, count);
  // An empty block VI still has its title and separator.
  if (result != 255) QenSkipToSeparator(stream);
  char line[QEN_LINE_SIZE];
  int kind = QenReadLine(stream, line, sizeof line);
  if (kind != QEN_LINE_TEXT || !QenHasTitlePrefix(line, "BLOCK VII"))
    std::fputs("Bad or Missing Beam Geometry Table Header", stderr);
  QenSkipToSeparator(stream);
  return result;
}
