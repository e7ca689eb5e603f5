// qen_meshgen binder: the plate's grid, its shapes and its edge turning
// down, meshed in quadrilaterals or triangles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "meshgen_internal.h"
#include "meshgen_lib.h"
#include "quad_surface.h"

namespace meshgen {

namespace {

// A grid line of the binder, and for a line of an edge that turns down how
// far down the edge it lies: 0 on the plate, 1 at the foot; on an edge that
// turns down through a fillet, how far below the plate it lies.
struct GridLine {
  double pos;
  double down;
  double fall = 0.0;
};

// Cell counts; the y count keeps the cells square.
void BinderCells(const Options &o, int *nx, int *ny) {
  double hx = 0.0, hy = 0.0;
  BinderSize(o, &hx, &hy);
  const double half = (hx + BinderPlusX(o)) / 2.0;
  *nx = o.binderN;
  *ny = static_cast<int>(std::max(1.0, std::min(1e7, std::round(o.binderN * hy / half))));
}

// Cells across the skirt, about as wide as the binder's own cells of that
// size; none without a skirt.
int SkirtCells(const Options &o, double cell) {
  if (!(o.binderSkirt > 0.0)) return 0;
  return static_cast<int>(std::max(1.0, std::min(1e6, std::ceil(o.binderSkirt / cell - 1e-9))));
}

// The edge's length down its slant and its width in top view (none when
// it turns straight down).
double EdgeSlant(const Options &o) { return o.edgeDrop / std::sin(Radians(o.edgeAngle)); }

// Levels down the edge, about as long as the binder's cells; none without
// an edge that turns down.
int EdgeLevels(const Options &o, double cell) {
  if (!(o.edgeDrop > 0.0)) return 0;
  return static_cast<int>(std::max(1.0, std::min(1e6, std::ceil(EdgeSlant(o) / cell - 1e-9))));
}

// Grid lines from lo to hi in cells of about the given size that run
// through the rim nodes of a straight side of n cells from -c to c: its
// ends and every m-th node between, m of its cells as near the size as may
// be. The sections of those nodes, square to the side, then run along
// grid lines.
std::vector<double> SectionLines(double lo, double hi, double c, int n, double size) {
  std::vector<double> v{lo};
  auto fill = [&](double a, double b) {
    const int k = std::max(1, static_cast<int>(std::lround((b - a) / size)));
    for (int i = 1; i < k; ++i) v.push_back(a + (b - a) * i / k);
  };
  const double pitch = 2.0 * c / n;
  const int m = std::max(1, static_cast<int>(std::lround(size / pitch)));
  if (lo < -c) fill(lo, -c);
  for (int k = 0; k <= n; k = k == n ? n + 1 : std::min(k + m, n)) {
    const double x = -c + 2.0 * c * (static_cast<double>(k) / n);  // as the ring places them
    if (x > lo && x < hi) v.push_back(x);
  }
  if (c < hi) fill(c, hi);
  std::sort(v.begin(), v.end());
  // No sliver: a line within a fifth of a cell of the one before goes, the
  // binder's edges stay.
  const double gap = 0.2 * std::min(size, m * pitch);
  std::vector<double> kept{lo};
  for (double x : v) {
    if (x <= lo || x >= hi || x - kept.back() < gap) continue;
    kept.push_back(x);
  }
  if (kept.size() > 1 && hi - kept.back() < gap) kept.pop_back();
  kept.push_back(hi);
  return kept;
}

// The plate's lines in x and in y.
void PlateLines(const Options &o, std::vector<double> *xs, std::vector<double> *ys) {
  double hx = 0.0, hy = 0.0;
  BinderSize(o, &hx, &hy);
  const double plus = BinderPlusX(o);
  if (o.binderSize > 0.0) {
    *xs = SectionLines(-hx, plus, 0.5 * o.length - o.radius, o.nx, o.binderSize);
    *ys = SectionLines(-hy, hy, 0.5 * o.width - o.radius, o.ny, o.binderSize);
    return;
  }
  int nx = 0, ny = 0;
  BinderCells(o, &nx, &ny);
  // From -hx to the +x edge; with the same margin on both sides the middle is 0.
  const double mid = (plus - hx) / 2.0, half = (plus + hx) / 2.0;
  for (int i = 0; i <= nx; ++i) xs->push_back(mid + half * (2.0 * i / nx - 1.0));
  for (int j = 0; j <= ny; ++j) ys->push_back(hy * (2.0 * j / ny - 1.0));
}

// The skirt's grid lines beyond both ends of the lines of one axis, in
// cells about as wide as the last one.
void AddSkirtLines(const Options &o, std::vector<double> *lines) {
  const double lo = lines->front(), hi = lines->back();
  const int n = SkirtCells(o, (hi - lo) / double(lines->size() - 1));
  for (int k = 1; k <= n; ++k) {
    lines->insert(lines->begin(), lo - o.binderSkirt * k / n);
    lines->push_back(hi + o.binderSkirt * k / n);
  }
}

// The plate's lines with those of the edge that turns down beyond both
// ends: levels about as long as the plate's cells down the slant.
std::vector<GridLine> AddEdgeLines(const Options &o, const std::vector<double> &plate) {
  std::vector<GridLine> lines;
  const double lo = plate.front(), hi = plate.back();
  const int n = EdgeLevels(o, (hi - lo) / double(plate.size() - 1));
  const double run = EdgeRun(o);
  for (int k = n; k >= 1; --k) lines.push_back({lo - run * k / n, double(k) / n});
  for (double x : plate) lines.push_back({x, 0.0});
  for (int k = 1; k <= n; ++k) lines.push_back({hi + run * k / n, double(k) / n});
  return lines;
}

// The plate's lines with an edge that turns straight down through a
// fillet at both ends: the plate ends the radius inside its outline, the
// fillet's quarter turns in levels about as long as the plate's cells
// along its arc, and the face below it in levels as long down to the
// foot. The cell is one for both axes, so that the faces' levels meet at
// the corners.
std::vector<GridLine> AddFilletLines(const Options &o, const std::vector<double> &plate, double cell) {
  const double lo = plate.front(), hi = plate.back(), r = o.edgeFillet;
  const int arc = static_cast<int>(std::max(1.0, std::ceil(0.5 * kPi * r / cell - 1e-9)));
  const int face = o.edgeDrop > r ? static_cast<int>(std::max(1.0, std::ceil((o.edgeDrop - r) / cell - 1e-9))) : 0;
  // Down the edge from the fillet's start: its offset in top view and how
  // far it lies below the plate.
  std::vector<std::array<double, 2>> down;
  for (int k = 1; k <= arc; ++k) {
    const double a = 0.5 * kPi * k / arc;
    down.push_back({r * std::sin(a), r * (1.0 - std::cos(a))});
  }
  for (int k = 1; k <= face; ++k) down.push_back({r, r + (o.edgeDrop - r) * k / face});
  std::vector<GridLine> lines;
  for (auto d = down.rbegin(); d != down.rend(); ++d) lines.push_back({lo + r - (*d)[0], 0.0, (*d)[1]});
  lines.push_back({lo + r, 0.0, 0.0});
  // The plate's own lines clear of the fillet, none nearer its start than
  // a fifth of a cell.
  for (double x : plate)
    if (x > lo + r + 0.2 * cell && x < hi - r - 0.2 * cell) lines.push_back({x, 0.0, 0.0});
  lines.push_back({hi - r, 0.0, 0.0});
  for (const auto &d : down) lines.push_back({hi - r + d[0], 0.0, d[1]});
  return lines;
}

void BinderLines(const Options &o, std::vector<GridLine> *xs, std::vector<GridLine> *ys) {
  std::vector<double> px, py;
  PlateLines(o, &px, &py);
  AddSkirtLines(o, &px);
  AddSkirtLines(o, &py);
  if (o.edgeFillet > 0.0) {
    const double cell = std::min((px.back() - px.front()) / double(px.size() - 1),
                                 (py.back() - py.front()) / double(py.size() - 1));
    *xs = AddFilletLines(o, px, cell);
    *ys = AddFilletLines(o, py, cell);
    return;
  }
  *xs = AddEdgeLines(o, px);
  *ys = AddEdgeLines(o, py);
}

// Nodes at one place made one, elements left without area dropped and the
// nodes no element uses left out: an edge that turns straight down folds
// the grid's corners onto its vertical faces.
void FoldCoincident(Mesh *mesh) {
  std::map<std::array<double, 3>, int> at;
  std::vector<int> same(mesh->nodes.size());
  for (std::size_t i = 0; i < mesh->nodes.size(); ++i) {
    const Vec3 &p = mesh->nodes[i];
    same[i] = at.emplace(std::array<double, 3>{p.x, p.y, p.z}, static_cast<int>(i)).first->second;
  }
  std::vector<std::array<int, 4>> quads;
  std::vector<int> label(mesh->nodes.size(), -1);
  for (std::array<int, 4> q : mesh->quads) {
    for (int &n : q) n = same[n];
    const Vec3 &a = mesh->nodes[q[0]], &b = mesh->nodes[q[1]], &c = mesh->nodes[q[2]], &d = mesh->nodes[q[3]];
    const double u[3] = {c.x - a.x, c.y - a.y, c.z - a.z}, v[3] = {d.x - b.x, d.y - b.y, d.z - b.z};
    const double area = std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
    if (!(area > 0.0)) continue;
    quads.push_back(q);
    for (int n : q) label[n] = 0;
  }
  std::vector<Vec3> nodes;
  for (std::size_t i = 0; i < mesh->nodes.size(); ++i)
    if (label[i] == 0) {
      label[i] = static_cast<int>(nodes.size());
      nodes.push_back(mesh->nodes[i]);
    }
  for (std::array<int, 4> &q : quads)
    for (int &n : q) n = label[n];
  mesh->nodes.swap(nodes);
  mesh->quads.swap(quads);
}

// Each cell split along the diagonal on which pfgen folds it as a warped
// quadrilateral (quad_surface.h), a plane one along that from its first
// corner: the same surface in triangles. After the binder's shapes, which
// choose the fold.
void SplitIntoTriangles(Mesh *mesh) {
  for (const std::array<int, 4> &q : mesh->quads) {
    double x[4], y[4], z[4];
    for (int k = 0; k < 4; ++k) {
      const Vec3 &p = mesh->nodes[q[k]];
      x[k] = p.x, y[k] = p.y, z[k] = p.z;
    }
    int tri[2][3];
    QuadTriangles(QuadFoldOf(x, y, z), tri);
    for (const int *t : tri) mesh->tris.push_back({q[t[0]], q[t[1]], q[t[2]]});
  }
  mesh->quads.clear();
}

// How far a node lies below the plate on the edge that turns down: its
// levels beyond the plate in x and in y, a corner's falling as a cone
// about the plate's corner down to the foot.
double EdgeFall(const Options &o, const GridLine &x, const GridLine &y) {
  // Two fillets meet about a corner where the one falls further, as the
  // top edges of a box meet when filleted.
  if (o.edgeFillet > 0.0) return std::max(x.fall, y.fall);
  return o.edgeDrop * std::min(1.0, std::hypot(x.down, y.down));
}

// The distance beyond the rim in top view.
double BeyondRim(const Options &o, double x, double y) {
  const double cx = 0.5 * o.length - o.radius, cy = 0.5 * o.width - o.radius;
  const double out = std::hypot(std::max(std::fabs(x) - cx, 0.0), std::max(std::fabs(y) - cy, 0.0));
  return out - (o.radius + RimOffset(o));
}

// The draw bead's rise: a cosine ridge of its width, its crest at its
// distance beyond the rim.
double BeadRise(const Options &o, double x, double y) {
  const double t = (BeyondRim(o, x, y) - o.beadDistance) / (0.5 * o.beadWidth);
  return std::fabs(t) < 1.0 ? 0.5 * o.beadHeight * (1.0 + std::cos(kPi * t)) : 0.0;
}

// A skirt has a width and turns up at an angle short of the vertical, and
// its top stays within 8 columns.
const char *CheckSkirt(const Options &o) {
  if (!(o.binderSkirt >= 0.0)) return "binder skirt must not be negative";
  if (o.binderSkirt == 0.0) return o.binderSkirtAngle == 0.0 ? nullptr : "binder skirt angle needs a binder skirt";
  if (!(o.binderSkirtAngle > 0.0 && o.binderSkirtAngle < 90.0)) return "binder skirt angle must lie in 0..90 degrees";
  const double top = 0.5 * std::max(o.length, o.width) + RimOffset(o) + std::max(o.margin, o.marginPlusX);
  if (!(top + o.binderSkirt < kMaxCoord && 2.0 * o.binderSkirt * std::tan(Radians(o.binderSkirtAngle)) < kMaxCoord))
    return "binder skirt too large for 8-column coordinates";
  return nullptr;
}

// A bead lies on the binder beyond the rim, clear of both.
const char *CheckBead(const Options &o) {
  if (o.beadHeight == 0.0 && o.beadWidth == 0.0 && o.beadDistance == 0.0) return nullptr;
  if (!(o.beadHeight > 0.0 && o.beadWidth > 0.0 && o.beadDistance > 0.0))
    return "bead height, width and distance must all be positive";
  if (!(o.beadHeight < kMaxCoord)) return "bead too high for 8-column coordinates";
  if (Notched(o)) return "a bead and a notch cannot be combined";
  if (!(o.beadDistance > 0.5 * o.beadWidth)) return "bead distance must exceed half the bead's width";
  const double margin = std::isnan(o.marginPlusX) ? o.margin : std::min(o.margin, o.marginPlusX);
  if (!(o.beadDistance + 0.5 * o.beadWidth < margin)) return "bead too wide or too far out for the binder's margin";
  return nullptr;
}

// A fillet turns an edge straight down by no less than its radius, and
// lies beyond the rim and any bead.
const char *CheckEdgeFillet(const Options &o) {
  if (!(o.edgeFillet >= 0.0)) return "binder edge fillet must not be negative";
  if (o.edgeFillet == 0.0) return nullptr;
  if (!(o.edgeAngle == 90.0 && o.edgeDrop >= o.edgeFillet))
    return "binder edge fillet needs an edge turning straight down by at least its radius";
  const double margin = std::isnan(o.marginPlusX) ? o.margin : std::min(o.margin, o.marginPlusX);
  const double clear = o.beadHeight > 0.0 ? o.beadDistance + 0.5 * o.beadWidth : 0.0;
  if (!(o.edgeFillet < margin - clear)) return "binder edge fillet too large for the binder's margin";
  return nullptr;
}

const char *CheckEdgeDrop(const Options &o) {
  if (!(o.edgeDrop >= 0.0)) return "binder edge drop must not be negative";
  if (!(std::fabs(o.edgeShift) < 1.0)) return "binder edge shift must lie in -1..1";
  if (o.edgeShift != 0.0 && o.edgeDrop == 0.0) return "binder edge shift needs a binder edge drop";
  if (o.edgeShift != 0.0 && o.edgeFillet != 0.0) return "a binder edge shift and an edge fillet cannot be combined";
  if (o.edgeDrop == 0.0)
    return o.edgeAngle != 90.0    ? "binder edge angle needs a binder edge drop"
           : o.edgeFillet != 0.0 ? "binder edge fillet needs a binder edge drop"
                                 : nullptr;
  if (!(o.edgeAngle > 0.0 && o.edgeAngle <= 90.0)) return "binder edge angle must lie in 0..90 degrees";
  if (o.binderSkirt > 0.0) return "a binder skirt and an edge that turns down cannot be combined";
  const double top = 0.5 * std::max(o.length, o.width) + RimOffset(o) + std::max(o.margin, o.marginPlusX);
  if (!(top + EdgeRun(o) < kMaxCoord && o.edgeDrop < kMaxCoord))
    return "binder edge drop too large for 8-column coordinates";
  return CheckEdgeFillet(o);
}

// An edge row strictly between the fold and the foot.
bool InnerEdgeRow(const GridLine &g) { return g.down > 0.0 && g.down < 1.0; }

// The nodes of the edge's inner rows along each side moved the given share
// of the cell to the next grid line along the side; the side's two end
// columns, where it meets the corners, stay.
void ShiftEdgeRows(const Options &o, const std::vector<GridLine> &xs, const std::vector<GridLine> &ys, Mesh *mesh) {
  const std::size_t cols = xs.size();
  auto along = [&](const std::vector<GridLine> &lines, std::size_t k) {
    const bool inside = lines[k].down == 0.0 && k > 0 && lines[k - 1].down == 0.0 && k + 1 < lines.size() &&
                        lines[k + 1].down == 0.0;
    return inside ? o.edgeShift * (lines[k + 1].pos - lines[k].pos) : 0.0;
  };
  for (std::size_t j = 0; j < ys.size(); ++j)
    for (std::size_t i = 0; i < cols; ++i) {
      Vec3 &p = mesh->nodes[j * cols + i];
      if (InnerEdgeRow(ys[j])) p.x += along(xs, i);
      if (InnerEdgeRow(xs[i])) p.y += along(ys, j);
    }
}

void RaiseSkirt(const Options &o, Mesh *binder) {
  // The skirt rises with the distance beyond the edge in x and in y: each
  // of its cells stays plane, a corner's rising both ways.
  double hx = 0.0, hy = 0.0;
  BinderSize(o, &hx, &hy);
  const double plus = BinderPlusX(o), rise = std::tan(Radians(o.binderSkirtAngle));
  for (Vec3 &p : binder->nodes)
    p.z += rise * (std::max(0.0, -hx - p.x) + std::max(0.0, p.x - plus) + std::max(0.0, std::fabs(p.y) - hy));
}

}  // namespace

double EdgeRun(const Options &o) {
  if (!(o.edgeDrop > 0.0) || o.edgeAngle == 90.0) return 0.0;
  return EdgeSlant(o) * std::cos(Radians(o.edgeAngle));
}

const char *CheckBinderShape(const Options &o) {
  if (const char *skirt = CheckSkirt(o)) return skirt;
  if (!(o.binderSize >= 0.0)) return "binder size must not be negative";
  if (!(o.binderWarp >= 0.0 && o.binderWarp < kMaxCoord)) return "binder warp must lie in 0..9000";
  if (!(std::fabs(o.binderCone) <= 30.0)) return "binder cone must lie in -30..30 degrees";
  if (const char *bead = CheckBead(o)) return bead;
  return CheckEdgeDrop(o);
}

const char *CheckBinderDensity(const Options &o) {
  const char *large = "binder mesh too large for 8-column labels";
  double hx = 0.0, hy = 0.0;
  BinderSize(o, &hx, &hy);
  // Lines enough to fill the limit, before any is made.
  if (o.binderSize > 0.0 && !(std::max(hx + BinderPlusX(o), 2.0 * hy) / o.binderSize < kMaxCount)) return large;
  if (o.binderSize == 0.0) {
    int bx = 0, by = 0;
    BinderCells(o, &bx, &by);
    const int64_t sx = 2 * int64_t(SkirtCells(o, (hx + BinderPlusX(o)) / bx));
    const int64_t sy = 2 * int64_t(SkirtCells(o, 2.0 * hy / by));
    const int64_t ex = 2 * int64_t(EdgeLevels(o, (hx + BinderPlusX(o)) / bx));
    const int64_t ey = 2 * int64_t(EdgeLevels(o, 2.0 * hy / by));
    if ((bx + sx + ex + 1) * (by + sy + ey + 1) > kMaxCount) return large;
  }
  std::vector<GridLine> xs, ys;
  BinderLines(o, &xs, &ys);
  return int64_t(xs.size()) * int64_t(ys.size()) > kMaxCount ? large : nullptr;
}

Mesh BuildBinder(const Options &o) {
  std::vector<GridLine> xs, ys;
  BinderLines(o, &xs, &ys);
  const int cols = static_cast<int>(xs.size());
  Mesh mesh;
  for (std::size_t j = 0; j < ys.size(); ++j)
    for (std::size_t i = 0; i < xs.size(); ++i) {
      double z = 0.0;
      if (o.edgeDrop > 0.0) z -= EdgeFall(o, xs[i], ys[j]);
      if (o.binderWarp > 0.0) z += (i + j) % 2 == 0 ? o.binderWarp : -o.binderWarp;
      mesh.nodes.push_back({xs[i].pos, ys[j].pos, z});
    }
  // The plate's cells before those of its edge, as a mesher takes the
  // faces one after the other.
  for (int edge = 0; edge < 2; ++edge)
    for (std::size_t j = 0; j + 1 < ys.size(); ++j)
      for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const bool down = xs[i].down > 0.0 || xs[i + 1].down > 0.0 || ys[j].down > 0.0 || ys[j + 1].down > 0.0 ||
                          xs[i].fall > 0.0 || xs[i + 1].fall > 0.0 || ys[j].fall > 0.0 || ys[j + 1].fall > 0.0;
        if (down != (edge == 1)) continue;
        const int a = static_cast<int>(j) * cols + static_cast<int>(i);
        mesh.quads.push_back({a, a + 1, a + cols + 1, a + cols});
      }
  if (o.edgeShift != 0.0) ShiftEdgeRows(o, xs, ys, &mesh);
  if (o.edgeDrop > 0.0) FoldCoincident(&mesh);
  return mesh;
}

void ShapeBinder(const Options &o, Mesh *binder) {
  const double slope = std::tan(Radians(o.binderTilt));
  for (Vec3 &p : binder->nodes) p.z += CylinderRise(o.binderRx, p.x) + CylinderRise(o.binderRy, p.y) + slope * p.x;
  if (o.binderCone != 0.0) {
    const double rise = std::tan(Radians(o.binderCone));
    for (Vec3 &p : binder->nodes) p.z += rise * std::hypot(p.x, p.y);
  }
  if (o.beadHeight > 0.0)
    for (Vec3 &p : binder->nodes) p.z += BeadRise(o, p.x, p.y);
  if (o.binderSkirt > 0.0) RaiseSkirt(o, binder);
  if (o.binderTriangles) SplitIntoTriangles(binder);
}

}  // namespace meshgen
