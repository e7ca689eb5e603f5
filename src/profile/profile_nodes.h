#ifndef QEN_PROFILE_NODES_H
#define QEN_PROFILE_NODES_H
// The part's outer-boundary nodes left without a profile, by cause, for
// the console.

#include <cstdio>
#include <string>
#include <vector>

#include "profile_stage.h"

struct Model;
struct GroupOfProfiles;

// GRID ids as sorted ranges, "4017-4039, 4102"; repeats count once.
std::string LabelRanges(std::vector<int> labels);

struct NodeAccount {
  int boundary_nodes;
  int without;
  std::vector<int> labels[kCauseCount];  // nodes without a profile, by cause
};

// Every outer-boundary node of the part with no profile in the groups goes
// under the cause of the last stage that took one of its profiles out, or
// kCauseNoSection when it got none.
void AccountBoundaryNodes(const Model *part, const GroupOfProfiles *groups, const std::vector<LostProfile> &lost,
                          NodeAccount *account);
// One line with the counts, then one per cause with its nodes' GRID ids,
// in the run's own words where `lines` gives them.
void PrintNodesWithoutProfile(const NodeAccount &account, std::FILE *out, const CauseLines *lines = nullptr);

#endif
