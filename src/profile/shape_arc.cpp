// The end and centre of an arc from the directions it joins and its turn.
#include "shape_arc.h"

#include <cmath>

SectionDir AlongSlope(double slope) { return {std::cos(slope), -std::sin(slope)}; }
SectionDir DownWall(double angle) { return {std::sin(angle), -std::cos(angle)}; }
SectionDir Heading(double angle) { return {std::cos(angle), std::sin(angle)}; }

// With n(d) = (d.v, -d.u), the normal on the right of travel, the centre
// lies at -turn*r*n(from) from the start and -turn*r*n(to) from the end.
SectionArc ArcBetween(double r, SectionDir from, SectionDir to, int turn) {
  const double tr = turn * r;
  SectionArc a;
  a.du = tr * (to.v - from.v);
  a.dv = -tr * (to.u - from.u);
  a.cu = -tr * from.v;
  a.cv = tr * from.u;
  a.eu = -tr * to.v;
  a.ev = tr * to.u;
  return a;
}

int FirstArcTurn(double beta, double alpha) {
  return kShapeHalfPi - beta - alpha >= 0.0 ? kTurnDown : kTurnUp;
}

int SecondArcTurn(double alpha, double gamma) {
  return kShapeHalfPi - alpha - gamma >= 0.0 ? kTurnUp : kTurnDown;
}

SectionArc FirstArc(const SolvedBlock &b) {
  return ArcBetween(b.r1, AlongSlope(b.beta), DownWall(b.w), b.turn1);
}

SectionArc SecondArc(const SolvedBlock &b) {
  return ArcBetween(b.r2, DownWall(b.w), AlongSlope(b.gamma), b.turn2);
}

double BlockExtent(const SolvedBlock &b) {
  return b.wall * std::sin(b.w) + FirstArc(b).du + SecondArc(b).du;
}

SectionArc BumpRise(const SolvedBlock &b, double sh) {
  return ArcBetween(b.r2, AlongSlope(sh), Heading(b.theta2 - sh), b.theta2 >= 0.0 ? kTurnUp : kTurnDown);
}

SectionDir BumpWall(const SolvedBlock &b, double sh) { return Heading(b.theta2 - sh); }

SectionArc BumpTop(const SolvedBlock &b, double sh) {
  return ArcBetween(b.r1, Heading(b.theta1 - sh), AlongSlope(sh), b.theta1 >= 0.0 ? kTurnDown : kTurnUp);
}
