// Adjacency of the part mesh, the element and material point in hand, and
// the loaded edges of an element.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver_curvature.h"
#include "solver_hardening.h"
#include "solver_stiffness.h"

namespace {

// Gathers what the element routines need from the global mesh arrays into small records. adjacency
// runs once over the mesh and leaves in iside the element across each side; update_element copies
// those neighbours with node positions and spans into an element record, and
// update_point_coordinates interpolates a material point from that record. is_loaded answers
// separately which loaded edges an element has, through an index built on first use. Element and
// node numbers are 1-based throughout, and 0 means none.
constexpr double kTwoPi = static_cast<double>(6.283185f);
constexpr double kSpanFactor = static_cast<double>(0.57735f);

void AdjacencyFailure(solver_run *run, int status) {
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {"error in allocation of memory in routine adjacency"});
  chan_write_free(run, SOLVER_SUMMARY, {"error =", status});
  chan_write_free(run, SOLVER_SUMMARY, {});
}

// The sign of a connectivity entry is not part of the node number, so it is dropped here.
int Node(const solver_run *run, int k, int e) {
  return std::abs(run->geometry_data.lnods(k, e));
}

bool ValidNode(const solver_run *run, int n) { return n >= 1 && n <= run->commons.npoin; }

// Sets two vectors that measure the element's extent, which find_intersections projects on its
// chord. For type 2 the factor evens out the two: an equilateral triangle of side 1 has a median
// of 0.866, giving 0.5 for span1 and 0.5 for span2. Unknown types get zero spans.
void Spans(solver_element *r) {
  const int T = r->element_type;
  for (int c = 0; c < 3; ++c) {
    auto x = [&](int k) { return r->part[k - 1][c]; };
    switch (T) {
      case 1:
        r->span1[c] = (x(3) + x(4) - x(1) - x(2)) / 2;
        r->span2[c] = (x(4) + x(1) - x(2) - x(3)) / 2;
        break;
      case 2:
        r->span1[c] = ((x(3) + x(1)) / 2 - x(2)) * kSpanFactor;
        r->span2[c] = (x(3) - x(1)) / 2;
        break;
      case 4:
        r->span1[c] = x(6) - x(2);
        r->span2[c] = x(8) - x(4);
        break;
      case 5:
        r->span1[c] = (x(6) - x(3)) * kSpanFactor;
        r->span2[c] = x(4) - x(2);
        break;
      default: r->span1[c] = r->span2[c] = 0;
    }
  }
}

}  // namespace

int solver_perimeter(int type) { return type >= 1 && type <= 5 ? number_of_sides(type) : 0; }

// Builds nod_xcon, with the number of elements at a node in column 1 and the elements after it,
// and from that iside. Both arrays must be released before a second call, or it fails with status
// 2. The counting relies on new arrays starting at zero.
void adjacency(solver_run *run, int nelem, int npoin, int nnode, int *status) {
  solver_curvature &cv = run->curvature;
  if (cv.nod_xcon.exists() || cv.iside.exists()) {
    *status = 2;
    AdjacencyFailure(run, *status);
    return;
  }
  // Columns for the largest count, also when nconn undercounts a node.
  std::vector<int> count(static_cast<std::size_t>(npoin) + 1, 0);
  for (int e = 1; e <= nelem; ++e)
    for (int k = 1; k <= solver_perimeter(run->geometry_data.ntype(e)); ++k) {
      const int n = Node(run, k, e);
      if (ValidNode(run, n)) ++count[n];
    }
  int C = 0;
  for (int n = 1; n <= npoin; ++n)
    C = std::max({C, count[n], run->geometry_data.nconn.exists() ? run->geometry_data.nconn(n) : 0});
  *status = solver_create(run, 1, cv.nod_xcon, {npoin, C + 1});
  if (!*status) *status = solver_create(run, 1, cv.iside, {nelem, 8});
  if (*status) {
    // Both go, even if only the second failed; a leftover array would make the next call fail the
    // check at the top.
    solver_array_release(cv.nod_xcon);
    solver_array_release(cv.iside);
    AdjacencyFailure(run, *status);
    return;
  }
  for (int e = 1; e <= nelem; ++e)
    for (int k = 1; k <= solver_perimeter(run->geometry_data.ntype(e)); ++k) {
      const int n = Node(run, k, e);
      if (!ValidNode(run, n)) continue;
      // The count is raised first and then gives the column: the third element at a node goes to
      // column 4.
      const int c = ++cv.nod_xcon(n, 1);
      cv.nod_xcon(n, c + 1) = e;
    }
  for (int e = 1; e <= nelem; ++e) {
    const int P = solver_perimeter(run->geometry_data.ntype(e));
    for (int k = 1; k <= P; ++k) {
      const int a = Node(run, k, e);
      const int b = Node(run, k == P ? 1 : k + 1, e);
      // b selects a row of nod_xcon below, so a node out of range has to be skipped.
      if (!ValidNode(run, b)) continue;
      // The elements at b are the candidates; one that also contains a shares the side from a to
      // b. Sides without such an element keep 0. If several share it, the last one found stays.
      for (int l = 1; l <= cv.nod_xcon(b, 1); ++l) {
        const int f = cv.nod_xcon(b, l + 1);
        if (f == e) continue;
        for (int q = 1; q <= nnode; ++q)
          if (Node(run, q, f) == a) cv.iside(e, k) = f;
      }
    }
  }
}

// Neighbours are all 0 until adjacency has run, which ends a bend path at its first element. Node
// slots beyond node_count keep what the record held before, so a reused record may carry
// coordinates of another element there.
void update_element(solver_run *run, solver_element *r, int ielem) {
  const solver_geometry_data &g = run->geometry_data;
  const solver_finite_elements &fe = run->finite_elements;
  const int T = g.ntype(ielem);
  r->element_type = T;
  r->element_number = ielem;
  r->element_label = g.element_label(ielem);
  r->node_count = T >= 1 && T <= 5 ? ntype_to_nodes_number(T) : 0;
  r->perimeter_node_count = solver_perimeter(T);
  for (int k = 1; k <= 9; ++k) r->nodes[k - 1] = Node(run, k, ielem);
  for (int k = 1; k <= 8; ++k)
    r->neighbours[k - 1] = run->curvature.iside.exists() ? run->curvature.iside(ielem, k) : 0;
  double ymin = 0, ymax = 0;
  for (int k = 1; k <= r->node_count; ++k) {
    const int n = r->nodes[k - 1];
    for (int c = 1; c <= 3; ++c) {
      r->part[k - 1][c - 1] = fe.nodal_coordinates(c, n);
      r->blank[k - 1][c - 1] = fe.nodes_on_blank(c, n);
      r->binder[k - 1][c - 1] = fe.nodes_on_binder(c, n);
    }
    for (int c = 1; c <= 2; ++c) {
      r->unfolded[k - 1][c - 1] = fe.nodes_on_unfolded_binder(c, n);
      r->blank_shift[k - 1][c - 1] = fe.nodes_on_blank(c, n) - fe.nodes_on_unfolded_binder(c, n);
      r->binder_shift[k - 1][c - 1] = fe.nodes_on_binder(c, n) - fe.nodal_coordinates(c, n);
    }
    const double y = r->blank[k - 1][1];
    if (k == 1 || y < ymin) ymin = y;
    if (k == 1 || y > ymax) ymax = y;
  }
  const double R = run->commons.tube_radius;
  // An element lying across the seam of the unrolled tube has nodes at both ends of the y range.
  // Those at y <= 0 move up by one circumference: with R = 10, nodes at -31 and 31 span more than
  // 15, and -31 becomes about 31.83. blank_shift was formed earlier and is not changed.
  if (run->commons.hydroforming_test_flag == 2 && ymax - ymin > 1.5 * R) {
    for (int k = 0; k < r->node_count; ++k)
      if (r->blank[k][1] <= 0) r->blank[k][1] += kTwoPi * R;
  }
  Spans(r);
}

// shape needs one value per node of r, taken at the wanted point. The two plan vectors run from
// the blank to the unfolded binder and from the binder to the part; bending_friction reverses
// both.
void update_point_coordinates(solver_mat_point *p, const solver_element &r, const double *shape) {
  p->element_number = r.element_number;
  double part[3] = {0, 0, 0}, binder[3] = {0, 0, 0}, shift[2] = {0, 0};
  for (int k = 0; k < r.node_count; ++k) {
    for (int c = 0; c < 3; ++c) {
      part[c] += shape[k] * r.part[k][c];
      binder[c] += shape[k] * r.binder[k][c];
    }
    for (int c = 0; c < 2; ++c) shift[c] += shape[k] * r.blank_shift[k][c];
  }
  for (int c = 0; c < 3; ++c) {
    p->part_position[c] = part[c];
    p->binder_position[c] = binder[c];
  }
  for (int c = 0; c < 2; ++c) {
    p->unfolded_displacement[c] = -shift[c];
    p->binder_offset[c] = part[c] - binder[c];
  }
}

// The coefficients come from the caller and have to belong to material m, since the anisotropy
// value is read here separately.
void update_point_props_for_output(solver_run *run, solver_mat_point *p,
                                   const double coefficients[3], int m) {
  const SolverArray<double> &mp = run->geometry_data.material_properties;
  p->strength = initial_ss_slope(run, mp(m, 7));
  p->normal_anisotropy = mp(m, 6);
  p->stability_limit = stability_limit(run, mp(m, 5));
  for (int c = 0; c < 3; ++c) p->anisotropy_coefficients[c] = coefficients[c];
  rmatrx(p->anisotropy_matrix, coefficients);
}

namespace {

// The first two edges of every element, in the scan order of is_loaded:
// edge index first, then table.
bool IndexLoadedEdges(solver_run *run) {
  solver_blankholding_force &h = run->blankholding_force;
  const int ne = run->commons.nelem;
  // On failure is_loaded returns with both records empty, just as for an unloaded element.
  if (solver_array_create(h.loaded_edge_index, {2, ne > 0 ? ne : 0})) return false;
  for (int j = 1; j <= h.max_nods_in_trac; ++j)
    for (int i = 1; i <= h.number_of_trac; ++i) {
      const int e = h.loaded_elements(j, i);
      if (e < 1 || e > ne) continue;
      // Packs table position (j, i) into one number that starts at 1, so 0 can mean empty. With
      // number_of_trac = 4, j = 3 and i = 2 give 10, and is_loaded gets back 9 / 4 + 1 = 3 and 9 %
      // 4 + 1 = 2. A third edge of the same element is not stored.
      const int slot = h.loaded_edge_index(1, e) == 0 ? 1 : 2;
      if (h.loaded_edge_index(slot, e) == 0) h.loaded_edge_index(slot, e) = (j - 1) * h.number_of_trac + i;
    }
  return true;
}

void FillLoaded(solver_run *run, solver_bhf_loaded &r, int ielem, int nnode, int j, int i) {
  const solver_blankholding_force &h = run->blankholding_force;
  r.loaded_element = ielem;
  for (int a = 1; a <= 3; ++a) {
    const int node = h.loaded_nodes(a, j, i);
    r.edge_nodes[a - 1] = node;
    // A node outside the element gets position 0, which the edge terms skip.
    r.node_positions[a - 1] = 0;
    for (int p = 1; node > 0 && p <= nnode; ++p)
      if (Node(run, p, ielem) == node) {
        r.node_positions[a - 1] = p;
        break;
      }
  }
  // Forces are laid out by direction, three nodes each, so the second direction starts at index 3.
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 2; ++b) r.edge_forces[(b - 1) * 3 + a - 1] = h.bh_force(a, b, j, i);
  r.edge_length = h.original_edge_length(j, i);
}

}  // namespace

// A loaded_element of 0 marks an unused record, and its other fields are then left untouched. The
// index is kept after the first call, so changes to loaded_elements go unnoticed until it is
// released.
void is_loaded(solver_run *run, solver_bhf_loaded records[2], int ielem, int nnode) {
  records[0].loaded_element = 0;
  records[1].loaded_element = 0;
  solver_blankholding_force &h = run->blankholding_force;
  if (!h.loaded_elements.exists() || h.number_of_trac < 1) return;
  if (!h.loaded_edge_index.exists() && !IndexLoadedEdges(run)) return;
  if (ielem < 1 || ielem > h.loaded_edge_index.size(2)) return;
  for (int slot = 1; slot <= 2; ++slot) {
    const int k = h.loaded_edge_index(slot, ielem);
    // Slot 1 is filled before slot 2, so an empty slot ends the search.
    if (k == 0) return;
    FillLoaded(run, records[slot - 1], ielem, nnode, (k - 1) / h.number_of_trac + 1,
               (k - 1) % h.number_of_trac + 1);
  }
}
