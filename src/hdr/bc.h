#ifndef QEN_BC_H
#define QEN_BC_H
// Boundary-condition records that a model owns.

#include <cstdint>
#include <cstring>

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
struct LineSegment;
struct BCDrawbeadData;
struct BCLockbeadData;
struct BCBendlineData;
struct BCBlankholderData;
struct BCTailorBlankData;
struct BCMinimumPartData;
struct BCUDBData;
struct BCPressurePadData;
struct BCCapmxData;

// How a condition's line is traced; only the coordinate set is used.
struct BCTraceSettings {
  int words[3];
  int coord_set;  // 0 initial, 1 solver result, 2 third set
};

// Node of a condition's node list with its prescribed vector.
struct BCNodeCell {
  BCNodeCell *next;
  BCNodeCell *prev;
  int node;
  float vec[3];
};

// One degree-of-freedom value: a word and the prescribed value.
struct BCValuePair {
  int word;
  double value;
};

struct BCDisplacementData {
  int restraint[6];  // x, y, z and the three rotations; 1 = prescribed
  BCValuePair values[6];
  int edge_normal_mode;
  int point_mode;
  int symmetry;
  BCNodeCell *nodes;
};

struct BCDirectionData {
  int mode;  // 0 fixed angle, otherwise edge normal
  BCValuePair angle;             // radians from the x axis
  BCValuePair angle_magnitude;
  BCValuePair normal_magnitude;
  BCNodeCell *nodes;
};

enum {
  LBC_FEATURE_LINE = 0,
  LBC_DRAWBEAD = 1,
  LBC_LOCKBEAD = 2,
  LBC_BENDLINE = 3,
  LBC_BLANKHOLDER = 4,
  LBC_DISPLACEMENT = 5,
  LBC_TAILOR_BLANK = 6,
  LBC_TAILOR_BLANK2 = 7,
  LBC_USER_BLANK = 8,
  LBC_MINIMUM_PART = 9,
  LBC_FEATURE_LINE2 = 10,
  LBC_DIRECTED_DISPLACEMENT = 11,
  LBC_PRESSURE_PAD = 12,
  LBC_DESIGN_LINE = 13
};

struct LineBoundaryCondition {
  LineBoundaryCondition *next;
  LineBoundaryCondition *prev;
  BCTraceSettings *trace;  // null: set 0
  int line_id;
  BCLine *line;
  int kind;
  int active;
  LineSegment *segments;
  BCDrawbeadData *drawbead;
  BCLockbeadData *lockbead;
  BCBendlineData *bendline;
  BCBlankholderData *blankholder;
  BCDisplacementData *displacement;
  BCTailorBlankData *tailor;
  BCMinimumPartData *minimum_part;
  BCUDBData *udb;
  BCDirectionData *direction;
  BCPressurePadData *pressure_pad;
  BCCapmxData *capmx;
};
int BCDestroyAllBoundaryConditions(Model *model);
void BCDestroyBoundaryCondition(LineBoundaryCondition *bc);
void BCDestroyNodeList(BCNodeCell *cell);
void BCDestroyDisplacement(BCDisplacementData *data);
void BCDestroyDirection(BCDirectionData *data);

// Solver-form boundary condition: one table of an older solver-input layout.
// Bit fields are numbered from 31, the most significant bit. A table's value
// words are W (values[0]) and words 1-8 (values[1..8]); an entry's words are
// numbered 1-9 (word k is values[k - 1]). Floats are stored by their bits.
enum {
  SBC_NONE = 0,
  SBC_NODAL_FORCE = 1,     // block XI
  SBC_DISPLACEMENT = 2,    // block VIII
  SBC_EDGE_STRESS = 3,     // block XII, force below 0.01
  SBC_FRICTION = 4,        // blocks XIII, XIV
  SBC_FRICTION_SEL1 = 5,   // blocks XIII, XIV, selector 1
  SBC_BLANKHOLDER = 6,     // block XII
  SBC_BENDING = 7,         // blocks XV, XVI
  SBC_DRAWBEAD = 8,        // blocks XVII, XVIII
  SBC_PRESSURE_PAD = 9,    // block IX
  SBC_MATERIAL_SET = 10,   // block XX
  SBC_MAT_BOUNDARY = 11,   // blocks XXI, XXII
  SBC_EMBOSS = 12,         // blocks XXIII, XXIV
  SBC_NEUTRAL = 13         // block XIX
};

struct BCElement {
  BCElement *next;
  BCElement *prev;
  int number;  // node or element id, or a running number
  uint32_t values[9];
};

struct BoundaryCondition {
  BoundaryCondition *next;
  BoundaryCondition *prev;
  int num_bconde;    // entries the table announces
  int kind_default;
  int inactive;      // 0 = active
  int reserved1;
  int kind;
  int reserved2;
  int read_flag;     // 1: made from a header line
  int reserved3;     // -1
  uint32_t values[9];
  BCElement *first;  // any entry of the list
};
// position 1 links after the neighbour, anything else before it.
BoundaryCondition *CreateBoundaryCondition(BoundaryCondition *neighbour, int kind, int position);
int DestroyBoundaryCondition(BoundaryCondition *bc);
BCElement *CreateBCElement(BCElement *neighbour, int kind, int position);
int DestroyBCElement(BCElement *entry, int kind);
void RemoveMatBcond(Model *model, int material_id);

// Bits high..low of a word.
inline uint32_t BCBits(uint32_t word, int high, int low) {
  uint32_t width = static_cast<uint32_t>(high - low + 1);
  uint32_t mask = width >= 32 ? 0xffffffffu : (1u << width) - 1u;
  return (word >> low) & mask;
}
// Sets bits high..low to the value masked to the field's width.
inline void BCSetBits(uint32_t *word, int high, int low, uint32_t value) {
  uint32_t width = static_cast<uint32_t>(high - low + 1);
  uint32_t mask = width >= 32 ? 0xffffffffu : (1u << width) - 1u;
  *word = (*word & ~(mask << low)) | ((value & mask) << low);
}
inline uint32_t BCFloatWord(float f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}
inline float BCWordFloat(uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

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
