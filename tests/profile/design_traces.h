#ifndef QEN_TEST_DESIGN_TRACES_H
#define QEN_TEST_DESIGN_TRACES_H
// Section profiles with hand-made binder traces and their design records, so
// that the shape code runs without a solve.

#include <vector>

#include "profile.h"
#include "profile_design.h"

// A trace point: u along the section from the start point, z absolute.
struct TraceUZ {
  float u, z;
};

struct HandSection {
  float start[3] = {0.0f, 0.0f, 0.0f};  // part point and profile start
  float heading = 0.0f;                 // top-view direction of the section, radians
  int node_id = 0;                      // start node id of the profile
  std::vector<TraceUZ> trace;
  float blank_u = 0.0f;                 // blank point on the section, at the start height
  float r1 = 1.0f, r2 = 1.0f;
  float wall_limit = 0.7853981852531433f;  // radians
};

// Profiles and records walked side by side; everything is freed with it.
struct HandDesign {
  Profile *first = nullptr;
  Profile *last = nullptr;
  ProfileDesign *head = nullptr;
  ProfileDesign *tail = nullptr;
  HandDesign() = default;
  HandDesign(const HandDesign &) = delete;
  HandDesign &operator=(const HandDesign &) = delete;
  ~HandDesign();
};

// A zero-filled profile of the section: horizontal in-plane axis along the
// heading, section direction along it, vertical (0, 0, 1), the trace as its
// binder trace. Null when memory runs out.
Profile *MakeHandProfile(const HandSection &section);

// Appends a point at u along the section from its start, at height z, to
// the profile's binder trace; false when memory runs out.
bool AppendTracePoint(Profile *profile, float u, float z);

// Appends the profile and its record (edge slope and beta from the section
// direction); the record, or null when memory runs out.
ProfileDesign *AddHandSection(HandDesign *design, const HandSection &section);

// The point of the profile's section frame at (u, v) in model coordinates.
void SectionToModel(const Profile *profile, float u, float v, float out[3]);

#endif
