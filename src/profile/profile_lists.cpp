// Linking, unlinking and freeing of profile segments, profiles and groups.

#include <cstdlib>

#include "geometry3d.h"
#include "profile.h"

// Segments and profiles link through next and prev fields.
template <class T>
static void LinkAfter(T *after, T *entry, T **first, T **last) {
  if (after == nullptr) {
    entry->prev = nullptr;
    entry->next = nullptr;
    *first = entry;
    *last = entry;
    return;
  }
  if (after->next == entry) return;
  entry->prev = after;
  entry->next = after->next;
  if (after->next != nullptr)
    after->next->prev = entry;
  else
    *last = entry;
  after->next = entry;
}

template <class T>
static void Unlink(T *entry, T **first, T **last) {
  if (entry->prev != nullptr)
    entry->prev->next = entry->next;
  else if (*first == entry)
    *first = entry->next;
  if (entry->next != nullptr)
    entry->next->prev = entry->prev;
  else if (*last == entry)
    *last = entry->prev;
  entry->prev = nullptr;
  entry->next = nullptr;
}

void InsertLine_ArcInList(Line_Arc *after, Line_Arc *seg, Line_Arc **first, Line_Arc **last) {
  if (seg == nullptr || first == nullptr || last == nullptr) return;
  LinkAfter(after, seg, first, last);
}

void InsertLine_ArcInListBef(Line_Arc *before, Line_Arc *seg, Line_Arc **first, Line_Arc **last) {
  if (seg == nullptr || first == nullptr || last == nullptr) return;
  if (before == nullptr) {
    LinkAfter<Line_Arc>(nullptr, seg, first, last);
    return;
  }
  if (before->prev == seg) return;
  seg->next = before;
  seg->prev = before->prev;
  if (before->prev != nullptr)
    before->prev->next = seg;
  else
    *first = seg;
  before->prev = seg;
}

void InsertProfileInList(Profile *after, Profile *profile, Profile **first, Profile **last) {
  if (profile == nullptr || first == nullptr || last == nullptr) return;
  LinkAfter(after, profile, first, last);
}

void ClearALine_Arc(Line_Arc *seg) {
  if (seg == nullptr) return;
  std::free(seg->start);
  std::free(seg->end);
  std::free(seg->centre);
  seg->start = nullptr;
  seg->end = nullptr;
  seg->centre = nullptr;
}

void DeleteLine_ArcInList(Line_Arc *seg, Line_Arc **first, Line_Arc **last) {
  if (seg == nullptr || first == nullptr || last == nullptr) return;
  ClearALine_Arc(seg);
  Unlink(seg, first, last);
  std::free(seg);
}

void DeleteListOfLine_Arc(Line_Arc **first, Line_Arc **last) {
  if (first == nullptr || last == nullptr) return;
  Line_Arc *seg = *first;
  while (seg != nullptr) {
    Line_Arc *next = seg->next;
    ClearALine_Arc(seg);
    std::free(seg);
    seg = next;
  }
  *first = nullptr;
  *last = nullptr;
}

// Everything the profile owns, but not the record itself.
static void FreeProfileContents(Profile *profile) {
  DeleteListOfLine_Arc(&profile->first_seg, &profile->last_seg);
  std::free(profile->start);
  std::free(profile->end);
  profile->start = nullptr;
  profile->end = nullptr;
  if (profile->trace != nullptr) {
    // The trace belongs to no curve list.
    profile->trace->next = nullptr;
    profile->trace->prev = nullptr;
    DeleteACurve(&profile->trace);
  }
}

void DeleteProfileInList(Profile *profile, Profile **first, Profile **last) {
  if (profile == nullptr || first == nullptr || last == nullptr) return;
  FreeProfileContents(profile);
  Unlink(profile, first, last);
  std::free(profile);
}

void DeleteListOfProfiles(Profile **first, Profile **last) {
  if (first == nullptr || last == nullptr) return;
  Profile *profile = *first;
  while (profile != nullptr) {
    Profile *next = profile->next;
    FreeProfileContents(profile);
    std::free(profile);
    profile = next;
  }
  *first = nullptr;
  *last = nullptr;
}

void DeleteGroupOfProfiles(GroupOfProfiles *group) {
  for (; group != nullptr; group = group->next) DeleteListOfProfiles(&group->first, &group->last);
}
