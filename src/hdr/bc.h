#ifndef QEN_BC_H
#define QEN_BC_H
// Boundary-condition records that a model owns.

struct Model;

// Prescribed-strain condition (true strains unless stated).
struct VellBC {
  VellBC *saved;
  int active;
  int ref_node;
  int target_node;
  double delta_xx, delta_yy, delta_xy;
  double req_major;  // engineering percent
  double req_minor;
  double req_angle;  // degrees
  double local_xx, local_yy, local_xy;
};
VellBC *CreateVellBC(void);
int DestroyVellBC(VellBC *vb);

struct BCPoint;
struct BCLine;

struct BCLineState {
  BCLine *first;
  BCLine *last;
  BCLine *current;
  unsigned char display;
  int count;
};
BCLineState *CreateBCLineState(void);
int BCDestroyLineState(BCLineState *state);

// Boundary condition lying on a line of points.
struct LineBoundaryCondition {
  LineBoundaryCondition *prev;
  LineBoundaryCondition *next;
  int kind;
  int active;
};
int BCDestroyAllBoundaryConditions(Model *model);

// Solver-form boundary condition with its entries.
struct BCElement;
struct BoundaryCondition {
  BoundaryCondition *next;
  BoundaryCondition *prev;
  int num_bconde;
  int kind_default;
  int inactive;
  int reserved1;
  int kind;
  int reserved2;
  BCElement *first;
};
BoundaryCondition *CreateBoundaryCondition(int kind);
int DestroyBoundaryCondition(BoundaryCondition *bc);

// Boundary-condition editor record; never made by these programs.
struct BCDialog {
  void *sections[3];
};
int BCDestroyDialog(BCDialog *dialog);

// Piece of a pressure-pad region line inside one element.
struct BCPadPiece {
  BCPadPiece *next;
  BCPadPiece *prev;
  double r0, s0, r1, s1;
};
void BCDestroyPadPieces(BCPadPiece *newest);

#endif
