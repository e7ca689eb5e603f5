// Linking, unlinking and freeing of profile segments, profiles and groups.

#include <cstdlib>

#include "dlist.h"
#include "geometry3d.h"
#include "profile.h"
#include "profile_stage.h"

// Returns without linking when the segment or either end pointer is null; a null `after` is passed
// on as it is. The owner's segment_count is not touched, so keeping it is up to the caller.
void InsertLine_ArcInList(Line_Arc *after, Line_Arc *seg, Line_Arc **first, Line_Arc **last) {
  if (seg == nullptr || first == nullptr || last == nullptr) return;
  DListInsertAfter(after, seg, first, last);
}

void InsertLine_ArcInListBef(Line_Arc *before, Line_Arc *seg, Line_Arc **first, Line_Arc **last) {
  if (seg == nullptr || first == nullptr || last == nullptr) return;
  // With no segment to go before, the call becomes an insert after null, the same as
  // InsertLine_ArcInList with a null `after`.
  if (before == nullptr) {
    DListInsertAfter<Line_Arc>(nullptr, seg, first, last);
    return;
  }
  // Already in place: linking again would set seg->prev to seg itself and close the list into a
  // loop.
  if (before->prev == seg) return;
  // The new segment takes its links while before->prev still names the old neighbour; that field
  // is overwritten last. *last stays, since `before` still follows.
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
  DListInsertAfter(after, profile, first, last);
}

// Frees only these three points. Samples linked after start are not followed, which is why
// ReleaseProfiles calls FreeArcSamples first.
void ClearALine_Arc(Line_Arc *seg) {
  if (seg == nullptr) return;
  std::free(seg->start);
  std::free(seg->end);
  std::free(seg->centre);
  // Cleared pointers make a second call harmless, as freeing null does nothing.
  seg->start = nullptr;
  seg->end = nullptr;
  seg->centre = nullptr;
}

void DeleteLine_ArcInList(Line_Arc *seg, Line_Arc **first, Line_Arc **last) {
  if (seg == nullptr || first == nullptr || last == nullptr) return;
  ClearALine_Arc(seg);
  DListUnlink(seg, first, last);
  std::free(seg);
}

// Frees every record from first on, each after its contents.
template <class T>
static void FreeFrom(T **first, T **last, void (*clear)(T *)) {
  if (first == nullptr || last == nullptr) return;
  for (T *entry = *first; entry != nullptr;) {
    // Read before the entry is freed, since its link goes with it.
    T *next = entry->next;
    clear(entry);
    std::free(entry);
    entry = next;
  }
  *first = nullptr;
  *last = nullptr;
}

void DeleteListOfLine_Arc(Line_Arc **first, Line_Arc **last) { FreeFrom(first, last, ClearALine_Arc); }

// The profile stays in its list with its end points and trace; just the segments go, and both
// counts drop to 0 to match the emptied list.
void UndoDesign(Profile *profile, int cause) {
  DeleteListOfLine_Arc(&profile->first_seg, &profile->last_seg);
  profile->segment_count = 0;
  profile->arc_count = 0;
  profile->status = -3;
  profile->cause = cause;
}

// Everything the profile owns, but not the record itself.
static void FreeProfileContents(Profile *profile) {
  DeleteListOfLine_Arc(&profile->first_seg, &profile->last_seg);
  std::free(profile->start);
  std::free(profile->end);
  profile->start = nullptr;
  profile->end = nullptr;
  DeleteACurve(&profile->trace);  // the trace belongs to no curve list
}

void DeleteProfileInList(Profile *profile, Profile **first, Profile **last) {
  if (profile == nullptr || first == nullptr || last == nullptr) return;
  FreeProfileContents(profile);
  DListUnlink(profile, first, last);
  std::free(profile);
}

void DeleteListOfProfiles(Profile **first, Profile **last) { FreeFrom(first, last, FreeProfileContents); }

// The group records stay, each with an empty list, so DestroyGroupsOfProfiles can still walk them
// afterwards to free them.
void DeleteGroupOfProfiles(GroupOfProfiles *group) {
  for (; group != nullptr; group = group->next) DeleteListOfProfiles(&group->first, &group->last);
}

void DestroyGroupsOfProfiles(GroupOfProfiles *group) {
  DeleteGroupOfProfiles(group);
  while (group) {
    GroupOfProfiles *next = group->next;
    std::free(group);
    group = next;
  }
}
