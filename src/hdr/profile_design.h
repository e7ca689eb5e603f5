#ifndef QEN_PROFILE_DESIGN_H
#define QEN_PROFILE_DESIGN_H
// The working record of one profile's shape design, walked side by side with
// the profile list.

#include "profile_shape.h"

struct ProfileDesign {
  float part_point[3];   // start node in the formed part, raised with it
  float blank_point[3];  // the node on the blank, moved into the section plane
  float available;       // (first trace point - blank point) . in-plane axis
  SectionPoint *cursor;  // trace point a solver is looking at
  SectionPoint *trace;   // first point of the section trace (owned list)
  float edge_slope;      // radians, positive downwards
  ProfileShape shape;
  ProfileDesign *next;
  ProfileDesign *prev;
};

#endif
