#ifndef QEN_BINDER_UNFOLDING_H
#define QEN_BINDER_UNFOLDING_H
// How a part's blank moves on a binder curved both ways when the binder
// reaches further. The solve lays the binder flat and maps the part's
// blank back onto it; a binder of Gaussian curvature K > 0 (a crown) is
// laid flat only with strain. A disc of radius rho cut from such a surface,
// laid flat with least strain as a membrane with no lateral contraction,
// moves the point at distance r from its centre inwards by K r rho / 8 for
// each length rho grows: mapped back onto the binder, the blank there lies
// that much further out, and the material in front of the part shrinks by
// as much. Level, tilted, cylindrical and saddle binders (K <= 0) move none.

struct Model;
struct ProfileDesign;

struct BinderUnfolding {
  double curvature;  // the binder's Gaussian curvature, the median over its interior nodes
  double centre[2];  // its centre in top view, by area
};

// The unfolding of the binder's mesh; curvature 0 where it has no interior
// node.
BinderUnfolding UnfoldingOf(const Model *binder);

// Sets every record's unfold shift: how much its blank moves out for each
// length its binder reaches further, r the top-view distance of its part
// point from the centre and rho that of the end of its landings.
void SetUnfoldShifts(const BinderUnfolding &u, ProfileDesign *first);

#endif
