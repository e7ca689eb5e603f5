#ifndef QEN_SOLVER_OUTPUT_H
#define QEN_SOLVER_OUTPUT_H
// Results of a solver step: strain measures, the KMO file and summary lines,
// edge stresses and the punch force, and the element checks that prepare the
// free edges and initial rotations.

#include "solver_run.h"

enum {
  SOLVER_EXISTS = 2,            // an array to create already exists
  SOLVER_CHECK_MEMORY = 21,
  SOLVER_TYPE_ZERO = 22,
  SOLVER_NO_PROPAGATION = 23,
  SOLVER_TIP_ANGLE = 100,
  SOLVER_BOUNDARY_FLAGS = 211,
  SOLVER_FREE_EDGES = 212,
  SOLVER_BOUNDARY_LIST = 213
};

// KMO lines per element of a type (0 for codes without elements).
int ntype_to_full_output_number(int type);
int ntype_to_reduced_output_number(int type);

// --- strain measures ---
// Output strain (xx, yy, engineering xy) and rigid rotation of the point in
// hand from nodal displacements disp (2 x 9) and cartd.
void lingnl(solver_run *run, const double *disp, int ndim, int nstr, double *rotation,
            double strain[3], int nnode);
// Major and minor engineering strain in percent and the angle of the major.
void majmin(int n, double principal[3], const double strain[3]);
// Angle of the first side of the element in hand on the blank.
void edgang(solver_run *run, double *angle);
void pfiles(solver_run *run, int n, const double strain[3], int ielem, int igaus);
// Scales stran onto the hardening curve of the material point in hand.
void projct(solver_run *run, int *status, int istep, int n, double strain[3], int ielem, int igaus);

// Curve residual of the projection and its root finder.
struct solver_projection {
  solver_run *run;
  double K, s;                 // strength and stability limit
  double trial, previous_strain, previous_stress, slope;
};
double deltan(const solver_projection &p, double x);
double falsi(const solver_projection &p, double x1, double x2);

// --- KMO file and summary ---
void elmout(solver_run *run, int ielem, int label, int channel, int m, int ndim, double *thickness,
            const double strain[3], double t0, double *energy_density, double edge_angle, int igaus,
            int type, int npoints, double strain_sum[3]);
void pstout(solver_run *run, double area, double blank_size, double energy);
// Rows 20 to 23 and the summary lines; the force is left in kN at the last step.
void output_energy(solver_run *run, double area, double blank_size, double energy, int step,
                   double *punch_force);

// --- edge stresses and punch force ---
// Element ielem made the element in hand (itype and nood set).
solver_element &solver_output_element(solver_run *run, int ielem);
// Material of point igaus of element ielem, its curve selected, the output
// material point, and the forming strain -(slot 1 + slot 2 of vegaus).
void solver_forming_point(solver_run *run, int ielem, int igaus, int *m, double coef[3],
                          solver_mat_point *point, double e[3]);
// Secant stress of the point at the equivalent strain of e.
void solver_secant_stress(solver_run *run, const solver_mat_point &point, const double coef[3],
                          const double e[3], double s[3]);
void output_of_edge_stresses(solver_run *run, int *status);
void calculate_edges_areas(solver_run *run);
void stress_on_even_surface(solver_run *run, int edge, int end, double *sx, double *sy, double *sn,
                            double *st);
double cosine_with_neighbor_edge(solver_run *run, int edge, int end);
// 1 after its lines when a normal is zero.
void nodal_r_s_t_coordinate_system(solver_run *run, int *status);
void output_of_punch_force(solver_run *run, int *status, double *punch_force);
// Shell Jacobian at zeta; inverse and cartd (3 x 9) only for det > 0.
void jacob2(solver_run *run, double *det, const double *coords, int ielem, int nnode, double zeta,
            double thickness, double J[3][3], double Jinv[3][3], int *status, double *cartd);
// B (6 x 45, column-major) of the five-dof shell at zeta.
void bmatrix(solver_run *run, double *B, const int *nodes, const double *cartd, double thickness,
             int nnode, double zeta, const double Jinv[3][3]);
void transfm(solver_run *run, int nnode, const double *coords, double T[6][6]);
void strain_xy_to_strain_rs(solver_run *run, int nnode, const double *blank, double strain[3]);
void cross_product(solver_run *run, const double a[3], const double b[3], double c[3]);

// --- element checks, free edges ---
void find_boundary_nodes(solver_run *run, int *status, int nelem);
void normals_to_blank_edge(solver_run *run);
void normals_to_edge(solver_run *run, solver_free_edge *edge);
double angle_from_neighbor(solver_run *run, const solver_element &record, int side);
double merge_angles(double mean, double angle, int count);
double angle_between_vectors(const double a[3], const double b[3], const double n[3]);

#endif
