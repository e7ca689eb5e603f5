// qen_meshgen geometry: the pan, the binder and their writers.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "meshgen_internal.h"
#include "meshgen_lib.h"

namespace meshgen {


// One node position on the ring family: base point on the rectangle of
// corner-arc centres plus an outward unit direction in top view. On a
// concave corner the base is the arc's centre outside the part and the
// direction points from it towards the part.
struct RingSlot {
  double cx, cy, nx, ny;
  bool concave;
};

// Offset d (outwards, in top view) and height above the bottom for one
// ring level of the cross-section.
struct Level {
  double d, h;
};

double Radians(double deg) { return deg * kPi / 180.0; }

// Length along the bottom and along the wall from the virtual sharp bottom
// edge to the fillet's tangent points.
double FilletTangentLength(const Options &o) {
  return o.fillet * std::tan(Radians(90.0 - o.draft) / 2.0);
}

bool Notched(const Options &o) { return o.notchLength > 0.0 || o.notchWidth > 0.0; }

// The rim fillet in the cross-section (offset d, height h): its centre, and
// where it leaves the straight wall.
struct RimArc {
  double cd, ch;   // centre
  double td, th;   // tangent point on the wall
};

RimArc RimFilletArc(const Options &o) {
  const double a = Radians(o.draft), top = Radians(o.rimAngle);
  RimArc r;
  r.ch = o.depth - o.rimFillet * std::cos(top);
  r.th = r.ch + o.rimFillet * std::sin(a);
  r.td = r.th * std::tan(a);
  r.cd = r.td + o.rimFillet * std::cos(a);
  return r;
}

// How far the rim lies outside the face outline in top view.
double RimOffset(const Options &o) {
  if (o.rimFillet <= 0.0) return o.depth * std::tan(Radians(o.draft));
  return RimFilletArc(o).cd - o.rimFillet * std::sin(Radians(o.rimAngle));
}

bool Windowed(const Options &o) { return o.windowLength > 0.0 || o.windowWidth > 0.0; }

// Elements along the notch's two sides: in proportion to the straight
// sides they stand beside.
int NotchCells(int n, double cut, double side, double r) {
  return std::max(1, static_cast<int>(std::lround(n * (cut - 2.0 * r) / (side - 2.0 * r))));
}

// Element counts of the outline's sides. With a notch the core grid loses a
// corner of cells, its concave corner matching the concave arc; the counts
// are set so that the core's boundary still pairs node for node with the
// ring.
struct Sides {
  int bottom, right, notchX, notchY, top, left;
};

Sides OutlineSides(const Options &o) {
  Sides s{o.nx, o.ny, 0, 0, o.nx, o.ny};
  if (!Notched(o)) return s;
  s.notchX = NotchCells(o.nx, o.notchLength, o.length, o.radius);
  s.notchY = NotchCells(o.ny, o.notchWidth, o.width, o.radius);
  s.top = o.nx - o.ncorner - s.notchX;
  s.right = o.ny - o.ncorner - s.notchY;
  return s;
}

int64_t RingSize(const Options &o) {
  const Sides s = OutlineSides(o);
  const int64_t corners = Notched(o) ? 6 : 4;
  return int64_t(s.bottom) + s.right + s.notchX + s.notchY + s.top + s.left + corners * o.ncorner;
}

// The half sizes of the core grid as first placed, inset from the flat
// bottom's outline; the smoothing moves it into place.
void CoreHalfSizes(const Options &o, double *ax, double *ay) {
  const int rows = o.ny + o.ncorner;
  const double hx = 0.5 * o.length - FilletTangentLength(o), hy = 0.5 * o.width - FilletTangentLength(o);
  const double inset = 2.0 * std::min(hx, hy) * o.nring / (rows + 2.0 * o.nring);
  *ax = hx - inset;
  *ay = hy - inset;
}

// The window's place in the core grid: a block of wi x wj cells in the
// middle (as many cells as its own parity allows), its boundary nodes held
// on a rectangle half a cell outside the window; the window's edge itself
// lies inside that rectangle.
struct WindowBlock {
  int wi = 0, wj = 0;      // cells cut
  double xc = 0, yc = 0;   // half sizes of the coarse rectangle
};

int CellsOfParity(double cells, int parity_of) {
  int n = std::max(2, static_cast<int>(std::lround(cells)));
  if ((parity_of - n) % 2 != 0) ++n;
  return n;
}

WindowBlock MakeWindowBlock(const Options &o) {
  WindowBlock w;
  if (!Windowed(o)) return w;
  const int cols = o.nx + o.ncorner, rows = o.ny + o.ncorner;
  double ax = 0.0, ay = 0.0;
  CoreHalfSizes(o, &ax, &ay);
  const double cx = 2.0 * ax / cols, cy = 2.0 * ay / rows;
  const double gap = 0.5 * std::min(cx, cy);
  w.xc = 0.5 * o.windowLength + gap;
  w.yc = 0.5 * o.windowWidth + gap;
  w.wi = CellsOfParity(2.0 * w.xc / cx, cols);
  w.wj = CellsOfParity(2.0 * w.yc / cy, rows);
  return w;
}

// Nodes of the window's edge: windowRefine per coarse edge round it.
int64_t WindowEdgeNodes(const Options &o, const WindowBlock &w) {
  return int64_t(o.windowRefine) * 2 * (w.wi + w.wj);
}

int64_t PartNodeCount(const Options &o) {
  int64_t cols = o.nx + o.ncorner, rows = o.ny + o.ncorner;
  int levels = o.nring + (o.fillet > 0.0 ? o.nfillet : 0) + o.nz + (o.rimFillet > 0.0 ? o.nfillet : 0);
  int64_t cut = 0;
  if (Notched(o)) cut = int64_t(OutlineSides(o).notchX + o.ncorner) * (OutlineSides(o).notchY + o.ncorner);
  const WindowBlock w = MakeWindowBlock(o);
  if (Windowed(o)) cut += int64_t(w.wi - 1) * (w.wj - 1) - WindowEdgeNodes(o, w);
  return (cols + 1) * (rows + 1) - cut + RingSize(o) * levels;
}

// Binder half sizes; the +x side may reach less far or further.
void BinderSize(const Options &o, double *hx, double *hy) {
  double grow = RimOffset(o) + o.margin;
  *hx = 0.5 * o.length + grow;
  *hy = 0.5 * o.width + grow;
}

double BinderPlusX(const Options &o) {
  const double margin = std::isnan(o.marginPlusX) ? o.margin : o.marginPlusX;
  return 0.5 * o.length + RimOffset(o) + margin;
}

// The notch leaves a straight stretch on every side and a concave corner
// whose radius the draft does not use up down to the rim.
const char *CheckNotch(const Options &o) {
  if (!Notched(o)) return nullptr;
  const double r = o.radius;
  if (!(o.notchLength > 2.0 * r && o.notchWidth > 2.0 * r))
    return "notch length and width must exceed twice the radius";
  if (!(o.notchLength < o.length - 2.0 * r && o.notchWidth < o.width - 2.0 * r))
    return "notch too large for the face";
  if (!(r > 1.1 * RimOffset(o))) return "radius too small for the notch's concave corner";
  return nullptr;
}

// The rim fillet turns the wall outwards, and a straight stretch of wall
// stays between it and the face's fillet.
const char *CheckRimFillet(const Options &o) {
  if (!(o.rimFillet >= 0.0)) return "rim fillet must not be negative";
  if (o.rimFillet == 0.0) return o.rimAngle == 0.0 ? nullptr : "rim angle needs a rim fillet";
  if (!(o.rimAngle >= 0.0 && o.rimAngle < 90.0 - o.draft)) return "rim angle must lie in 0..90 - draft degrees";
  const double faceTop = o.fillet * (1.0 - std::sin(Radians(o.draft)));
  if (!(RimFilletArc(o).th > faceTop)) return "fillets too large for the depth";
  return nullptr;
}

const char *CheckWindow(const Options &o) {
  if (!Windowed(o)) return nullptr;
  if (!(o.windowLength > 0.0 && o.windowWidth > 0.0)) return "window length and width must both be positive";
  if (Notched(o)) return "a window and a notch cannot be combined";
  return nullptr;
}

const char *CheckGeometry(const Options &o) {
  if (!(o.length > 0.0 && o.width > 0.0 && o.depth > 0.0 && o.radius > 0.0))
    return "length, width, depth and radius must be positive";
  if (!(o.radius < 0.5 * std::min(o.length, o.width)))
    return "radius must be less than half of the length and of the width";
  if (!(o.draft >= 0.0 && o.draft <= 45.0)) return "draft must lie in 0..45 degrees";
  if (!(o.fillet >= 0.0)) return "fillet must not be negative";
  if (!(o.margin > 0.0)) return "margin must be positive";
  double t = FilletTangentLength(o);
  if (!(t < 0.9 * o.radius)) return "fillet too large for the corner radius";
  if (!(t * std::cos(Radians(o.draft)) < 0.9 * o.depth)) return "fillet too large for the depth";
  if (const char *rim = CheckRimFillet(o)) return rim;
  double top = 0.5 * std::max(o.length, o.width) + RimOffset(o);
  if (!(top + o.margin < kMaxCoord && o.depth < kMaxCoord))
    return "sizes too large for 8-column coordinates";
  for (double r : {o.binderRadius, o.binderRadiusY, o.binderRx, o.binderRy})
    if (!(std::fabs(r) < kMaxCoord)) return "binder radii must lie in -9000..9000";
  if (!(std::fabs(o.binderTilt) <= 30.0)) return "binder tilt must lie in -30..30 degrees";
  if (const char *binder = CheckBinderShape(o)) return binder;
  if (const char *notch = CheckNotch(o)) return notch;
  if (const char *window = CheckWindow(o)) return window;
  double hx = 0.0, hy = 0.0;
  BinderSize(o, &hx, &hy);
  const double plus = BinderPlusX(o);
  if (!(plus > 0.0 && plus < kMaxCoord)) return "the binder's +x edge must lie beyond the face's middle";
  for (double r : {o.binderRadius, o.binderRx})
    if (r != 0.0 && !(std::max(hx, plus) + o.binderSkirt + EdgeRun(o) < 0.9 * std::fabs(r)))
      return "binder radius too small for the binder";
  for (double r : {o.binderRadiusY, o.binderRy})
    if (r != 0.0 && !(hy + o.binderSkirt + EdgeRun(o) < 0.9 * std::fabs(r))) return "binder radius too small for the binder";
  return nullptr;
}

const char *CheckDensity(const Options &o) {
  if (o.nx < 1 || o.ny < 1 || o.nz < 1 || o.nring < 1 || o.binderN < 1)
    return "--nx, --ny, --nz, --nring and --binder-n must be at least 1";
  if ((o.fillet > 0.0 || o.rimFillet > 0.0) && o.nfillet < 1) return "--nfillet must be at least 1 with a fillet";
  if (o.ncorner < 2 || o.ncorner % 2 != 0) return "--ncorner must be even and at least 2";
  if (Notched(o)) {
    const Sides sides = OutlineSides(o);
    if (sides.top < 1 || sides.right < 1) return "--nx and --ny too small for the notch";
  }
  if (Windowed(o)) {
    if (o.windowRefine < 1 || o.windowRefine > 16) return "--window-refine must lie in 1..16";
    const WindowBlock w = MakeWindowBlock(o);
    if (w.wi > o.nx + o.ncorner - 4 || w.wj > o.ny + o.ncorner - 4) return "window too large for the face";
  }
  if (PartNodeCount(o) > kMaxCount)
    return "part mesh too large for 8-column labels";
  return CheckBinderDensity(o);
}

// --- ring family -----------------------------------------------------------

void AddArc(double cx, double cy, double a0, double a1, int n, std::vector<RingSlot> *ring,
            bool concave = false) {
  for (int k = 0; k < n; ++k) {
    double a = Radians(a0 + (a1 - a0) * k / n);
    ring->push_back({cx, cy, std::cos(a), std::sin(a), concave});
  }
}

void AddSide(double x0, double y0, double x1, double y1, double nx, double ny, int n,
             std::vector<RingSlot> *ring) {
  for (int k = 0; k < n; ++k) {
    double s = static_cast<double>(k) / n;
    ring->push_back({x0 + (x1 - x0) * s, y0 + (y1 - y0) * s, nx, ny, false});
  }
}

// From the top of the right side round the notch to the end of the top
// side's corner: a convex corner, the notch's bottom, its concave corner,
// its inner side and the convex corner at the top.
void AddNotch(const Options &o, const Sides &sides, std::vector<RingSlot> *r) {
  const double cx = 0.5 * o.length - o.radius, cy = 0.5 * o.width - o.radius;
  const double ny = cy - o.notchWidth, nx = cx - o.notchLength;  // centres of the inner convex corners
  AddSide(cx, -cy, cx, ny, 1.0, 0.0, sides.right, r);
  AddArc(cx, ny, 0.0, 90.0, o.ncorner, r);
  AddSide(cx, ny, nx + 2.0 * o.radius, ny, 0.0, 1.0, sides.notchX, r);
  // The concave corner's centre lies in the notch; its points face it.
  AddArc(nx + 2.0 * o.radius, ny + 2.0 * o.radius, 270.0, 180.0, o.ncorner, r, true);
  AddSide(nx, ny + 2.0 * o.radius, nx, cy, 1.0, 0.0, sides.notchY, r);
  AddArc(nx, cy, 0.0, 90.0, o.ncorner, r);
  AddSide(nx, cy, -cx, cy, 0.0, 1.0, sides.top, r);
}

// Counter-clockwise in top view, starting at the middle of the corner at
// (+x, -y) so that the four corner mid-points meet the core grid's corners.
std::vector<RingSlot> BuildRingSlots(const Options &o) {
  double cx = 0.5 * o.length - o.radius, cy = 0.5 * o.width - o.radius;
  int h = o.ncorner / 2;
  std::vector<RingSlot> r;
  AddArc(cx, -cy, -45.0, 0.0, h, &r);
  if (Notched(o)) {
    AddNotch(o, OutlineSides(o), &r);
  } else {
    AddSide(cx, -cy, cx, cy, 1.0, 0.0, o.ny, &r);
    AddArc(cx, cy, 0.0, 90.0, o.ncorner, &r);
    AddSide(cx, cy, -cx, cy, 0.0, 1.0, o.nx, &r);
  }
  AddArc(-cx, cy, 90.0, 180.0, o.ncorner, &r);
  AddSide(-cx, cy, -cx, -cy, -1.0, 0.0, o.ny, &r);
  AddArc(-cx, -cy, 180.0, 270.0, o.ncorner, &r);
  AddSide(-cx, -cy, cx, -cy, 0.0, -1.0, o.nx, &r);
  AddArc(cx, -cy, 270.0, 315.0, h, &r);
  return r;
}

// The rim fillet's levels after the wall, from the wall's angle to the rim
// angle, the last one on the rim.
void AddRimFillet(const Options &o, const RimArc &rim, std::vector<Level> *lv) {
  const double psi0 = Radians(o.draft), psi1 = Radians(90.0 - o.rimAngle);
  for (int k = 1; k <= o.nfillet; ++k) {
    double p = psi0 + (psi1 - psi0) * k / o.nfillet;
    lv->push_back({rim.cd - o.rimFillet * std::cos(p), rim.ch + o.rimFillet * std::sin(p)});
  }
  lv->back() = {RimOffset(o), o.depth};
}

// Cross-section levels from the edge of the flat bottom up to the top edge.
std::vector<Level> BuildLevels(const Options &o) {
  double a = Radians(o.draft), t = FilletTangentLength(o);
  std::vector<Level> lv;
  lv.push_back({-t, 0.0});
  if (o.fillet > 0.0) {
    double phi0 = -0.5 * kPi, phi1 = -a;
    for (int k = 1; k <= o.nfillet; ++k) {
      double p = phi0 + (phi1 - phi0) * k / o.nfillet;
      lv.push_back({-t + o.fillet * std::cos(p), o.fillet + o.fillet * std::sin(p)});
    }
  }
  Level w0 = lv.back();
  const RimArc rim = RimFilletArc(o);
  Level w1 = o.rimFillet > 0.0 ? Level{rim.td, rim.th} : Level{o.depth * std::tan(a), o.depth};
  for (int k = 1; k <= o.nz; ++k) {
    double s = static_cast<double>(k) / o.nz;
    lv.push_back({w0.d + (w1.d - w0.d) * s, w0.h + (w1.h - w0.h) * s});
  }
  lv.back() = w1;
  if (o.rimFillet > 0.0) AddRimFillet(o, rim, &lv);
  return lv;
}

Vec3 RingPoint(const Options &o, const RingSlot &s, const Level &l) {
  double rho = s.concave ? o.radius - l.d : o.radius + l.d;
  return {s.cx + rho * s.nx, s.cy + rho * s.ny, l.h - o.depth};
}

// --- part mesh ---------------------------------------------------------------

struct Layout {
  int cols = 0, rows = 0;   // core grid cells
  int m = 0;                // ring size
  int ca = 0, rb = 0;       // cells cut from the core's (+x, +y) corner, 0 without a notch
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;  // the window's block of cells, empty without one
  std::vector<int> index;  // node index of grid point (i, j), -1 when cut
  int core = 0;            // core nodes
};

bool InNotch(const Layout &g, int i, int j) { return i > g.cols - g.ca && j > g.rows - g.rb; }
bool InWindow(const Layout &g, int i, int j) { return i > g.i0 && i < g.i1 && j > g.j0 && j < g.j1; }
bool WindowCell(const Layout &g, int i, int j) { return i >= g.i0 && i < g.i1 && j >= g.j0 && j < g.j1; }

Layout MakeLayout(const Options &o, int m) {
  Layout g;
  g.cols = o.nx + o.ncorner;
  g.rows = o.ny + o.ncorner;
  g.m = m;
  if (Notched(o)) {
    const Sides sides = OutlineSides(o);
    g.ca = sides.notchX + o.ncorner;
    g.rb = sides.notchY + o.ncorner;
  }
  if (Windowed(o)) {
    const WindowBlock w = MakeWindowBlock(o);
    g.i0 = (g.cols - w.wi) / 2;
    g.i1 = g.i0 + w.wi;
    g.j0 = (g.rows - w.wj) / 2;
    g.j1 = g.j0 + w.wj;
  }
  g.index.assign(static_cast<size_t>(g.cols + 1) * (g.rows + 1), -1);
  for (int j = 0; j <= g.rows; ++j)
    for (int i = 0; i <= g.cols; ++i)
      if (!InNotch(g, i, j) && !InWindow(g, i, j)) g.index[static_cast<size_t>(j) * (g.cols + 1) + i] = g.core++;
  return g;
}

int CoreIndex(const Layout &g, int i, int j) { return g.index[static_cast<size_t>(j) * (g.cols + 1) + i]; }

// Core boundary node k, walked the same way as the rings: up the right
// side, round the notch when there is one, along the top, down the left
// side and back along the bottom.
int CoreBoundaryIndex(const Layout &g, int k) {
  const int right = g.rows - g.rb;
  if (k < right) return CoreIndex(g, g.cols, k);
  k -= right;
  if (k < g.ca) return CoreIndex(g, g.cols - k, right);
  k -= g.ca;
  if (k < g.rb) return CoreIndex(g, g.cols - g.ca, right + k);
  k -= g.rb;
  const int top = g.cols - g.ca;
  if (k < top) return CoreIndex(g, top - k, g.rows);
  k -= top;
  if (k < g.rows) return CoreIndex(g, 0, g.rows - k);
  k -= g.rows;
  return CoreIndex(g, k, 0);
}

// Node index of ring level l (0 = core boundary), position k.
int RingIndex(const Layout &g, int l, int k) {
  k %= g.m;
  if (l == 0) return CoreBoundaryIndex(g, k);
  return g.core + (l - 1) * g.m + k;
}

// Starting guess for the core: a rectangle inset from the bottom outline;
// the smoothing moves it into place.
void PlaceCore(const Options &o, const Layout &g, Mesh *mesh) {
  double ax = 0.0, ay = 0.0;
  CoreHalfSizes(o, &ax, &ay);
  for (int j = 0; j <= g.rows; ++j)
    for (int i = 0; i <= g.cols; ++i)
      if (CoreIndex(g, i, j) >= 0)
        mesh->nodes[CoreIndex(g, i, j)] = {ax * (2.0 * i / g.cols - 1.0), ay * (2.0 * j / g.rows - 1.0),
                                           -o.depth};
}

// The point at p coarse edges along a rectangle's boundary, counter-clockwise
// from its (-x, -y) corner, wi edges along x and wj along y.
Vec3 RectanglePoint(double p, int wi, int wj, double hx, double hy, double z) {
  if (p < wi) return {-hx + 2.0 * hx * p / wi, -hy, z};
  p -= wi;
  if (p < wj) return {hx, -hy + 2.0 * hy * p / wj, z};
  p -= wj;
  if (p < wi) return {hx - 2.0 * hx * p / wi, hy, z};
  p -= wi;
  return {-hx, hy - 2.0 * hy * p / wj, z};
}

// Core indices round the window's block, in the order of RectanglePoint.
std::vector<int> WindowRing(const Layout &g) {
  std::vector<int> ring;
  for (int i = g.i0; i < g.i1; ++i) ring.push_back(CoreIndex(g, i, g.j0));
  for (int j = g.j0; j < g.j1; ++j) ring.push_back(CoreIndex(g, g.i1, j));
  for (int i = g.i1; i > g.i0; --i) ring.push_back(CoreIndex(g, i, g.j1));
  for (int j = g.j1; j > g.j0; --j) ring.push_back(CoreIndex(g, g.i0, j));
  return ring;
}

// The window block's boundary nodes held on the coarse rectangle; their
// marks keep the smoothing off them.
std::vector<char> HoldWindowRing(const Options &o, const Layout &g, Mesh *mesh) {
  std::vector<char> held;
  if (!Windowed(o)) return held;
  held.assign(mesh->nodes.size(), 0);
  const WindowBlock w = MakeWindowBlock(o);
  const std::vector<int> ring = WindowRing(g);
  for (size_t k = 0; k < ring.size(); ++k) {
    mesh->nodes[ring[k]] = RectanglePoint(double(k), w.wi, w.wj, w.xc, w.yc, -o.depth);
    held[ring[k]] = 1;
  }
  return held;
}

void AddTriangle(Mesh *mesh, int a, int b, int c) {
  const Vec3 &p = mesh->nodes[a], &q = mesh->nodes[b], &r = mesh->nodes[c];
  const double area = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  if (area < 0.0) std::swap(b, c);  // counter-clockwise in top view, facing as the quads do
  mesh->tris.push_back({a, b, c});
}

// The window's edge, windowRefine nodes per coarse edge, and the fans of
// triangles that join each coarse edge to its fine ones.
void AddWindowEdge(const Options &o, const Layout &g, Mesh *mesh) {
  if (!Windowed(o)) return;
  const WindowBlock w = MakeWindowBlock(o);
  const std::vector<int> ring = WindowRing(g);
  const int k = o.windowRefine, coarse = static_cast<int>(ring.size()), fine = k * coarse;
  const int base = static_cast<int>(mesh->nodes.size());
  for (int f = 0; f < fine; ++f)
    mesh->nodes.push_back(RectanglePoint(double(f) / k, w.wi, w.wj, 0.5 * o.windowLength, 0.5 * o.windowWidth,
                                         -o.depth));
  auto fine_node = [&](int f) { return base + f % fine; };
  for (int c = 0; c < coarse; ++c) {
    const int a = ring[c], b = ring[(c + 1) % coarse];
    for (int s = 0; s < k; ++s) AddTriangle(mesh, s < k / 2 ? a : b, fine_node(c * k + s), fine_node(c * k + s + 1));
    AddTriangle(mesh, a, fine_node(c * k + k / 2), b);
  }
}

void AddQuads(const Layout &g, int levels, Mesh *mesh) {
  for (int j = 0; j < g.rows; ++j)
    for (int i = 0; i < g.cols; ++i)
      if (!(i >= g.cols - g.ca && j >= g.rows - g.rb && g.ca > 0) && !WindowCell(g, i, j))
        mesh->quads.push_back({CoreIndex(g, i, j), CoreIndex(g, i + 1, j),
                               CoreIndex(g, i + 1, j + 1), CoreIndex(g, i, j + 1)});
  for (int l = 0; l < levels; ++l)
    for (int k = 0; k < g.m; ++k)
      mesh->quads.push_back({RingIndex(g, l, k), RingIndex(g, l + 1, k),
                             RingIndex(g, l + 1, k + 1), RingIndex(g, l, k + 1)});
}

std::vector<std::vector<int>> Neighbours(const Mesh &mesh, size_t quadCount) {
  std::vector<std::vector<int>> nb(mesh.nodes.size());
  for (size_t e = 0; e < quadCount; ++e) {
    const std::array<int, 4> &q = mesh.quads[e];
    for (int c = 0; c < 4; ++c) {
      int a = q[c], b = q[(c + 1) % 4];
      if (std::find(nb[a].begin(), nb[a].end(), b) == nb[a].end()) nb[a].push_back(b);
      if (std::find(nb[b].begin(), nb[b].end(), a) == nb[b].end()) nb[b].push_back(a);
    }
  }
  return nb;
}

// Barycentric (Tutte) placement of the flat bottom's interior nodes,
// solved by over-relaxed Gauss-Seidel.
void SmoothBottom(const Layout &g, int firstFixed, const std::vector<char> &held, size_t bottomQuads, double size,
                  Mesh *mesh) {
  std::vector<std::vector<int>> nb = Neighbours(*mesh, bottomQuads);
  int n = firstFixed;
  double omega = 2.0 / (1.0 + std::sin(kPi / (std::max(g.cols, g.rows) + 2.0)));
  for (int it = 0; it < 100000; ++it) {
    double moved = 0.0;
    for (int v = 0; v < n; ++v) {
      if (!held.empty() && held[v]) continue;
      double sx = 0.0, sy = 0.0;
      for (int w : nb[v]) { sx += mesh->nodes[w].x; sy += mesh->nodes[w].y; }
      double dx = sx / nb[v].size() - mesh->nodes[v].x;
      double dy = sy / nb[v].size() - mesh->nodes[v].y;
      mesh->nodes[v].x += omega * dx;
      mesh->nodes[v].y += omega * dy;
      moved = std::max(moved, std::max(std::fabs(dx), std::fabs(dy)));
    }
    if (moved < 1e-9 * size) break;
  }
}

// Mirrors the pan in z about its rim. The node order stays: seen from above
// every element still runs counter-clockwise, so the mesh keeps facing up.
void TurnNoseUp(Mesh *mesh) {
  for (Vec3 &p : mesh->nodes) p.z = -p.z;
}

Mesh BuildPart(const Options &o) {
  std::vector<RingSlot> slots = BuildRingSlots(o);
  std::vector<Level> levels = BuildLevels(o);
  const Layout g = MakeLayout(o, static_cast<int>(slots.size()));
  int ringLevels = o.nring + static_cast<int>(levels.size()) - 1;
  Mesh mesh;
  mesh.nodes.resize(g.core + static_cast<size_t>(g.m) * ringLevels);
  PlaceCore(o, g, &mesh);
  const std::vector<char> held = HoldWindowRing(o, g, &mesh);
  for (int l = 1; l <= o.nring; ++l) {   // start the bottom rings between core and outline
    double s = static_cast<double>(l) / o.nring;
    for (int k = 0; k < g.m; ++k) {
      Vec3 a = mesh.nodes[RingIndex(g, 0, k)], b = RingPoint(o, slots[k], levels[0]);
      mesh.nodes[RingIndex(g, l, k)] = {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, -o.depth};
    }
  }
  for (size_t l = 1; l < levels.size(); ++l)
    for (int k = 0; k < g.m; ++k)
      mesh.nodes[RingIndex(g, o.nring + static_cast<int>(l), k)] = RingPoint(o, slots[k], levels[l]);
  AddQuads(g, ringLevels, &mesh);
  size_t bottomQuads = static_cast<size_t>(g.cols) * g.rows - static_cast<size_t>(g.ca) * g.rb -
                       static_cast<size_t>(g.i1 - g.i0) * (g.j1 - g.j0) + static_cast<size_t>(g.m) * o.nring;
  SmoothBottom(g, RingIndex(g, o.nring, 0), held, bottomQuads, std::max(o.length, o.width), &mesh);
  AddWindowEdge(o, g, &mesh);
  if (o.noseUp) TurnNoseUp(&mesh);
  return mesh;
}

double FaceHeight(const Options &o) { return o.noseUp ? o.depth : -o.depth; }

int CentreNode(const Mesh &mesh, double z) {
  int best = 0;
  double bestD = 1e300;
  for (size_t i = 0; i < mesh.nodes.size(); ++i) {
    const Vec3 &p = mesh.nodes[i];
    double d = p.x * p.x + p.y * p.y + (p.z - z) * (p.z - z);
    if (d < bestD) { bestD = d; best = static_cast<int>(i); }
  }
  return best + 1;
}

int StrainNode(const Options &o, const Mesh &part) {
  if (!Windowed(o)) return CentreNode(part, FaceHeight(o));
  const double y = 0.5 * (0.5 * o.windowWidth + 0.5 * o.width), z = FaceHeight(o);
  int best = 0;
  double bestD = 1e300;
  for (size_t i = 0; i < part.nodes.size(); ++i) {
    const Vec3 &p = part.nodes[i];
    const double d = p.x * p.x + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
    if (d < bestD) { bestD = d; best = static_cast<int>(i); }
  }
  return best + 1;
}

// The rise of a cylinder of signed radius r at distance t from its lowest
// (for a negative r, highest) line.
double CylinderRise(double r, double t) {
  if (r == 0.0) return 0.0;
  const double a = std::fabs(r);
  return std::copysign(a - std::sqrt(a * a - t * t), r);
}

void BendToBinder(const Options &o, Mesh *mesh) {
  for (Vec3 &p : mesh->nodes) p.z += CylinderRise(o.binderRadius, p.x);
  if (o.binderRadiusY != 0.0)
    for (Vec3 &p : mesh->nodes) p.z += CylinderRise(o.binderRadiusY, p.y);
}

// --- output ------------------------------------------------------------------

// A real in exactly 8 columns, right-justified, with as many decimals as fit.
void FormatReal(double v, char out[9]) {
  char buf[64];
  for (int dec = 4; dec >= 1; --dec) {
    std::snprintf(buf, sizeof buf, "%.*f", dec, v);
    if (std::strtod(buf, nullptr) == 0.0) std::snprintf(buf, sizeof buf, "%.*f", dec, 0.0);
    if (std::strlen(buf) <= 8) break;
  }
  std::snprintf(out, 9, "%8.8s", buf);
}


// Comment lines of at most 72 columns, broken at blanks.
void WriteComment(FILE *f, const std::string &text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = std::min<size_t>(70, text.size() - pos);
    if (pos + len < text.size()) {
      size_t cut = text.rfind(' ', pos + len);
      if (cut != std::string::npos && cut > pos) len = cut - pos;
    }
    std::fprintf(f, "$ %s\n", text.substr(pos, len).c_str());
    pos += len;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
}

void WriteNasBody(FILE *f, const NasHeader &h, const Mesh &m) {
  WriteComment(f, h.title);
  WriteComment(f, h.options);
  if (m.tris.empty())
    std::fprintf(f, "$ %zu nodes, %zu CQUAD4 elements, inch\nBEGIN BULK\n", m.nodes.size(), m.quads.size());
  else
    std::fprintf(f, "$ %zu nodes, %zu CQUAD4 and %zu CTRIA3 elements, inch\nBEGIN BULK\n", m.nodes.size(),
                 m.quads.size(), m.tris.size());
  char x[9], y[9], z[9];
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    FormatReal(m.nodes[i].x, x);
    FormatReal(m.nodes[i].y, y);
    FormatReal(m.nodes[i].z, z);
    std::fprintf(f, "GRID    %8zu        %s%s%s\n", i + 1, x, y, z);
  }
  for (size_t e = 0; e < m.quads.size(); ++e) {
    const std::array<int, 4> &q = m.quads[e];
    std::fprintf(f, "CQUAD4  %8zu       1%8d%8d%8d%8d\n", e + 1, q[0] + 1, q[1] + 1, q[2] + 1,
                 q[3] + 1);
  }
  for (size_t e = 0; e < m.tris.size(); ++e) {
    const std::array<int, 3> &t = m.tris[e];
    std::fprintf(f, "CTRIA3  %8zu       1%8d%8d%8d\n", m.quads.size() + e + 1, t[0] + 1, t[1] + 1, t[2] + 1);
  }
  std::fprintf(f, "ENDDATA\n");
}

bool CloseChecked(FILE *f, const std::string &path) {
  bool ok = std::ferror(f) == 0;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "qen_meshgen: error writing %s\n", path.c_str());
  return ok;
}

FILE *OpenOut(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "w");
  if (f == nullptr) std::fprintf(stderr, "qen_meshgen: cannot write %s: %s\n", path.c_str(),
                                 std::strerror(errno));
  return f;
}

bool WriteNas(const std::string &path, const NasHeader &h, const Mesh &m) {
  FILE *f = OpenOut(path);
  if (f == nullptr) return false;
  WriteNasBody(f, h, m);
  return CloseChecked(f, path);
}

// Steel sheet, inch / lbf / psi; design values sized for the example pan.
bool WriteConfig(const std::string &path, const Options &o, int centreNode) {
  FILE *f = OpenOut(path);
  if (f == nullptr) return false;
  std::fprintf(f, "1\n");
  std::fprintf(f, "pfgen example pan\n");
  std::fprintf(f, "drawn pan %g x %g x %g in, mild steel 0.031 in\n", o.length, o.width, o.depth);
  std::fprintf(f, "./\n");
  std::fprintf(f, "0.031 0.22 1.6 78000 26000\n");
  // No first straight: without a binder the level lies R2 below the rim, and
  // a straight down the wall's slope would take the depth the second arc needs.
  std::fprintf(f, "0.5 0.5 1.0 1.0 0.0\n");
  std::fprintf(f, "%d 2.0 80 1.0 1.5\n", centreNode);
  std::fprintf(f, "2.0 0.01 0.5 1 0\n");
  return CloseChecked(f, path);
}

namespace {

// The binder's mesh and shapes, each as given.
std::string BinderOptionText(const Options &o) {
  std::string text;
  char buf[64];
  const struct {
    const char *name;
    double value;
  } shape[] = {{"--binder-size", o.binderSize},  {"--binder-warp", o.binderWarp},   {"--binder-cone", o.binderCone},
               {"--bead-height", o.beadHeight},  {"--bead-width", o.beadWidth},     {"--bead-distance", o.beadDistance},
               {"--binder-edge-drop", o.edgeDrop}, {"--binder-edge-shift", o.edgeShift},
               {"--binder-edge-fillet", o.edgeFillet}};
  for (const auto &s : shape) {
    if (s.value == 0.0) continue;
    std::snprintf(buf, sizeof buf, " %s %g", s.name, s.value);
    text += buf;
  }
  if (o.edgeDrop != 0.0) {
    std::snprintf(buf, sizeof buf, " --binder-edge-angle %g", o.edgeAngle);
    text += buf;
  }
  if (o.binderTriangles) text += " --binder-mesh tri";
  return text;
}

}  // namespace

std::string OptionText(const Options &o) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "qen_meshgen --length %g --width %g --depth %g --radius %g --draft %g "
                "--fillet %g --margin %g --nx %d --ny %d --nz %d --nfillet %d --ncorner %d "
                "--nring %d --binder-n %d%s",
                o.length, o.width, o.depth, o.radius, o.draft, o.fillet, o.margin, o.nx, o.ny,
                o.nz, o.nfillet, o.ncorner, o.nring, o.binderN, o.noseUp ? "" : " --nose-down");
  std::string text = buf;
  const struct {
    const char *name;
    double value;
  } shape[] = {{"--rim-fillet", o.rimFillet},       {"--rim-angle", o.rimAngle},
               {"--binder-radius", o.binderRadius}, {"--binder-radius-y", o.binderRadiusY},
               {"--binder-rx", o.binderRx},         {"--binder-ry", o.binderRy},
               {"--binder-tilt", o.binderTilt},     {"--binder-skirt", o.binderSkirt},
               {"--binder-skirt-angle", o.binderSkirtAngle}, {"--notch-length", o.notchLength},
               {"--notch-width", o.notchWidth}};
  for (const auto &s : shape) {
    if (s.value == 0.0) continue;
    std::snprintf(buf, sizeof buf, " %s %g", s.name, s.value);
    text += buf;
  }
  if (!std::isnan(o.marginPlusX)) {
    std::snprintf(buf, sizeof buf, " --margin-plus-x %g", o.marginPlusX);
    text += buf;
  }
  if (Windowed(o)) {
    std::snprintf(buf, sizeof buf, " --window-length %g --window-width %g --window-refine %d", o.windowLength,
                  o.windowWidth, o.windowRefine);
    text += buf;
  }
  const struct {
    const char *name;
    int seed;
  } corners[] = {{"--rotate-corners", o.rotateCorners}, {"--rotate-binder-corners", o.rotateBinderCorners}};
  for (const auto &c : corners) {
    if (c.seed == 0) continue;
    std::snprintf(buf, sizeof buf, " %s %d", c.name, c.seed);
    text += buf;
  }
  return text + BinderOptionText(o);
}

std::string JoinPath(const std::string &dir, const char *name) {
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace meshgen
