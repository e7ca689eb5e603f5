#ifndef QEN_PROFILE_CROSSINGS_H
#define QEN_PROFILE_CROSSINGS_H
// Top-view chord crossings of the valid profiles of a group, found once
// through a tree over runs of chords.

#include <utility>
#include <vector>

struct GroupOfProfiles;
struct Profile;

struct ChordCrossings {
  std::vector<Profile *> profiles;         // valid profiles with a chord, list order
  std::vector<std::pair<int, int>> pairs;  // (i, j), i < j, indices into profiles
  std::vector<int> involved;               // profiles in some pair, ascending
};

// The crossing pairs among the profiles of the group valid now.
void FindChordCrossings(const GroupOfProfiles *group, ChordCrossings *out);
// The same pairs by comparing every valid profile with every later one.
void FindChordCrossingsPlain(const GroupOfProfiles *group, ChordCrossings *out);
// Crossings of every valid profile of the group from the pairs whose two
// profiles are still valid; returns the largest count. The profiles must be
// a superset of the group's valid ones.
int RecountCrossings(GroupOfProfiles *group, const ChordCrossings &cross);

#endif
