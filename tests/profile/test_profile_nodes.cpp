// The boundary nodes left without a profile, by cause, as the console
// names them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "profile_nodes.h"
#include "profile_rings.h"

namespace {

using rings::Chord;
using rings::Group;

std::string Printed(const NodeAccount &a) {
  std::FILE *f = std::tmpfile();
  if (!f) return "";
  PrintNodesWithoutProfile(a, f);
  const std::string text = ReadAll(f);
  std::fclose(f);
  return text;
}

TEST(LabelRanges, RunsOfConsecutiveIds) {
  EXPECT_EQ(LabelRanges({5, 3, 4, 1, 9, 9, 10, 12}), "1, 3-5, 9-10, 12");
  EXPECT_EQ(LabelRanges({}), "");
}

// The 4 x 4 plate with a hole: 16 nodes on its outer boundary (ids 1-6, 10,
// 11, 14, 15, 19-24), 8 round the hole. A node goes under the last stage
// that took one of its profiles out, none when one of them stands, no
// section when it never had one; the hole's nodes do not count.
TEST(AccountBoundaryNodes, EachNodeUnderItsLastCause) {
  PreparedModel plate(PlateWithHole(false, 0));
  ASSERT_NE(plate.model, nullptr);
  for (int id = 1; id <= plate.model->num_nodes; ++id) ASSERT_EQ(ModelNode(plate.model, id)->label, id);
  Group group;
  group.Add(Chord(1, 0, 0, -1, 0));
  group.Add(Chord(2, 1, 0, 1, -1));
  const std::vector<LostProfile> lost = {{3, kCauseNoLanding}, {3, kCauseDuplicate}, {4, kCauseCrossing},
                                         {2, kCauseShort},     {7, kCauseNoLanding}, {5, kCauseChain},
                                         {6, kCauseUnsound}};
  NodeAccount a;
  AccountBoundaryNodes(plate.model, &group.g, lost, &a);
  EXPECT_EQ(a.boundary_nodes, 16);
  EXPECT_EQ(a.without, 14);
  EXPECT_EQ(a.labels[kCauseNoSection], (std::vector<int>{10, 11, 14, 15, 19, 20, 21, 22, 23, 24}));
  EXPECT_EQ(a.labels[kCauseNoLanding], std::vector<int>{});
  EXPECT_EQ(Printed(a),
            "Boundary nodes with a profile: 2 of 16 \n"
            "  no section (the boundary curve gave the node none): 10, GRID 10-11, 14-15, 19-24 \n"
            "  dropped as unsound (a chain that does not hold together, or unfit to write): 1, GRID 6 \n"
            "  dropped, the chain fails the file's tests: 1, GRID 5 \n"
            "  trimmed, crossing other profiles in top view: 1, GRID 4 \n"
            "  trimmed as a near-duplicate of a neighbour: 1, GRID 3 \n");
}

// A long list goes on in lines of at most 120 characters, every range once.
TEST(PrintNodesWithoutProfile, WrapsALongList) {
  NodeAccount a{};
  for (int k = 0; k < 200; ++k) a.labels[kCauseDuplicate].push_back(1000 + 2 * k);
  a.boundary_nodes = 400;
  a.without = 200;
  const std::string text = Printed(a);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Boundary nodes with a profile: 200 of 400 ");
  std::string ranges;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 120u) << i;
    ranges += lines[i].substr(i == 1 ? lines[i].find("GRID ") + 5 : 4);
    if (!ranges.empty() && ranges.back() == ' ') ranges.pop_back();
    ranges += ' ';
  }
  std::string expected;
  for (int k = 0; k < 200; ++k) expected += std::to_string(1000 + 2 * k) + (k + 1 < 200 ? ", " : " ");
  EXPECT_EQ(ranges, expected);
}

}  // namespace
