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

struct BCLine;

// Point of an outline segment or of a boundary-condition line.
struct BCPoint {
  BCPoint *next;
  BCPoint *prev;
  BCLine *line;          // owning line
  float pos[3];
  float offset_dir[3];   // direction the outline code moves the point
  double view_dir[3];
  unsigned char flag;    // bits 0-1 display, 0x10 background, 0x20 automatic
  int node;              // mesh node, 0 for none
  int point_num;         // 1-based position in its line
  int user_point_num;    // position among the non-automatic points
};

// One straight or arc segment of an outline list; the head is the list.
struct Outline {
  Outline *prev;
  BCPoint *points;
  float radius;          // 0.0 for a line
  int kind;              // 1 line, 2 arc
  unsigned char marker;
  unsigned char state;
  Outline *next;
};

struct BCLineState {
  BCLine *first;
  BCLine *last;
  BCLine *current;
  unsigned char display;
  int count;
};
// Zero-filled set.
BCLineState *CreateBCLineState(void);
// Frees the lines with their points and the set; 1 for null, else 0.
int BCDestroyLineState(BCLineState *state);

// Doubly linked line of points; a set owns its lines, a line its points.
struct BCLine {
  BCLine *next;
  BCLine *prev;
  BCPoint *first;
  BCPoint *last;
  BCPoint *current;      // insertion reference, null on an empty line
  BCLineState *state;    // owning set, null for a free-standing line
  unsigned char display; // 1 normal, 3 current line of its set, 0x11 background
  int count;
  int id;                // 1-based
  int type;              // boundary-condition kind 0-13
  int subtype;
  int not_on_part;
  int closed;
};

// Point flag bits.
enum { BCPOINT_DISPLAY = 0x03, BCPOINT_BACKGROUND = 0x10, BCPOINT_AUTO = 0x20 };

BCLineState *BCDuplicateLineSet(const BCLineState *set);
void BCDestroyPoint(BCPoint *point);
void BCDestroyLine(BCLine *line);
void BCDestroyAllSections(void *list);
int BCCountUserPoints(const BCLine *line);
void BCSetCurrentPageType(int kind, BCLineState *set);
void BCSetLineStates(BCLineState *set);
void BCSetLineBackground(BCLineState *set);
// Rotation about the model centre, 3x3 row-major.
void BCTip(Model *model, const float *rotation);
// Transformation by a 4x4 row-major matrix.
void BCUnTip(Model *model, const double *matrix);

// Flag bit 0: after the current point (else before it); bit 1: automatic.
BCPoint *BCInsertPoint(Model *model, int flags, double x, double y, double z);
void BCDeleteNode(BCLineState *set, BCLine *line, BCPoint *point);
void BCDeleteAutoPoints(BCLineState *set, BCLine *line, BCPoint *start, BCPoint *end);

// The first point of every segment and the end point of the last, as a line
// whose point numbers are the nodes; the last point becomes current. 1 for a
// null argument or a list of one segment.
int ConvertOutlineToBCLine(Outline *list, BCLine *line);
// One line segment per pair of consecutive points, and with open 0 one more
// from the last point back to the first. 1 for a null argument or fewer than
// two points, or when memory runs out.
int ConvertBCLineToOutline(BCLine *line, Outline *list, int open);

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
  void *sections[3];     // singly linked lists, next pointer first
  int mode;              // 0x10 insert before the first point; 0x20, 0x40 pick on the current line only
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
