// thickmod's thickness and outline hooks are not built yet: they do nothing.
#include "solver_ops.h"

void convert_from_dyna_unit(int, double *factor) { *factor = 1.0; }

void average_thickness_atnode(solver_run *, int *, int *, double *, double) {}

void create_blank_outline(solver_run *, int *, const char *, double) {}
