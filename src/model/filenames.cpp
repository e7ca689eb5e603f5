// File-name records of a model: newest first, the newest of a type wins.
#include <cstdlib>
#include <cstring>

#include "model.h"
#include "qalloc.h"
#include "textio.h"

// Side 1 links the new record behind the anchor, any other value in front of it. Its index is one
// above or below the anchor's: next to index 4 it becomes 5 or 3. Without an anchor the record
// stands alone.
FileName *CreateFileNames(FileName *anchor, int side) {
  FileName *rec = QenNew<FileName>();
  if (!rec || !anchor) return rec;
  if (side == 1) {
    rec->index = anchor->index + 1;
    rec->prev = anchor;
    rec->next = anchor->next;
    if (anchor->next) anchor->next->prev = rec;
    anchor->next = rec;
  } else {
    rec->index = anchor->index - 1;
    rec->next = anchor;
    rec->prev = anchor->prev;
    if (anchor->prev) anchor->prev->next = rec;
    anchor->prev = rec;
  }
  return rec;
}

// The neighbours are joined before the record is freed, so the rest of the list stays whole.
// Returns 1 for null and 0 after destroying.
int DestroyFileNames(FileName *record) {
  if (!record) return 1;
  if (record->prev) record->prev->next = record->next;
  if (record->next) record->next->prev = record->prev;
  std::free(record->short_name);
  std::free(record->second_name);
  std::free(record->path);
  std::free(record);
  return 0;
}

void DestroyFileNameList(FileName *record) {
  while (record && record->prev) record = record->prev;
  while (record) {
    // The link has to be read before the record is freed.
    FileName *next = record->next;
    DestroyFileNames(record);
    record = next;
  }
}

static FileName *HeadOf(FileName *record) {
  while (record && record->prev) record = record->prev;
  return record;
}

// Each line holds two names parted by a star. The search starts at the second character, so the
// first name cannot be empty. "abc*de" stores only "abc", because a second name needs at least
// three characters. New records follow the given one in file order; null means none was read.
FileName *ReadFileNames(FileName *record, std::FILE *stream) {
  if (!stream) return nullptr;
  FileName *last = nullptr;
  FileName *after = record;
  char buf[QEN_LINE_SIZE];
  while (QenReadLine(stream, buf, sizeof buf) == QEN_LINE_TEXT) {
    if (buf[0] == '\0') continue;
    char *star = std::strchr(buf + 1, '*');
    if (!star) continue;
    FileName *rec = CreateFileNames(after, 1);
    if (!rec) break;
    *star = '\0';
    rec->short_name = QenStrDup(buf);
    if (std::strlen(star + 1) >= 3) rec->second_name = QenStrDup(star + 1);
    after = last = rec;
  }
  return last ? HeadOf(last) : nullptr;
}

// The text after the last '/' or '\', or the whole path.
static const char *ShortName(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// Returns the head of the list, which the caller must keep since a new record goes in front.
FileName *AddFileName(FileName *record, int type, const char *path) {
  if (!path) return HeadOf(record);
  FileName *rec = QenNew<FileName>();
  if (!rec) return HeadOf(record);
  rec->path = QenStrDup(path);
  rec->short_name = QenStrDup(ShortName(path));
  if (!rec->path || !rec->short_name) {
    // The record is not linked yet, so destroying it leaves the list as it was.
    DestroyFileNames(rec);
    return HeadOf(record);
  }
  rec->type = type;
  FileName *head = HeadOf(record);
  rec->next = head;
  if (head) head->prev = rec;
  return rec;
}

// The first match from the head is the newest and is kept; older records of the same type are
// destroyed on the way. The head itself always survives, so model->files stays valid.
FileName *FindFileByType(Model *model, int type) {
  if (!model || !model->files) return nullptr;
  FileName *rec = HeadOf(model->files);
  model->files = rec;
  FileName *found = nullptr;
  while (rec) {
    FileName *next = rec->next;
    if (rec->type == type) {
      if (!found) found = rec;
      else DestroyFileNames(rec);
    }
    rec = next;
  }
  return found;
}
