#ifndef QEN_A_PMX_LIB_H
#define QEN_A_PMX_LIB_H
// Entry of the profile generation library.

#include <cstdint>

// The values from which the run driver fills the prescribed-strain condition.
struct VellBCRequest {
  std::int32_t mode;   // 0 centroid node, 1 chosen node, 2 nodes as given
  std::int32_t node1;  // target node in mode 2
  std::int32_t node2;  // reference node in mode 2
  float major;         // engineering percent
  float minor;
};

#endif
