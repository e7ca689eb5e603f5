#ifndef QEN_PROFILE_DESIGN_H
#define QEN_PROFILE_DESIGN_H
// The working record of one profile's shape design, walked side by side with
// the profile list.

#include "profile_shape.h"

struct Model;
struct Profile;
struct Curve;
struct DesignParameters;

struct ProfileDesign {
  float part_point[3];   // start node in the formed part, raised with it
  float blank_point[3];  // the node on the blank, moved into the section plane
  float available;       // (first trace point - blank point) . in-plane axis
  SectionPoint *cursor;  // trace point a solver is looking at
  SectionPoint *trace;   // first point of the section trace (owned list)
  float edge_slope;      // radians, positive downwards
  // How much further out the blank lies for each length the binder
  // reaches further (on a binder curved both ways; binder_unfolding.h).
  float unfold_shift;
  ProfileShape shape;
  ProfileDesign *next;
  ProfileDesign *prev;
};

// Records.

// Appends a new record for the profile to the list; the index is not used.
// A null trace gives an empty trace and available length 0. 0, or 1 when
// memory runs out (nothing is linked then).
int full_list_create(ProfileDesign **head, ProfileDesign **tail, const float part_point[3],
                     const float blank_point[3], int index, const Curve *trace, float r1, float r2,
                     const Profile *profile, float wall_limit);

// One record per profile, in list order, with the design values filled in
// (radii raised to 1e-4 where smaller, the wall angle limit in radians).
// Returns the number of records, or -1 when a start node id is out of range or
// memory runs out (the records made so far stay in the list).
int CreateDesignRecords(Model *part, Profile *first_profile, const DesignParameters *dp,
                        ProfileDesign **head, ProfileDesign **tail);

// Frees every record with its trace points; head and tail become null.
void DeleteDesignRecords(ProfileDesign **head, ProfileDesign **tail);

// Whether the shape lands on the record's trace (LandsOnTrace, the chord
// the record's cursor ends), within the height the landing search closes
// to.
bool ShapeLandsOnTrace(const ProfileDesign *design, const ProfileShape &shape);

// A chain lands on a chord only where its final straight, along the
// chord's line, stays within the standoff a final straight may keep of the
// binder wherever it reaches over the binder (kStraightOffBinder): a chord
// from which no such straight starts is marked as one no final straight
// can lie on, and one on which such landings end early is split there, its
// rest so marked. Run after MarkUnlandableSegments.
void KeepLandingsWhereStraightsLie(SectionPoint *first, const float origin[3], const float axis[3],
                                   float final_straight);

// Slope of the section direction below the horizontal, radians.
float ComputeNormalAtPart(const float direction[3]);

// Moves the blank point in x and y into the section plane of the profile.
void RecomputeBlankPoint(const float part_point[3], float blank_point[3], const Profile *profile);

// Emission of segments, points given in the section frame as (u, w, v).

// Appends one segment to the profile. 0, or 1 when memory runs out.
int RecordLineArc(Profile *profile, const float start[3], const float end[3], const float centre[3],
                  float radius, const float e1[3], const float e2[3], const float e3[3],
                  const float origin[3], int convert_start);

// Emits the chain of a solved shape (worked on in place) and sets the
// developed length. 0, or 1 when memory runs out.
int OutputLineArcData_1(Profile *profile, ProfileShape *shape, const ProfileDesign *design);

// Emits every record in state 1. 0, or 1 when memory runs out.
int RegisterProfile(ProfileDesign *first_design, Profile *first_profile);

// Whole-list changes.

// Raises the part by delta (lowers when negative); *offset -= delta.
void PartOffset(Model *part, Profile *first_profile, Profile *last_profile,
                ProfileDesign *first_design, float delta, float *offset);
void CalcDepth(ProfileDesign *first_design, float z0);
// Every record not in state 1 gets the type.
void SetProfileType(ProfileDesign *first_design, int type);

// Shelf and bump redesign. The counters are not changed.

void Calculate_4_radii(ProfileDesign *first_design, Profile *first_profile, int *solved,
                       int *failed, int *within, float max_shelf);
// 1.0 a shelf fits, 2.0 the blocks meet at a bump angle; no shelf: -2.0
// where the landing lies too high for a lower wall under the shelf, else -1.0.
float Profile4Slope(ProfileShape *shape, float hp);
// Bisects the landing between copies of a and b; the points stay as given.
// A balance NaN: that end has no shape, lying too shallow. 1 when the shape
// ends on a landing with a shelf that balances, else 0.
int ExactShelf_1(ProfileShape *shape, const ProfileDesign *design, const SectionPoint *a,
                 const SectionPoint *b, float f_a, float f_b, float c_b, float hp);
void Calculate_6_radii_new(ProfileDesign *first_design, Profile *first_profile, int *solved,
                           int *failed, int *within, float max_shelf);
// Bump depth that absorbs the excess shelf length, or -1.0.
float Calculate_Bump(ProfileShape *shape, float excess);
// Developed length of a bump of depth d; sets the shelf length.
float InsertBump(ProfileShape *shape, float d);
// Offset of the start of the lower block of a type-6 shape from the part point.
void CalculateLocationXY(const ProfileShape *shape, float *u, float *v);

#endif
