#ifndef QEN_SOLVER_MAPPING_H
#define QEN_SOLVER_MAPPING_H
// Point location in a mesh in plan view and interpolation of a second set of
// nodal positions there; the curved binder's two meshes.

#include <vector>

#include "solver_run.h"

enum { SOLVER_MAPPING_DISTORTED = 100 };

// Natural coordinates (r, s) of the point's x, y in one element. coords is
// 9 x 3, column-major (x column, y column, z column), corners at 1..nlin or,
// for a quadratic element (nn > nlin), at 1, 3, 5, 7. found is 1 when the
// element holds the point; status 100 on a degenerate element.
void get_natural_coordinates(const double point[3], int nn, const double *coords, int nlin, double *r,
                             double *s, int *found, int *status);

// A mesh for point_mapping: positions are (3, n) per node, connectivity
// (9, ne) with entries taken by absolute value.
struct solver_mesh_view {
  int n, ne;
  const SolverArray<double> *target;  // interpolated
  const SolverArray<double> *search;  // located in
  const SolverArray<int> *types;
  const SolverArray<int> *connectivity;
  const SolverArray<int> *labels;
};

// The first element holding the point in the search positions; result is
// the target positions interpolated there, (0, 0, 0) when none holds it.
// Elements without plan area are passed over; where no element holds the
// point, status 100 with its two lines names the first of them.
void point_mapping(solver_run *run, const double point[3], const solver_mesh_view &mesh, double result[3],
                   int *found, int *status);

// A bucket grid over a mesh for many point_mapping calls: the same result
// as the search in element order, testing only elements near the point.
struct solver_mesh_index {
  solver_mesh_view mesh;
  int first_degenerate;   // first element without plan area, ne + 1 for none
  double x0, y0, cell;
  int nx, ny;
  std::vector<int> start, list;    // elements per bucket, ascending
  std::vector<double> box;         // xmin, ymin, xmax, ymax per element, widened
};
void solver_mesh_index_build(solver_mesh_index *index, const solver_mesh_view &mesh);
void point_mapping_indexed(solver_run *run, const double point[3], const solver_mesh_index &index,
                           double result[3], int *found, int *status);

// A bucket grid over node positions (x, y of columns 1..np) for repeated
// nearest-node queries: the node a scan in node order would give, the
// lowest number among equally near ones.
struct solver_node_grid {
  const SolverArray<double> *xy;
  int np;
  bool scan;  // a coordinate is not finite: queries scan in node order
  double x0, y0, cell;
  int nx, ny;
  std::vector<int> start, list;  // nodes per bucket, ascending
};
void solver_node_grid_build(solver_node_grid *grid, const SolverArray<double> &xy, int np);
// The nearest node in plan view; 0 without nodes.
int solver_nearest_node(const solver_node_grid &grid, const double point[3]);

// The binder mesh of the run, searched in search and interpolated in target.
solver_mesh_view solver_binder_view(const solver_run *run, const SolverArray<double> &target,
                                    const SolverArray<double> &search);

// The remeshed blank onto the part.
void mapping_to_part(solver_run *run, int *status);

#endif
