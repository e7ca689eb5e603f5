#ifndef QEN_SOLVER_CURVATURE_H
#define QEN_SOLVER_CURVATURE_H
// Element adjacency of the part, the element and material point in hand,
// the loaded edges of an element and the automatic bend path.

#include "solver_run.h"

// Perimeter node count of a type code, 0 for a code without elements.
int solver_perimeter(int type);

// nod_xcon and iside; nnode connectivity entries are searched in a
// neighbour. Status 2 when the tables exist, 1 when they cannot be made.
void adjacency(solver_run *run, int nelem, int npoin, int nnode, int *status);
void update_element(solver_run *run, solver_element *record, int ielem);
void update_point_coordinates(solver_mat_point *point, const solver_element &record,
                              const double *shape);
void update_point_props_for_output(solver_run *run, solver_mat_point *point,
                                   const double coefficients[3], int m);
// The first two blank-holder force edges of element ielem.
void is_loaded(solver_run *run, solver_bhf_loaded records[2], int ielem, int nnode);

// Bending friction of the point in hand; writes the pre-bend strain.
double bending_friction(solver_run *run, int *status, const solver_element &record,
                        solver_mat_point *point, double prestrain[3]);
// Crossings of the line a x + b y + c = 0 with the element of record.
void find_intersections(solver_run *run, double a, double b, double c,
                        const solver_element &record, double points[2][3], double *span_length,
                        double chord[3], int sides[2], double *curvature);
// Exit segment of the path (0: it stops); k becomes the crossing taken.
int next_point(solver_run *run, const solver_element &record, const double chord[3],
               const int sides[2], const double direction[2], int *k);
double pre_bend_strain(solver_run *run, int *status, double covered, double total,
                       double curvature_change, const solver_mat_point &point,
                       const double direction[2]);

#endif
