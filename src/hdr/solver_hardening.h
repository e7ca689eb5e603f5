#ifndef QEN_SOLVER_HARDENING_H
#define QEN_SOLVER_HARDENING_H
// Hardening law of the solver: the power law with two knees or the user
// curve of material udssc_material_number, the anisotropic equivalent
// strain, and the readers of the user curves and the welded blank.

#include "solver_run.h"

enum {
  SOLVER_CURVE_FALLS = 40,
  SOLVER_CURVE_POINTS = 200
};

double equ_stress(solver_run *run, double K, double ebar, double n);
double stress_derivative(solver_run *run, double K, double ebar, double n);
double stress_strain_ratio(solver_run *run, double K, double ebar, double n);
// Status 40 with its line when the user curve does not rise.
double inverted_ss_curve(solver_run *run, int *status, double K, double sbar, double n);
double energy_density(solver_run *run, double sbar, double ebar, double n);
double initial_ss_slope(solver_run *run, double K);
double stability_limit(solver_run *run, double n);
double limit_strain(solver_run *run, int a, int b);
double equstn(const double coef[3], const double strain[3], int n);
double equ_bending_strain(double a, double n, double r, double x, double b);
int location_equ_strain(solver_run *run, double e);
int location_equ_stress(solver_run *run, double s);
double deriv_linear(solver_run *run, int i);
// Material of integration point igaus of element ielem in a welded blank.
int twb_update(solver_run *run, int ielem, int igaus, int flag);
// Selects the curve of material m for the next evaluations.
void solver_select_curve(solver_run *run, int m);

#endif
