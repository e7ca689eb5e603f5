#ifndef QEN_PMXRECORD_H
#define QEN_PMXRECORD_H
// Die-face design record of the part and the design values it copies.

#include <cstdint>

// The 22 design words (88 bytes), in the order of the configuration reader.
struct DesignParameters {
  float max_raise;            // 0 largest total raise / raise level
  float punch_line_offset;    // 1 punch opening line offset, first straight length
  float die_line_offset;      // 2 die opening line offset
  float third_line_offset;    // 3 third-line offset, final straight length
  float radius1;              // 4
  float radius2;              // 5
  float word6;                // 6
  float word7;                // 7
  float radius_sum;           // 8  |radius1 + radius2|, set by the die-face set-up
  float min_radius1;          // 9
  float min_radius2;          // 10
  float word11;               // 11
  float word12;               // 12
  std::int32_t vell_node;     // 13 prescribed-strain node
  float vell_strain;          // 14 prescribed engineering strain
  float wall_angle_limit;     // 15 degrees
  float bead_value;           // 16
  float drawbead_distance;    // 17
  std::int32_t positioning;   // 18 positioning mode
  std::int32_t word19;        // 19 stored, unused
  float max_shelf_length;     // 20
  float trim_tolerance;       // 21
};
static_assert(sizeof(DesignParameters) == 88, "DesignParameters is 22 words");

struct Model;
struct Outline;

// The sixteen outline lists of the record.
enum {
  PMX_BOUNDARY_COPY = 0,  // the part boundary as first extracted
  PMX_PART_BOUNDARY,      // with the outward offset directions
  PMX_KIND1_INPUT,        // design-line inputs of kinds 1 and 2
  PMX_KIND2_INPUT,
  PMX_DELIVERED_POL,      // punch opening line for the profile code
  PMX_POL_COPY2,
  PMX_POL,                // punch opening line
  PMX_KIND3_INPUT,        // edited punch opening line
  PMX_SPARE_A,
  PMX_SPARE_B,
  PMX_SPARE_C,
  PMX_DOL,                // die opening line
  PMX_KIND4_INPUT,        // edited die opening line
  PMX_DELIVERED_DOL,
  PMX_THIRD_LINE,
  PMX_KIND5_INPUT,        // edited third line
  PMX_NUM_LISTS
};

struct PmxRecord {
  DesignParameters dp;
  float min_draw_depth;
  float lift_height;
  double *punch_force;          // the model's value, not owned
  float pol_major, pol_minor;   // punch opening line sizes
  float dol_major, dol_minor;   // die opening line sizes
  Outline *lists[PMX_NUM_LISTS];
  unsigned char edit_marks[8];
  double part_matrix_pos[16];   // part transformation when positioned
  double part_matrix_depth[16]; // and when the draw depth was computed
  double binder_matrix_pos[16];
  double binder_matrix_depth[16];
  int recompute;
  int depth_valid;
  int params_processed;
  int num_nodes;
  int num_elems;
  int symm_kind;                // 0 none, 1 and 2 one plane, 3 two planes
  int symm_start;               // nodes where the boundary meets the planes
  int symm_end;
  int symm_ref;
  float symm_centre[3];
  int from_saved;               // take the design-line inputs from the saved conditions
  int edit_states[5];           // per design-line kind 1-5
  float start_dir[3];           // offset directions at the symmetry nodes
  float end_dir[3];
};

// 0, or 1 for null.
int InitializeDesignParameters(DesignParameters *dp);
// A new record with sixteen empty lists and identity matrices; null when
// memory runs out.
PmxRecord *CreatePmxRecord(void);
// Frees the lists and the record (never the punch force). 0, also for null.
int DeletePmxRc(PmxRecord *rc);
// Makes the sixteen lists, storing them only when all were made. 1 for null.
int CreateASetOutlines(PmxRecord *rc);
int DeleteASetOutlines(PmxRecord *rc);
int InitializeSymmetryInformation(PmxRecord *rc);
int ResetSymmetryInforToInitial(PmxRecord *rc);
int InitializeDieGui(unsigned char *edit_marks);
// -1 for a null record.
int GetSymmetryFlagFromPmxRc(const PmxRecord *rc);
int GetStartSymmNodeFromPmxRc(const PmxRecord *rc);
int GetLastSymmNodeFromPmxRc(const PmxRecord *rc);
// Shows nothing; 1 when the model is null or has no window.
int PutMessageOnModelWin(Model *model, const char *text);

// The part and the binder (null when none) that the die-face operations of a
// model work on: without a container of two or more models the model is the
// part; otherwise the container's main model, and the first other model of
// its first list. 1 for a null argument.
int FindPartAndBinder(Model *model, Model **part, Model **binder);

#endif
