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
  // The segment to the next point carries no final straight: it stands
  // vertical, or lies over or under another part of the trace in top view.
  bool unlandable;
  SectionPoint *next;
  SectionPoint *prev;
};

struct ProfileDesign;

// Single-precision values, widened, that the shape design works with.
constexpr double kShapeHalfPi = 1.5707963705062866;
constexpr double kShapeSteepestWall = 1.5607963800430298;  // pi/2 - 0.01
constexpr double kShapeMinRadius = 9.999999747378752e-05;
constexpr double kShapeDegree = 0.01745329238474369;       // pi/180
// How far a designed chain's developed length may miss 1.5 times the
// material that feeds it.
constexpr double kBalanceTolerance = 0.01;

// Distances, angles and section point lists.

float dist(const float p[3], const float q[3]);                // 3D, summed in double
double distdouble(const double p[3], const double q[3]);
float dist_xy(const float p[3], const float q[3]);             // z ignored
float prod_left_right(const float p[3], const float q[3], const float a[3]);  // (p - q) . a
// Slope from p down to q: asin((p.z - q.z) / dist), 0 for coincident points.
float uvo_angle(const float p[3], const float q[3]);
// sqrt(b*b - 4ac) when that is not negative, else the negative discriminant.
float deltadet(float a, float b, float c);
// u1 - d*(u1 - u0)/(d - c); u1 when d - c is 0.
float split(float u0, float u1, float c, float d);
// Trace length c less the horizontal residual r along the landing slope.
double split_1(const ProfileShape *shape, double c, double r);
float maximum(float a, float b);  // the second on equality
float minimum(float a, float b);  // the second on equality
// Appends a point with p's coordinates; 0, or -1 when out of memory.
int projection_to_section(SectionPoint **head, SectionPoint **tail, const float p[3]);
void section_point_xyz(const SectionPoint *s, float out[3]);
void list_slopes(SectionPoint *first, SectionPoint *last);
void list_lengths(SectionPoint *first, SectionPoint *last);
void free_section_points(SectionPoint *head);  // the list from head on
// Marks the segments of the trace from first on that no final straight of
// the given length can lie on as the profile file's tests take it: one
// that stands vertical (a landing on it is not at the binder's height under
// it, and the straight along it would stand vertical), and one whose top
// view along the in-plane axis from origin overlaps that of another part
// of the trace (a face turning back under or over itself, where the
// binder's height under a point is not the trace's). A point where such
// segments start after one that is not takes that one's slope, as a
// trace's last point does.
void MarkUnlandableSegments(SectionPoint *first, const float origin[3], const float axis[3], float final_straight);
// The last point of the trace that ends a segment a final straight can lie
// on: the landings end there. Null without one.
const SectionPoint *LandingEnd(const SectionPoint *first);
// Whether a landing at horizontal distance h from the origin and height z,
// found on the line of the chord that ends at `cursor`, lies on the trace:
// from the chord's start on, and behind it within `tolerance` in height of
// the trace there. A walk's first fit starts on the chord's line where the
// room is zero, which may lie behind the chord's start, off the binder
// where the trace bends there.
bool LandsOnTrace(const SectionPoint *cursor, const float origin[3], double h, double z, double tolerance);

// Two-radius block (arc R1, wall, arc R2). Each returns the wall length L,
// 0 when the wall vanished; the variants solve a copy with their own depth
// and angles and write back alpha, theta1, theta2 and phi.

float line1(ProfileShape *shape);
float line1_0(ProfileShape *shape);  // after the first straight
float line1_1(ProfileShape *shape);  // upper block
float line1_2(ProfileShape *shape);  // lower block of a shelf shape
float line1_3(ProfileShape *shape);  // bump block (alpha written only when 0)
float line1_4(ProfileShape *shape);  // lower block of a bump shape

// Wall angle of a block landing at (X, Z) with first straight l; -1 when none.
float cal_alfa(float r1, float r2, float beta, float gamma, float x, float z, float l);
float cal_alfa_neg(float r1, float r2, float beta, float gamma, float x, float z, float l);
float angle_alfa(float r1, float r2, float beta, float gamma, float x, float z, float l);
// The root angle_alfa takes before it tests that the block lands: where that
// test refuses it, its balance still tells on which side a landing lies.
float GeometricWallAngle(float r1, float r2, float beta, float gamma, float x, float z, float l);

// Shape measures; the shape is not changed.
float L1_1(const ProfileShape *shape);  // developed length
float L2_1(const ProfileShape *shape);  // horizontal extent + available + draw bead
// Developed length less 1.5 x the material that feeds the shape landing at
// trace length c (c + available + draw bead), in double.
double MaterialBalance(const ProfileShape *shape, double c);
void L3_1(ProfileShape *shape);         // shelf slope := 0
float Off_Min(const ProfileShape *shape);

// Searches balancing developed length against material length. -1 when the
// ends do not bracket (Calc_Offset: 0 or -1), else the point found. The
// shelf and bump searches work in the shape and leave the point found in it;
// the others leave the shape alone.

// Landing between the positions of A and B (trace lengths ca, cb); leaves
// the landing in A and returns its wall angle (A as given on -1).
float bisection_alfa(ProfileShape *a, const ProfileShape *b, float ca, float cb);
float bisection_1(const ProfileShape *shape, float pa, float pb);        // wall angle
// The wall angle between pa and pb that balances the shape: the b end of
// the bisection to 0.001 rad where that balances within 0.001, else its a
// end where that does, else the first midpoint of the halving of that
// bracket that does; where no angle a float holds does, the better of the
// two around the balance. -1 without bracket.
float BalancedWallAngle(const ProfileShape *shape, float pa, float pb);
float bisection_shelf_1(ProfileShape *shape, float pa, float pb);        // shelf length
float bisection_3(ProfileShape *shape, float pa, float pb);              // bump angle
float Calc_DB(const ProfileShape *shape, float pa, float pb);            // draw-bead distance
float Calc_Offset(const ProfileShape *shape, float pa, float pb);        // depth offset
float Insert_Alfa(const ProfileShape *shape);       // wall angle from 0 to the steepest
float CalculateDrawBead(const ProfileDesign *record);  // draw bead from 0 to 100

#endif
