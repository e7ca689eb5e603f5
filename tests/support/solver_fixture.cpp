/*
 * Turns a plain mesh description into a filled solver run, and makes and deforms the grids such
 * descriptions start from. BuildSolverRun sets the counts first, since the arrays are sized from
 * them, then fills mesh, materials, adjacency and element frames, and last the optional edges,
 * beads and curves. The fillers share the run record and number nodes, elements and materials from
 * 1, while the fixture's vectors start at 0. A failed allocation or adjacency step makes the build
 * return null, and the smart pointer then destroys the partial run.
 */
#include "solver_fixture.h"

#include <algorithm>
#include <cmath>

#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_run.h"

namespace {

// Straight distance between two nodes on the part, not on the blank; a and b count from 1.
double PartDistance(const SolverFixture &f, int a, int b) {
  double s = 0;
  for (int c = 0; c < 3; ++c) {
    const double d = f.part[b - 1][c] - f.part[a - 1][c];
    s += d * d;
  }
  return std::sqrt(s);
}

bool CreateModelArrays(solver_run *run) {
  const int np = run->commons.npoin, ne = run->commons.nelem;
  solver_finite_elements &fe = run->finite_elements;
  solver_geometry_data &g = run->geometry_data;
  solver_blankholding_force &h = run->blankholding_force;
  // The results are joined with | and not ||, so each array is tried and a single nonzero result
  // marks the failure.
  int bad = solver_array_create(fe.displacements_correction, {2, np}) |
            solver_array_create(fe.nodes_on_blank, {3, np}) |
            solver_array_create(fe.nodes_on_binder, {3, np}) |
            solver_array_create(fe.nodes_on_unfolded_binder, {2, np}) |
            solver_array_create(fe.nodal_coordinates, {3, np}) |
            solver_array_create(g.ntype, {ne}) | solver_array_create(g.ngeon, {ne}) |
            solver_array_create(g.element_label, {ne}) |
            solver_array_create(h.drawbead_flag, {ne}) |
            solver_array_create(run->boundary_conditions.bendline_flag, {ne}) |
            solver_array_create(fe.initial_rotation, {ne}) |
            solver_array_create(run->curvature.vnorm, {3, ne});
  if (bad) return false;
  // Each element starts at 1; FillBeads later overwrites the entries of elements that carry a
  // bead.
  solver_array_fill(h.drawbead_flag, 1);
  return solver_allocate_second_list(run) == 0;
}

void FillMesh(solver_run *run, const SolverFixture &f) {
  solver_finite_elements &fe = run->finite_elements;
  solver_geometry_data &g = run->geometry_data;
  for (int n = 1; n <= run->commons.npoin; ++n) {
    const auto &p = f.part[n - 1];
    // A given blank is indexed by the same n as the part, so it needs a point for each part node.
    const std::array<double, 3> b = f.blank.empty() ? std::array<double, 3>{p[0], p[1], 0} : f.blank[n - 1];
    for (int c = 1; c <= 3; ++c) {
      fe.nodal_coordinates(c, n) = p[c - 1];
      fe.nodes_on_blank(c, n) = b[c - 1];
      fe.nodes_on_binder(c, n) = b[c - 1];
    }
    fe.nodes_on_unfolded_binder(1, n) = p[0];
    fe.nodes_on_unfolded_binder(2, n) = p[1];
    // Labels are offset from the numbers, node 1 being 1001 and element 1 being 101, so a label
    // never equals its index.
    g.node_label(n) = 1000 + n;
  }
  g.x_minimum = g.y_minimum = g.z_minimum = 1e30;
  g.x_maximum = g.y_maximum = g.z_maximum = -1e30;
  for (const auto &p : f.part) {
    g.x_minimum = std::min(g.x_minimum, p[0]), g.x_maximum = std::max(g.x_maximum, p[0]);
    g.y_minimum = std::min(g.y_minimum, p[1]), g.y_maximum = std::max(g.y_maximum, p[1]);
    g.z_minimum = std::min(g.z_minimum, p[2]), g.z_maximum = std::max(g.z_maximum, p[2]);
  }
  for (int e = 1; e <= run->commons.nelem; ++e) {
    const SolverFixtureElement &el = f.elements[e - 1];
    g.ntype(e) = el.type;
    g.number_of_nodes(e) = ntype_to_nodes_number(el.type);
    g.element_label(e) = 100 + e;
    g.matno(e) = el.material;
    g.ngeon(e) = el.material;
    g.ipoint(e) = e;
    for (std::size_t k = 0; k < el.conn.size(); ++k) {
      g.lnods(static_cast<int>(k) + 1, e) = el.conn[k];
      // Adds up the elements that use each node: the middle node of a 2 by 2 grid of
      // quadrilaterals gains 4.
      g.nconn(el.conn[k]) += 1;
    }
  }
  // The guess comes from how much longer the diagonal of d and dz is than d. With d = 3 and dz =
  // 4, hh is (5 - 3) * 3.1415 = 6.283 and the guess about 0.08. A flat part has dz = 0, so hh is 0
  // and the guess becomes 1 instead of a division by zero.
  const double d = std::max(g.x_maximum - g.x_minimum, g.y_maximum - g.y_minimum);
  const double dz = g.z_maximum - g.z_minimum;
  const double hh = (std::sqrt(d * d + dz * dz) - d) * 3.1415;
  run->blankholding_force.inverted_initial_guess_for_disp = hh == 0 ? 1.0 : 0.5 / hh;
}

void FillMaterials(solver_run *run, const SolverFixture &f) {
  SolverArray<double> &mp = run->geometry_data.material_properties;
  for (std::size_t i = 0; i < f.materials.size(); ++i) {
    const SolverFixtureMaterial &m = f.materials[i];
    // Row 1 takes the first material, which is the one an element's default material number of 1
    // names.
    const int row = static_cast<int>(i) + 1;
    mp(row, 4) = m.yield;
    mp(row, 5) = m.n;
    mp(row, 6) = m.r;
    mp(row, 7) = m.K;
    mp(row, 12) = m.thickness;
  }
}

// Each element's own frame angle and normal, as the checks give a flat part.
void FillFrames(solver_run *run) {
  solver_finite_elements &fe = run->finite_elements;
  for (int e = 1; e <= run->commons.nelem; ++e) {
    solver_element rec;
    // The element record is drawn from the run, so FillMesh must have stored nodes and
    // connectivity before this.
    update_element(run, &rec, e);
    double disp[18], xl[27], axes[3][3], angle = 0;
    elcood_s(run, disp, xl, 3, rec.node_count, 0.0, axes, &angle, rec);
    fe.initial_rotation(e) = solver_initial_rotation{1, 0, angle, angle};
    // The third row of the frame is the element's normal.
    for (int c = 1; c <= 3; ++c) run->curvature.vnorm(c, e) = axes[2][c - 1];
  }
  fe.preprocessing = 0;
}

bool FillEdges(solver_run *run, const SolverFixture &f) {
  if (f.edges.empty()) return true;
  solver_blankholding_force &h = run->blankholding_force;
  const int n = static_cast<int>(f.edges.size());
  h.number_of_trac = 1;
  h.max_nods_in_trac = n;
  // All edges go into one trac, so each array's last extent is 1 and n is its length.
  if (solver_array_create(h.loaded_elements, {n, 1}) | solver_array_create(h.loaded_nodes, {3, n, 1}) |
      solver_array_create(h.original_edge_length, {n, 1}) |
      solver_array_create(h.bh_force, {3, 2, n, 1}))
    return false;
  for (int j = 1; j <= n; ++j) {
    const SolverFixtureEdge &e = f.edges[j - 1];
    h.loaded_elements(j, 1) = e.element;
    for (int a = 1; a <= 3; ++a) {
      h.loaded_nodes(a, j, 1) = e.nodes[a - 1];
      // The same traction goes to all three places, also to the unused third one of a linear edge.
      // Only index 2 of the second extent is written.
      h.bh_force(a, 2, j, 1) = e.traction;
    }
    // A linear edge has 0 as its third node and so ends at the second: nodes {4, 5, 0} are
    // measured from 4 to 5, while {4, 5, 6} are measured from 4 to 6.
    const int last = e.nodes[2] != 0 ? e.nodes[2] : e.nodes[1];
    h.original_edge_length(j, 1) = e.length != 0 ? e.length : PartDistance(f, e.nodes[0], last);
  }
  run->boundary_conditions.bhf_table(1, 1) = n;
  run->boundary_conditions.bhf_table(2, 1) = 1;
  return true;
}

bool FillBeads(solver_run *run, const SolverFixture &f) {
  if (f.beads.empty()) return true;
  solver_boundary_conditions &b = run->boundary_conditions;
  const int n = static_cast<int>(f.beads.size());
  if (solver_array_create(b.drawbead, {n})) return false;
  b.active_drawbead_elements = n;
  for (int k = 1; k <= n; ++k) {
    const SolverFixtureBead &s = f.beads[k - 1];
    solver_drawbead &d = b.drawbead(k);
    d.element = s.element;
    d.flag_word = 1;
    solver_element rec;
    update_element(run, &rec, s.element);
    const int nn = rec.node_count;
    double shape[9], deriv[18];
    for (int q = 0; q < 2; ++q) {
      d.start[q] = s.start[q];
      d.end[q] = s.end[q];
    }
    // The second natural coordinate is passed before the first. The shape values then weight the
    // element's part nodes, which gives the bead's start as a point on the part; the end is found
    // the same way below.
    eform(deriv, s.start[1], s.start[0], nn, shape);
    for (int c = 0; c < 3; ++c) {
      d.start_part[c] = 0;
      for (int i = 0; i < nn; ++i) d.start_part[c] += shape[i] * rec.part[i][c];
    }
    eform(deriv, s.end[1], s.end[0], nn, shape);
    for (int c = 0; c < 3; ++c) {
      d.end_part[c] = 0;
      for (int i = 0; i < nn; ++i) d.end_part[c] += shape[i] * rec.part[i][c];
    }
    d.force_per_length = s.force_per_length;
    // Minus the bead number replaces the 1 set by CreateModelArrays, so the second bead's element
    // holds -2. When two beads share an element, only the later number remains.
    run->blankholding_force.drawbead_flag(s.element) = -k;
  }
  return true;
}

bool FillCurves(solver_run *run, const SolverFixture &f) {
  solver_stress_strain_curve &s = run->stress_strain_curve;
  // BuildSolverRun sets nmats to the material count plus one, so this gives the count back.
  const int mats = run->commons.nmats - 1;
  // The point counts are created even without curves; the strain and stress tables only when a
  // curve is given.
  if (solver_array_create_bounds(s.number_interpolation_points, {{0, mats}})) return false;
  if (f.curves.empty()) return true;
  std::size_t rows = 0;
  for (const SolverFixtureCurve &c : f.curves) rows = std::max(rows, c.points.size());
  // Both tables have as many rows as the longest curve. With curves of 3 and 5 points there are 5
  // rows, and the shorter curve's count of 3 tells where its data ends.
  const int r = static_cast<int>(rows);
  if (solver_array_create(s.eps, {r, mats}) | solver_array_create(s.sigma, {r, mats})) return false;
  for (const SolverFixtureCurve &c : f.curves) {
    s.number_interpolation_points(c.material) = static_cast<int>(c.points.size());
    for (std::size_t j = 0; j < c.points.size(); ++j) {
      s.eps(static_cast<int>(j) + 1, c.material) = c.points[j].first;
      s.sigma(static_cast<int>(j) + 1, c.material) = c.points[j].second;
    }
  }
  return true;
}

}  // namespace

void SolverRunDeleter::operator()(solver_run *run) const { destroy_solver_run(run); }

SolverRunPtr BuildSolverRun(const SolverFixture &f) {
  SolverRunPtr run(create_solver_run());
  if (!run) return run;
  solver_commons &c = run->commons;
  c.npoin = static_cast<int>(f.part.size());
  c.nelem = static_cast<int>(f.elements.size());
  c.nmats = static_cast<int>(f.materials.size()) + 1;
  c.ngeos = c.nmats - 1;
  c.ntrac = f.edges.empty() ? 0 : 1;
  c.nevab = 18;
  c.ntotv = 2 * c.npoin;
  c.istep = f.step;
  c.nstep = 3;
  // Widening the float gives about 0.1000000015, not the double 0.1, so an exact comparison needs
  // the same cast.
  run->curvature.mat_point.friction_coefficient = static_cast<double>(0.1f);
  if (solver_allocate_first_list(run.get()) || !CreateModelArrays(run.get())) return nullptr;
  FillMesh(run.get(), f);
  FillMaterials(run.get(), f);
  int status = 0;
  // Works on the connectivity, so it has to follow FillMesh.
  adjacency(run.get(), c.nelem, c.npoin, 9, &status);
  if (status) return nullptr;
  FillFrames(run.get());
  if (!FillEdges(run.get(), f) || !FillBeads(run.get(), f) || !FillCurves(run.get(), f)) return nullptr;
  return run;
}

SolverFixture SolverGridMesh(int type, int nx, int ny, double h, double bend) {
  SolverFixture f;
  const bool quadratic = type == 4 || type == 5;
  // Quadratic types need points halfway along the cell sides, so the point grid is twice as fine:
  // 2 by 1 cells give 5 by 3 points, h / 2 apart.
  const int q = quadratic ? 2 : 1;
  const int ni = q * nx, nj = q * ny;
  for (int j = 0; j <= nj; ++j)
    for (int i = 0; i <= ni; ++i) {
      const double x = i * h / q, y = j * h / q;
      f.part.push_back({x, y, bend * x * x});
    }
  // Numbers points from 1, row by row: with three points in a row, id(0, 1) is 1 * 3 + 0 + 1 = 4.
  auto id = [&](int i, int j) { return j * (ni + 1) + i + 1; };
  for (int cy = 0; cy < ny; ++cy)
    for (int cx = 0; cx < nx; ++cx) {
      const int i = q * cx, j = q * cy;
      // Nodes run counter-clockwise from the lower left corner, with mid-side nodes between their
      // corners; the ninth node of type 4 is the cell's centre. Triangles split the cell along the
      // diagonal from lower left to upper right, and for type 5 the centre is the mid-side node of
      // that shared diagonal.
      switch (type) {
        case 1: f.elements.push_back({1, {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}}); break;
        case 2:
          f.elements.push_back({2, {id(i, j), id(i + 1, j), id(i + 1, j + 1)}});
          f.elements.push_back({2, {id(i, j), id(i + 1, j + 1), id(i, j + 1)}});
          break;
        case 4:
          f.elements.push_back({4, {id(i, j), id(i + 1, j), id(i + 2, j), id(i + 2, j + 1), id(i + 2, j + 2),
                                    id(i + 1, j + 2), id(i, j + 2), id(i, j + 1), id(i + 1, j + 1)}});
          break;
        default:
          f.elements.push_back({5, {id(i, j), id(i + 1, j), id(i + 2, j), id(i + 2, j + 1), id(i + 2, j + 2),
                                    id(i + 1, j + 1)}});
          f.elements.push_back({5, {id(i, j), id(i + 1, j + 1), id(i + 2, j + 2), id(i + 1, j + 2),
                                    id(i, j + 2), id(i, j + 1)}});
      }
    }
  return f;
}

// A node is on the boundary when its x or y lies within 1e-12 of the mesh's smallest or largest
// value. This suits a rectangular outline; on another shape only the nodes touching the bounding
// box are marked.
std::vector<bool> GridBoundary(const SolverFixture &f) {
  double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
  for (const auto &p : f.part)
    for (int c = 0; c < 2; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
  std::vector<bool> out;
  for (const auto &p : f.part) {
    bool b = false;
    for (int c = 0; c < 2; ++c) b = b || std::fabs(p[c] - lo[c]) < 1e-12 || std::fabs(p[c] - hi[c]) < 1e-12;
    out.push_back(b);
  }
  return out;
}

void DistortInterior(SolverFixture *f, double amount) {
  const std::vector<bool> boundary = GridBoundary(*f);
  // Smallest node spacing along x.
  double spacing = 1e30;
  // Looks at consecutive nodes only, which works because the grid is numbered along x. The jump
  // back at the end of a row is a whole row long, so it cannot lower the minimum.
  for (std::size_t a = 1; a < f->part.size(); ++a) {
    const double d = std::fabs(f->part[a][0] - f->part[a - 1][0]);
    if (d > 1e-12) spacing = std::min(spacing, d);
  }
  for (std::size_t n = 0; n < f->part.size(); ++n) {
    if (boundary[n]) continue;
    const double k = static_cast<double>(n);
    // Sine and cosine of the node index make the shift repeatable and keep it within amount *
    // spacing in each direction. The centre of a 3 by 3 point grid has index 4 and moves by 0.729
    // of that in x and by -0.992 in y.
    f->part[n][0] += amount * spacing * std::sin(1.7 * k + 0.3);
    f->part[n][1] += amount * spacing * std::cos(2.3 * k + 0.1);
  }
}

void StretchBlank(SolverFixture *f, double f11, double f12, double f21, double f22) {
  f->blank.clear();
  for (const auto &p : f->part) f->blank.push_back({f11 * p[0] + f12 * p[1], f21 * p[0] + f22 * p[1], 0});
}
