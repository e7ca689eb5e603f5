#ifndef QEN_MODEL_H
#define QEN_MODEL_H
// The in-memory form of one shell mesh and the small records that hang off it.
// Entity ids are 1-based: node id n is nodes[n - 1]; coordinates are floats.

#include <cstdio>
#include <ctime>

struct KMIControl;
struct MatPrpBlk;
struct Geometry;
struct Result;
struct IntPoint;
struct MeshStatus;
struct MModel;
struct ModelWindow;
struct Geometry_3D;
struct PmxRecord;
struct VellBC;
struct BCLineState;
struct LineBoundaryCondition;
struct BoundaryCondition;
struct BCDialog;
struct BCPadPiece;

// Element type codes.
enum {
  ELEM_QUAD4 = 1,
  ELEM_TRIA3 = 2,
  ELEM_QUAD9 = 4,  // node 9 the centre
  ELEM_TRIA6 = 5
};

enum { RESULT_FLOAT_SLOTS = 37, RESULT_INT_SLOTS = 3 };

struct Node {
  float coord[4][3];   // set 0 as read, 1 solver output, 2 third set, 3 flat blank
  float normal[4][3];  // unit normal of sets 0-2 (set 0 averaged); node force for set 3
  int num_edges;
  int num_elems;
  int *edges;          // adjacent edge ids
  int *elems;          // adjacent element ids
  float result[RESULT_FLOAT_SLOTS];
  int iresult[RESULT_INT_SLOTS];
  float *vec[2];       // second solver-input form only
  float edge_stress[6];
  int edge_stress_hits;
  int sorted_next;     // node ids of the (x, y, z) order, 0 at the ends
  int sorted_prev;
  int label;
  int profile_mark;    // 2 marks the start node of a profile
  float avg_count;
  unsigned char zone_done;
  float pad_distance;
  int pad_side;        // 1 inside, -1 outside, 0 undecided
};

// A cut cell of an element; never filled by these programs.
struct CutCell {
  CutCell *prev;
  CutCell *next;
  int *refs;
};

struct Element {
  unsigned char kind;
  unsigned char sides;
  unsigned char nodes;       // connectivity entries
  unsigned char geom_flag;
  unsigned char num_ips;     // integration-point records
  short material;
  short ip_material[10];
  int *conn;                 // node ids: corners in perimeter order, mid-side after its corner, centre last
  int *edges;                // edge id per side, 0 for a side collapsed onto one node
  float center[3];
  float normal[3];           // unit facet normal
  float set_normal[3][3];
  float corner_normal[3][9][3];
  CutCell *cut_lists[3];
  IntPoint *ips;
  int ip_records;            // records in ips: the points, plus the element record once added
  unsigned char *sub_results;  // 111 bytes per record of ips, made by the post-processing
  int region;                // 1 = region of largest area
  int contact_step;
  int label;
  unsigned int pad_flags;
  BCPadPiece *pad_segments;
};

struct EdgeStressSet {
  float s[6];
  int taken;
};

struct Edge {
  int low;
  int mid;          // -1 for a linear edge
  int high;
  int num_elems;    // 1 free, 2 interior, 3+ bifurcation
  int *elems;
  short mat_sum;
  int loop;         // free-edge loop, 0 none, 2 outer boundary
  EdgeStressSet stress[2];
  int pad_mark;
};

struct EdgeList {
  int edge;
  EdgeList *prev;
  EdgeList *next;
};

struct CutElement {
  CutElement *prev;
  CutElement *next;
  int *array;
};

struct CutSection {
  CutSection *prev;
  CutSection *next;
  CutElement *elements;
};

struct ModelAux {
  int flag[2];
  int words[4];
  int min_node_label;
};

struct ModelFriction {
  double coefficient;
  int table;  // second value of the friction block
};

// Auxiliary word records of a model; the sixth word of the first is -1 and the
// fourth word may own one allocation.
struct ModelAuxBlock {
  int words[8];
  void *owned;
};

struct ModelRecord {
  ModelRecord *prev;
  ModelRecord *next;
  char *name;
};

struct IDLine {
  IDLine *next;
  IDLine *prev;
  char *text;  // one line, line end included
};

enum { FILE_KMI = 1, FILE_KMO = 2, FILE_JMI = 10 };

struct FileName {
  FileName *next;
  FileName *prev;
  int index;
  char *short_name;
  char *second_name;
  char *path;
  int type;
};

struct IDBlock {
  char *text1;  // path of the KMI file the model was read from
  char *text2;
  int word;
  char *text3;
  struct tm *created;
  struct tm *modified;
  IDLine *lines;
  FileName *files;
};

struct BCState {
  int words[4];
  int count;
  struct Model *model;
  BoundaryCondition *first;
};

struct Model {
  int kind;                  // 3 for both models of a pfgen run
  Model *prev;
  Model *next;
  ModelWindow *window;
  ModelRecord *records;
  IDBlock *idblock;
  KMIControl *control;
  ModelAuxBlock *aux_block1;
  ModelAuxBlock *aux_block2;
  Result *result;
  int projection_failures;
  MatPrpBlk *materials;
  Geometry *geometries;
  BCState *bc;
  ModelFriction *friction;
  Element **elements;
  Node **nodes;
  Edge **edges;
  MeshStatus *mesh_status;
  FileName *files;
  int load_flag;
  unsigned char state[4];
  int num_nodes;
  int num_elems;
  int num_edges;
  int max_elem_label;
  int max_node_label;
  int control_value;
  int topology_built;
  int translation_flag;
  float translation[3];
  float center[3];
  float min[3];
  float max[3];
  float longest_edge;
  float shortest_edge;
  float binder_level[2];
  double binder_level_d;
  EdgeList *edge_list[2];    // the second holds the free edges
  CutSection *cut_sections;
  ModelAux *aux;
  BCDialog *dialog;
  BCLineState *line_state;
  LineBoundaryCondition *line_bcs;
  int first_sorted;
  int last_sorted;
  Geometry_3D *geometry;
  double *matrix;            // 4x4, identity at creation
  double *matrix2;
  VellBC *vellbc;
  int edit_op;
  MModel *mmodel;
  PmxRecord *pmx;
  int last_property_id;
};

// Two-bit fields of the model's state bytes.
enum {
  STATE_RESULTS = 0,         // byte 0 bits 0-1: 0 none, 1 solved, 2 loaded
  STATE_BC_OPENED = 1,       // byte 1 bits 0-1
  STATE_RESULT_LOADING = 2,  // byte 1 bits 2-3
  STATE_OPENING = 3,         // byte 2 bits 2-3
  STATE_BINDER = 4,          // byte 2 bits 4-5
  STATE_READER = 5,          // byte 2 bits 6-7
  STATE_BLOCK2_MODE = 6      // byte 3 bits 6-7
};
// The record of a 1-based id; null for an id out of range or an absent array.
inline Node *ModelNode(const Model *model, int id) {
  return model->nodes && id >= 1 && id <= model->num_nodes ? model->nodes[id - 1] : nullptr;
}
inline Element *ModelElement(const Model *model, int id) {
  return model->elements && id >= 1 && id <= model->num_elems ? model->elements[id - 1] : nullptr;
}
inline Edge *ModelEdge(const Model *model, int id) {
  return model->edges && id >= 1 && id <= model->num_edges ? model->edges[id - 1] : nullptr;
}

int GetModelState(const Model *model, int which);
void SetModelState(Model *model, int which, int value);

Model *CreateModel(Model *anchor, int unused1, int unused2, int side);
int DestroyModel(Model *model);
int DestroyMeshInModel(Model *model);
int DestroyElements(Element **elements, int count);
int DestroyNodes(Node **nodes, int count);
int DestroyEdges(Edge **edges, int count);
int DestroyEdgeList(EdgeList *list);
int DestroyCutSection(CutSection *list);
int DestroyCutElement(CutElement *list);
// Frees nodes, elements, edges and both edge lists; the counts become 0.
void DestroyModelMeshArrays(Model *model);

// A new element record with its connectivity array of n entries (material 1,
// geometry flag 1), or null.
Element *CreateElementRecord(int kind, int n);
// True for the kinds and node counts the code knows: (1, 4), (2, 3), (4, 9), (5, 6).
bool ValidElementShape(int kind, int nodes);

IDBlock *CreateIDBlock(void);
int DestroyIDBlock(IDBlock *block);
int LoadIDBlock(IDBlock *block, std::FILE *stream);

BCState *CreateBCState(void);
int DestroyBCState(BCState *state);

FileName *CreateFileNames(FileName *anchor, int side);
int DestroyFileNames(FileName *record);
FileName *ReadFileNames(FileName *record, std::FILE *stream);
FileName *FindFileByType(Model *model, int type);
FileName *AddFileName(FileName *record, int type, const char *path);
// Frees every record of the list that holds the given record.
void DestroyFileNameList(FileName *record);

// The head material's first value that the check refuses, in the order
// n, r, K, thickness (thickness alone with user curves, selector 2 or 3).
struct MaterialRefusal {
  const char *field;  // e.g. "sheet thickness"
  float value;
};
// 0 nothing refused; 1 *refusal (when given) names the value; 2 no material.
int FirstRefusedMaterialValue(const MatPrpBlk *block, MaterialRefusal *refusal);
// 1 when the head material passes, else 0.
int MaterialsCheck(const MatPrpBlk *block);

#endif
