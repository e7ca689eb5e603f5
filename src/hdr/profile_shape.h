#ifndef QEN_PROFILE_SHAPE_H
#define QEN_PROFILE_SHAPE_H
// Shape parameters of one section profile and the points of its binder trace
// in the section. The shape is copied and passed as one 30-word block.

#include <cstdint>

struct ProfileShape {
  int32_t type;           // 0 2 4 6
  int32_t start_label;    // 1
  int32_t state;          // 2
  float r1;               // 3
  float r2;               // 4
  float available;        // 5 available length
  float upper_depth;      // 6
  float lower_depth;      // 7
  float word8;            // 8 unused
  float depth;            // 9
  float horizontal;       // 10 horizontal distance
  float alpha;            // 11 wall angle
  float gamma;            // 12 landing slope
  float beta;             // 13 edge slope
  float theta1;           // 14
  float theta2;           // 15
  float phi;              // 16 junction angle
  float word17;           // 17 unused
  float bump_angle;       // 18
  float shelf_slope;      // 19
  float shelf_length;     // 20
  float bump_depth;       // 21
  float shelf2_length;    // 22 second shelf length
  float drawbead;         // 23 draw-bead distance
  float word24;           // 24 unused
  float first_straight;   // 25
  float wall_limit;       // 26 wall angle limit (radians)
  float word27;           // 27 unused
  float final_straight;   // 28
  float bead_factor;      // 29
};
static_assert(sizeof(ProfileShape) == 120, "ProfileShape is 30 words");

struct SectionPoint {
  float x, y, z;
  float length;  // cumulative 3D length from the first point
  float slope;   // slope of the segment to the next point
  SectionPoint *next;
  SectionPoint *prev;
};

#endif
