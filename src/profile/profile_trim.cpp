// Trimming of the completed profiles: too short, unlike their neighbours,
// crossing others in top view, or near-duplicates of a neighbour.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model.h"
#include "profile.h"
#include "profile_crossings.h"
#include "profile_stage.h"

namespace {

constexpr float kMinProfileSize = 0.001f;
constexpr float kMaxDuplicateTolerance = 0.03f;

bool Valid(const Profile *p) { return p->status >= 2; }

void RejectShortAndOdd(GroupOfProfiles *group, float tolerance) {
  for (Profile *p = group->first; p; p = p->next) {
    if (!Valid(p)) continue;
    if (p->size < kMinProfileSize) {
      p->status = -1;
      continue;
    }
    if (tolerance <= 0.0f) continue;
    const Profile *prev = p->prev ? p->prev : group->last;
    const Profile *next = p->next ? p->next : group->first;
    if (prev->arc_count != p->arc_count && next->arc_count != p->arc_count) p->status = -1;
    if (Valid(prev) && std::abs(prev->arc_count - p->arc_count) >= 3) p->status = -1;
    else if (Valid(next) && std::abs(next->arc_count - p->arc_count) >= 3) p->status = -1;
  }
}

// The crossing counts of the valid profiles kept up to date as profiles are
// rejected: counts only fall, so each pair is taken off at most once, and the
// profiles at a count are found through a bucket instead of a walk of all.
struct CrossingCounts {
  const ChordCrossings *cross;
  std::vector<int> start, partner;       // partners of profile i: [start[i], start[i + 1])
  std::vector<std::vector<int>> bucket;  // profiles that have had count c, unordered
  std::vector<int> valid_at;             // valid profiles at count c
};

void BuildCounts(const ChordCrossings &cross, int m, CrossingCounts *counts) {
  const int n = static_cast<int>(cross.profiles.size());
  counts->cross = &cross;
  counts->start.assign(n + 1, 0);
  for (const auto &pair : cross.pairs) {
    ++counts->start[pair.first + 1];
    ++counts->start[pair.second + 1];
  }
  for (int i = 0; i < n; ++i) counts->start[i + 1] += counts->start[i];
  counts->partner.resize(counts->start[n]);
  std::vector<int> fill(counts->start.begin(), counts->start.end() - 1);
  for (const auto &pair : cross.pairs) {
    counts->partner[fill[pair.first]++] = pair.second;
    counts->partner[fill[pair.second]++] = pair.first;
  }
  counts->bucket.assign(m + 1, {});
  counts->valid_at.assign(m + 1, 0);
  for (int i : cross.involved) {
    const Profile *p = cross.profiles[i];
    if (!Valid(p)) continue;
    counts->bucket[p->crossings].push_back(i);
    ++counts->valid_at[p->crossings];
  }
}

// The valid profiles with m crossings, in list order.
std::vector<int> AtCount(CrossingCounts *counts, int m) {
  std::vector<int> &b = counts->bucket[m];
  std::vector<int> at;
  for (int i : b) {
    const Profile *p = counts->cross->profiles[i];
    if (Valid(p) && p->crossings == m) at.push_back(i);
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  b = at;
  return at;
}

// Takes the profiles rejected in a round off their valid partners' counts;
// a rejected profile keeps the count it had. Returns the new largest count.
int TakeOff(CrossingCounts *counts, const std::vector<int> &touched, int m) {
  const ChordCrossings &cross = *counts->cross;
  for (int i : touched)
    if (!Valid(cross.profiles[i])) --counts->valid_at[cross.profiles[i]->crossings];
  for (int i : touched) {
    if (Valid(cross.profiles[i])) continue;
    for (int k = counts->start[i]; k < counts->start[i + 1]; ++k) {
      Profile *q = cross.profiles[counts->partner[k]];
      if (!Valid(q)) continue;
      --counts->valid_at[q->crossings];
      --q->crossings;
      ++counts->valid_at[q->crossings];
      counts->bucket[q->crossings].push_back(counts->partner[k]);
    }
  }
  while (m > 0 && counts->valid_at[m] == 0) --m;
  return m;
}

// One iteration's rejection of the profiles with m crossings; returns the
// smallest of them, which from the third one on is kept.
Profile *RejectMostCrossing(const ChordCrossings &cross, const std::vector<int> &at) {
  Profile *smallest = nullptr;
  int counted = 0;
  for (int i : at) {
    Profile *p = cross.profiles[i];
    p->status = -2;
    ++counted;
    if (!smallest || p->size < smallest->size) smallest = p;
    if (counted >= 3) smallest->status = 2;
  }
  return smallest;
}

int RejectManyCrossings(const ChordCrossings &cross, int m, int many_iter, int single_iter) {
  if (m < 2) return m;
  CrossingCounts counts;
  BuildCounts(cross, m, &counts);
  int previous = -1;
  for (int r = 1; m >= 2; ++r) {
    const std::vector<int> at = AtCount(&counts, m);
    Profile *smallest = RejectMostCrossing(cross, at);
    // A stalled maximum: give up keeping the smallest one.
    if (r > single_iter && previous == m && smallest) smallest->status = -2;
    previous = m;
    m = TakeOff(&counts, at, m);
    if (r > many_iter) break;
  }
  return m;
}

// With at most one crossing left per profile the valid crossing pairs are
// disjoint: taking the largest profile of a pair out leaves its partner
// without crossings and touches no other pair. So the profiles can be taken
// in the order of size (list order on a tie) instead of a search for the
// largest at every round.
void RejectSingleCrossings(const ChordCrossings &cross, int m, int single_iter) {
  if (m != 1) return;
  const int n = static_cast<int>(cross.profiles.size());
  std::vector<int> partner(n, -1);
  int left = 0;
  for (const auto &pair : cross.pairs) {
    if (!Valid(cross.profiles[pair.first]) || !Valid(cross.profiles[pair.second])) continue;
    partner[pair.first] = pair.second;
    partner[pair.second] = pair.first;
    ++left;
  }
  std::vector<int> order;
  for (int i : cross.involved)
    if (partner[i] >= 0) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return cross.profiles[a]->size > cross.profiles[b]->size; });
  int r = 0;
  for (int i : order) {
    if (left == 0 || r > single_iter) break;
    Profile *p = cross.profiles[i];
    if (!Valid(p) || p->crossings != 1) continue;
    p->status = -2;
    cross.profiles[partner[i]]->crossings = 0;
    --left;
    ++r;
  }
}

// Scans on from p's next profile and rejects the smaller near-duplicates.
void ScanDuplicates(Profile *p, float tolerance) {
  for (Profile *q = p->next; q; q = q->next) {
    if (!Valid(q)) continue;
    if (q->arc_count != p->arc_count) return;
    if (q->next && q->next->start_label == q->start_label) return;
    float d = std::fabs(q->size - p->size) / p->size;
    if (d > tolerance) return;
    if (p->size < q->size) {
      p->status = 0;
      return;
    }
    q->status = 0;
  }
}

bool UnlikeNeighbour(Profile *p, Profile *n) {
  if (!n || (n->start_label != p->start_label && n->arc_count == p->arc_count)) return false;
  if (n->status == 0) n->status = 2;
  return true;
}

void RejectNearDuplicates(GroupOfProfiles *group, float tolerance) {
  for (Profile *p = group->first; p; p = p->next) {
    if (!Valid(p)) continue;
    if (UnlikeNeighbour(p, p->next) || UnlikeNeighbour(p, p->prev)) continue;
    ScanDuplicates(p, tolerance);
  }
}

// The trimming rule that rejected a profile, read off its status.
int TrimCause(const Profile *p) {
  switch (p->status) {
    case -1:
      return p->size < kMinProfileSize ? kCauseShort : kCauseUnlike;
    case -2:
      return kCauseCrossing;
    case 0:
      return kCauseDuplicate;
    default:
      return kCauseNone;
  }
}

}  // namespace

void TrimProfiles(Model *part, Model *binder, GroupOfProfiles *group, float tolerance) {
  (void)binder;
  MarkTrimmedProfiles(part, group, tolerance);
  DeleteRejectedProfiles(group);
}

void DeleteRejectedProfiles(GroupOfProfiles *group) {
  if (!group) return;
  for (Profile *p = group->first; p;) {
    Profile *next = p->next;
    if (!Valid(p)) DeleteProfileInList(p, &group->first, &group->last);
    p = next;
  }
}

void MarkTrimmedProfiles(Model *part, GroupOfProfiles *group, float tolerance) {
  if (!group) return;
  const int nodes = part ? part->num_nodes : 0;
  const int kManyCrossIter = std::max(nodes / 5, 2000);
  const int kSingleCrossIter = std::max(kManyCrossIter / 5, 1000);

  RejectShortAndOdd(group, tolerance);
  ChordCrossings cross;
  FindChordCrossings(group, &cross);
  int m = RecountCrossings(group, cross);
  m = RejectManyCrossings(cross, m, kManyCrossIter, kSingleCrossIter);
  RejectSingleCrossings(cross, m, kSingleCrossIter);
  if (tolerance > 0.0f) RejectNearDuplicates(group, std::min(tolerance, kMaxDuplicateTolerance));
  for (Profile *p = group->first; p; p = p->next)
    if (!Valid(p) && p->cause == kCauseNone) p->cause = TrimCause(p);
}
