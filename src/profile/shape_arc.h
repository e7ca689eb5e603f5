#ifndef QEN_SHAPE_ARC_H
#define QEN_SHAPE_ARC_H
// The arcs of a section shape, for every code that places one: the block
// solver, the shape measures and redesigns, the emission and the soundness
// check. In the section u runs away from the part edge and v upwards.

#include "profile_shape.h"

// A unit direction of travel in the section.
struct SectionDir {
  double u, v;
};

SectionDir AlongSlope(double slope);  // falling at the slope below the horizontal
SectionDir DownWall(double angle);    // falling at the angle from the vertical
SectionDir Heading(double angle);     // at the angle counter-clockwise from +u

// The way an arc turns: down (clockwise, centre on the right of travel) or
// up (counter-clockwise, centre on the left).
constexpr int kTurnDown = -1;
constexpr int kTurnUp = 1;

// An arc of radius r that leaves along `from` and arrives along `to`,
// turning the given way; offsets in the section.
struct SectionArc {
  double du, dv;  // end less start
  double cu, cv;  // centre less start
  double eu, ev;  // centre less end
};
SectionArc ArcBetween(double r, SectionDir from, SectionDir to, int turn);

// The turns a two-radius block is solved for: its first arc turns down into
// the wall unless the edge is steeper than the wall, its second turns up
// onto the landing unless the landing falls steeper than the wall (an arc
// of no angle, between the two, counts as the usual turn).
int FirstArcTurn(double beta, double alpha);
int SecondArcTurn(double alpha, double gamma);

// The blocks of a shape, each solved by its line1 variant.
enum ShapeBlockKind {
  kOneBlock,         // line1_0, after the first straight
  kUpperBlock,       // line1_1
  kShelfLowerBlock,  // line1_2
  kBumpBlock,        // line1_3, square to the shelf
  kBumpLowerBlock,   // line1_4
};

// A block after its variant ran on the shape: its wall, the effective wall
// angle alpha + phi, its arc angles, the slopes it leaves and lands on, and
// the turns it was solved for.
struct SolvedBlock {
  double wall, w;
  double theta1, theta2;
  double beta, gamma;
  int turn1, turn2;
  double r1, r2;
};
// Runs the variant on the shape, which takes its outputs as the variant
// writes them back.
SolvedBlock SolveBlock(ProfileShape *shape, ShapeBlockKind kind);

// A falling block at its variant's wall angle with a wall of length 0, its
// turns as the solver takes them for that angle: where its arcs lie when a
// wall remains, whatever the depth.
SolvedBlock WallBlock(const ProfileShape *shape, ShapeBlockKind kind);
// The depth such a block falls with its wall of length 0: the least it can
// have and keep its wall at the variant's angle.
double LeastDepth(const ProfileShape *shape, ShapeBlockKind kind);

// The arcs of a falling block: from its edge slope into the wall, and from
// the wall onto its landing slope.
SectionArc FirstArc(const SolvedBlock &b);
SectionArc SecondArc(const SolvedBlock &b);
// The horizontal extent of a falling block: its two arcs and its wall.
double BlockExtent(const SolvedBlock &b);
// The arcs of a bump block, solved square to a shelf falling at sh: its
// rise from the shelf through theta2 (radius R2), its wall, which runs on
// the way the rise ends, and its turn through theta1 onto the flat top
// (radius R1).
SectionArc BumpRise(const SolvedBlock &b, double sh);
SectionDir BumpWall(const SolvedBlock &b, double sh);
SectionArc BumpTop(const SolvedBlock &b, double sh);

#endif
