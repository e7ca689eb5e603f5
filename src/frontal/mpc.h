#ifndef QEN_FRONTAL_MPC_H
#define QEN_FRONTAL_MPC_H
// Constraint step of the frontal solver: limits and dense products.

enum {
  MPC_MAX_SLAVES = 20,     // slave variables of one element
  MPC_MAX_RETAINED = 60,   // retained variables of one element
  MPC_MAX_EXTERNAL = 20,   // external master nodes of one element
  MPC_MAX_EXTERNAL_VARS = 60,
  MPC_LIMIT = 838          // a limit or consistency error of the constraint step
};

// C = A B for an l x m matrix A and an m x n matrix B, column-major storage
// whose leading dimensions are fixed per routine (rows of A, B, C):
// mmdsdl 20, 20, 60; mmdsd and mmsdd 60, 20, 60.
void mmdsdl(const double *a, const double *b, double *c, int l, int m, int n);
void mmdsd(const double *a, const double *b, double *c, int l, int m, int n);
void mmsdd(const double *a, const double *b, double *c, int l, int m, int n);

#endif
