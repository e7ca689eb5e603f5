// Which boundary nodes have no profile, and why.
#include "profile_nodes.h"

#include <algorithm>
#include <unordered_map>

#include "connectivity.h"
#include "model.h"
#include "profile.h"

namespace {

// Where a cause's list of ranges goes on in the next line.
constexpr std::size_t kLineWidth = 120;

// A run of one gives the bare number: 4102 to 4102 is "4102", while 4017 to 4039 is "4017-4039".
std::string Range(int from, int to) {
  return from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to);
}

// The ranges of a sorted list, one text each.
std::vector<std::string> Ranges(const std::vector<int> &sorted) {
  std::vector<std::string> out;
  // There is no step in the loop head: i jumps past each run. For 3, 4, 5, 9 the first run ends at
  // j = 2 and gives "3-5", then i = 3 gives "9".
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    out.push_back(Range(sorted[i], sorted[j]));
    i = j + 1;
  }
  return out;
}

// Ranges needs both steps: a repeat such as 4, 4, 5 would end the run at the first 4. Sorting
// comes first because std::unique drops only neighbouring repeats.
std::vector<int> SortedUnique(std::vector<int> labels) {
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  return labels;
}

// Labels of the nodes on the part's outer boundary, as the full check left it.
std::vector<int> OuterBoundaryLabels(const Model *part) {
  std::vector<int> labels;
  for (int id : OuterBoundaryNodes(part))
    if (const Node *node = ModelNode(part, id)) labels.push_back(node->label);
  return SortedUnique(labels);
}

}  // namespace

// Any value without a case of its own, kCauseNone included, reads "kept".
const char *ProfileCauseText(int cause) {
  switch (cause) {
    case kCauseNoSection: return "no section (the boundary curve gave the node none)";
    case kCauseNoTrace: return "the section misses the binder";
    case kCauseNoStraight:
      return "no landing: it balances only where its final straight cannot lie on the binder (over a bead, a step, "
             "the foot of a face or an edge turning away)";
    case kCauseNoLanding: return "no landing where the raise stopped";
    case kCauseRaiseNotTried: return "no landing where the raise stopped, and a larger raise lands them";
    case kCauseWallLimit: return "beyond the wall-angle limit, no shelf fits";
    case kCauseUpperBlock:
      return "beyond the wall-angle limit, no shelf fits: the upper block alone falls below the landing";
    case kCauseShelf: return "shelf too long, no bump lands balanced";
    case kCauseNoBalance: return "no wall angle balances without the binder";
    case kCauseUnsound: return "dropped as unsound (a chain that does not hold together, or unfit to write)";
    case kCauseChain: return "dropped, the chain fails the file's tests";
    case kCauseShort: return "trimmed as shorter than 0.001";
    case kCauseUnlike: return "trimmed, its arc count unlike its neighbours'";
    case kCauseCrossing: return "trimmed, crossing other profiles in top view";
    case kCauseDuplicate: return "trimmed as a near-duplicate of a neighbour";
    case kCauseAfterShift: return "dropped, unfit to write once shifted back by the offset";
    default: return "kept";
  }
}

// Null means there is no hint, and the caller then prints no hint line.
const char *ProfileCauseHint(int cause) {
  if (cause != kCauseUpperBlock) return nullptr;
  return "smaller radii 1 and 2 (line 6, values 1 and 2) shorten the upper block's fall";
}

std::string LabelRanges(std::vector<int> labels) {
  std::string text;
  for (const std::string &r : Ranges(SortedUnique(std::move(labels)))) text += (text.empty() ? "" : ", ") + r;
  return text;
}

void AccountBoundaryNodes(const Model *part, const GroupOfProfiles *groups, const std::vector<LostProfile> &lost,
                          NodeAccount *account) {
  *account = NodeAccount{};
  std::unordered_map<int, int> cause;  // label -> cause; kCauseNone when it has a profile
  const std::vector<int> boundary = OuterBoundaryLabels(part);
  account->boundary_nodes = static_cast<int>(boundary.size());
  // Every boundary node starts as never having had a profile; the two passes below overwrite that
  // where they know better.
  for (int label : boundary) cause[label] = kCauseNoSection;
  for (const LostProfile &l : lost) {
    // Looked up with find, so a label off the outer boundary is ignored rather than added to the
    // map.
    auto it = cause.find(l.label);
    // A node that lost several profiles keeps the largest cause, whatever the order of `lost`. For
    // that to be the last stage, the cause numbers must rise with the stages.
    if (it != cause.end()) it->second = std::max(it->second, l.cause);
  }
  for (const GroupOfProfiles *g = groups; g; g = g->next)
    for (const Profile *p = g->first; p; p = p->next) {
      auto it = cause.find(p->start_label);
      // Runs after the losses, so one surviving profile clears the node even if others starting
      // there were dropped.
      if (it != cause.end()) it->second = kCauseNone;
    }
  // Walks the sorted labels, not the unordered map, so each cause's list comes out ascending and
  // without repeats, as Ranges expects when printing.
  for (int label : boundary) {
    const int c = cause[label];
    if (c == kCauseNone) continue;
    // The cause indexes the array directly, so one taken from `lost` must lie below kCauseCount.
    account->labels[c].push_back(label);
    ++account->without;
  }
}

void PrintNodesWithoutProfile(const NodeAccount &a, std::FILE *out, const CauseLines *lines) {
  std::fprintf(out, "Boundary nodes with a profile: %d of %d \n", a.boundary_nodes - a.without, a.boundary_nodes);
  for (int c = kCauseNone + 1; c < kCauseCount; ++c) {
    if (a.labels[c].empty()) continue;
    // The run's own text replaces the general one only where it is not empty.
    const bool own = lines && !lines->text[c].empty();
    const std::string cause = own ? lines->text[c] : std::string(ProfileCauseText(c));
    // The number counts nodes, not ranges: 4017-4039 alone gives 23.
    std::string line = "  " + cause + ": " + std::to_string(a.labels[c].size()) + ", GRID ";
    const std::vector<std::string> ranges = Ranges(a.labels[c]);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      // Every range but the last carries its comma, so a line ending in a comma holds at least one
      // range and more follow.
      const std::string piece = ranges[i] + (i + 1 < ranges.size() ? "," : "");
      // The 1 is the joining space: a line of 112 characters and the piece "4017-4039," make 123,
      // over 120, so the piece moves down. Breaking only after a comma keeps the first range
      // beside its cause, even when that line runs over the width.
      if (line.size() + piece.size() + 1 > kLineWidth && line.back() == ',') {
        std::fprintf(out, "%s \n", line.c_str());
        line = "    " + piece;
      } else {
        // The opening text already ends in a space after GRID, so only later pieces get one.
        line += (line.back() == ' ' ? "" : " ") + piece;
      }
    }
    std::fprintf(out, "%s \n", line.c_str());
    // A hint from the run takes the place of the built-in one; the two are not printed together.
    if (lines && !lines->hint[c].empty())
      std::fprintf(out, "    %s \n", lines->hint[c].c_str());
    else if (const char *hint = ProfileCauseHint(c))
      std::fprintf(out, "    %s \n", hint);
  }
}
