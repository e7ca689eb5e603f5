#ifndef QEN_PMXRECORD_H
#define QEN_PMXRECORD_H
// Die-face design record of the part and the design values it copies.

#include <cstdint>

// The 22 design words (88 bytes), in the order of the configuration reader.
struct DesignParameters {
  float max_raise;            // 0 largest total raise / raise level
  float punch_line_offset;    // 1 punch opening line offset, first straight length
  float die_line_offset;      // 2 die opening line offset
  float third_line_offset;    // 3 third-line offset, final straight length
  float radius1;              // 4
  float radius2;              // 5
  float word6;                // 6
  float word7;                // 7
  float radius_sum;           // 8  |radius1 + radius2|, set by the die-face set-up
  float min_radius1;          // 9
  float min_radius2;          // 10
  float word11;               // 11
  float word12;               // 12
  std::int32_t vell_node;     // 13 prescribed-strain node
  float vell_strain;          // 14 prescribed engineering strain
  float wall_angle_limit;     // 15 degrees
  float bead_value;           // 16
  float drawbead_distance;    // 17
  std::int32_t positioning;   // 18 positioning mode
  std::int32_t word19;        // 19 stored, unused
  float max_shelf_length;     // 20
  float trim_tolerance;       // 21
};
static_assert(sizeof(DesignParameters) == 88, "DesignParameters is 22 words");

struct PmxRecord {
  DesignParameters dp;
  int params_processed;
  int num_nodes;
  int num_elems;
};

void InitializeDesignParameters(DesignParameters *dp);
PmxRecord *CreatePmxRecord(void);
int DeletePmxRc(PmxRecord *rc);

#endif
