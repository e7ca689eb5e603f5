#ifndef QEN_DYNA_H
#define QEN_DYNA_H
// Job record of the thickmod converter: the keyword deck and its included
// mesh, the target tool's selection and the bead tables that the converter's
// KMI writer turns into the solver input. Records are zero-filled (calloc)
// and owned by the job record; DestroyDyna frees everything.
//
// Every id map holds the ids of its table sorted, with their record indices,
// so that its memory grows with the records whatever the ids; of records that
// share an id the last one is found. References between records are pointers
// into the tables' arrays; the tables do not grow once the deck and the mesh
// are read.

#include <cstdio>

#include "console_text.h"

// Tool classes of the deck's comment blocks.
enum {
  DYNA_CLASS_NONE = 0,
  DYNA_CLASS_BLANK = 51,
  DYNA_CLASS_PUNCH = 52,
  DYNA_CLASS_DIE = 53,
  DYNA_CLASS_UPPER = 54,
  DYNA_CLASS_LOWER = 55
};

// Converter codes.
enum {
  DYNA_OK = 0,
  DYNA_NO_DECK_NAME = 11,
  DYNA_DECK_NOT_OPENED = 12,
  DYNA_NO_MESH_NAME = 13,
  DYNA_MESH_NOT_OPENED = 14,
  DYNA_KMI_NOT_OPENED = 15,
  DYNA_NO_MEMORY = 21,
  DYNA_NO_MESH_ELEMENT = 31,
  DYNA_NO_MESH_NODE = 32,
  DYNA_ELEMENT_NODE_NOT_FOUND = 33,
  DYNA_TWO_PART_SETS = 41,
  DYNA_WRONG_LOCAL_NODE_ID = 51,
  DYNA_NO_SECTION_OR_MATERIAL = 52,
  DYNA_NO_HARDENING_CURVE = 53,
  DYNA_WRONG_MATERIAL_VALUE = 54,
  DYNA_NOT_A_NUMBER = 55,
  DYNA_NO_PUNCH_PART = 56,
  DYNA_NOT_ORIENTABLE = 57
};

// Record index by id: the distinct ids ascending, each with the index of the
// last record that has it.
struct DynaIdIndex {
  int count;
  int *ids;
  int *records;
};

// What stopped a conversion with code 41, 54, 55 or a later one, for its
// message.
// Both texts are as a console line shows them (ConsoleText): every name
// and value in them escaped and cut once, where it was put in.
struct DynaFault {
  int line;          // line of the file, 0 for a value
  // the field as written, the value named, the parts or element at fault
  // (room for the five names of a list of files)
  char text[8 * kConsoleShownRoom];
  char file[kConsoleShownRoom];      // the file read
};

// Converter codes of the includes, the mesh's nodes, the punch's parts and
// the materials.
enum {
  DYNA_INCLUDE_NOT_A_MESH = 58,   // an include that is no regular file (a directory, FIFO or device)
  DYNA_NODE_ID_TWICE = 59,        // a node id given twice with other coordinates
  DYNA_PART_NOT_IN_MESH = 60,     // a part of the punch's part set without an element in the mesh
  DYNA_INCLUDE_CYCLE = 61,        // an include of a file that is being read
  DYNA_INCLUDE_TRANSFORM = 62,    // *INCLUDE_TRANSFORM, whose offsets are not applied
  DYNA_LINE_TOO_LONG = 63,        // a line longer than DYNA_LINE_CAP characters
  DYNA_MATERIAL_NOT_READ = 64,    // a blank or punch part whose material keyword is not read
  DYNA_BLANK_PART_IN_PUNCH = 65,  // a part that is both the blank's and the punch's
  DYNA_PART_SET_NOT_READ = 66,    // a part set of the punch in a form not read, or naming a set not read
  DYNA_LONG_FORMAT = 67,          // *KEYWORD LONG=Y or a keyword of the long format (20-column fields)
  DYNA_TOOL_IN_DOUBT = 68,        // a keyword after a column guide whose tool line names another tool
  DYNA_ID_OUT_OF_RANGE = 69,      // an id (or count) past the 32-bit range
  DYNA_ELEMENT_FORM_NOT_READ = 70,  // a shell element keyword of a form whose cards are not read
  DYNA_TEXT_ENCODING = 71           // a file of the deck in a text encoding not read (UTF-16, UTF-32)
};

// Longest line the readers take (an endless line stops with code 63).
enum { DYNA_LINE_CAP = 1 << 20 };

// A file the deck reading opened, once however often it is included.
struct DynaFile {
  char *name;                        // as the deck's name or its *INCLUDE card gives it
  unsigned long long device, inode;  // one file named two ways is one file
  int deck;                          // 1 for the deck itself
  int mesh;                          // holds a *NODE or *ELEMENT_SHELL keyword
  int spc;                           // holds a *BOUNDARY_SPC_NODE keyword
  int lines;                         // lines read
};

// The deck and its includes in the order they were first read.
struct DynaFileTable {
  int count;
  DynaFile *records;
  int path_count;   // folders of *INCLUDE_PATH and *INCLUDE_PATH_RELATIVE cards, in deck order
  char **paths;
};

// A *PART card outside the punch's blocks, for a part of the punch's set
// that has no *PART of its own there.
struct DynaOtherPart {
  int id, section_id, material_id;
  int tool_class;
  int line;          // of its card
  const char *file;  // its file's name (the file table's)
  // Of a card in no tool's block: the comment block naming no tool that
  // ended the punch's block before it, its line (0: none) and file.
  int cut_line;
  const char *cut_file;
};

// Part set forms read: a list of parts, ranges of them (_GENERATE), ranges
// with a step (_GENERATE_INCREMENT) and the union of other sets (_ADD).
enum { DYNA_SET_NOT_READ = 0, DYNA_SET_LIST = 1, DYNA_SET_GENERATE = 2, DYNA_SET_INCREMENT = 3, DYNA_SET_ADD = 4 };

// A *SET_PART keyword of any block of the deck: the punch's set, or one
// its *SET_PART_ADD may name.
struct DynaPartSet {
  int id;
  int kind;           // DYNA_SET_*
  int tool_class;     // of the block it stands in
  int line;           // of its keyword
  const char *file;   // its file's name (the file table's)
  char keyword[kConsoleKept];  // as written: its first bytes (ConsoleTextOfKept shows it)
  int keyword_bytes;  // its length
  int count;          // values: part ids, (first, last) pairs, (first, last, step) triples or set ids
  int *values;
  int bad_line;       // a card of a set outside the punch's block that does not read: its line (0: none)
  char bad_text[kConsoleKept];  // and the value at fault, its first bytes
  int bad_bytes;      // the value's length
};

struct DynaPartSetTable {
  int count;
  DynaPartSet *records;
};

struct DynaOtherPartTable {
  int count;
  DynaOtherPart *records;
};

struct DynaPart;
struct DynaSection;
struct DynaMaterial;
struct DynaCurve;
struct DynaContact;
struct DynaDrawbead;
struct DynaNodeSet;

struct DynaNode {
  int selected;      // 1 when a selected element uses the node
  int id;
  double x, y, z;
  double tc, rc;     // constraint codes as read (not used)
};

struct DynaElement {
  int selected;      // 1 when the element belongs to the target tool
  int node_count;    // 3 or 4
  int id;
  int part_id;
  int nodes[4];      // node ids; nodes[3] is 0 for a triangle
  DynaPart *part;    // entry of the part list, or null
};

// Nodes or elements of the mesh file: one of the two record arrays is set.
struct MeshTable {
  int count;
  DynaNode *nodes;
  DynaElement *elements;
  int min_id, max_id;
  DynaIdIndex by_id;
  int selected_count;
  int min_selected_id, max_selected_id;
  int *selected_index;         // (count) place of a selected record among the selected, from 0; the writer fills it
};

struct DynaSpc {
  int node_id;
  int cid;
  int dof[6];        // x, y, z, rotations about x, y, z
  DynaNode *node;    // null when the mesh has no such node
};

struct DynaSpcTable {
  int count;
  int selected_count;  // constraints on selected nodes
  DynaSpc *records;
};

struct DynaPart {
  int id, section_id, material_id;
  int line;          // of its *PART card; 0 for a part its block's part set names
  const char *file;  // the card's file
  DynaSection *section;
  DynaMaterial *material;
  DynaContact *contact;
};

struct DynaPartList {
  int set_id;
  int set_line;          // deck line of its *SET_PART_LIST; 0 when a *PART made the list
  int part_line;         // deck line of the first part keyword, 0 before one
  int set_part_count;    // part ids the set names, each once, in its order
  int *set_parts;
  int set_range_count;   // id ranges of _GENERATE sets: first, last, step triples
  int *set_ranges;
  const char *set_file;  // of the set's keyword
  char set_keyword[kConsoleKept];  // the punch's set keyword (the one no other of its block names), its first bytes
  int set_keyword_bytes;           // its length
  int count;
  DynaPart *parts;
  int min_id, max_id;
  DynaIdIndex by_id;
  DynaContact *contact;  // contact of the part set
};

struct DynaSection {
  int id;
  int blank;         // 1 when read in the blank's block
  int elform;
  double shrf, nip, propt, qr;
  int icomp;
  double t[4];
  double nloc;
};

struct DynaSectionTable {
  int count;
  DynaSection *records;
  int min_id, max_id;
  DynaIdIndex by_id;
};

struct DynaMaterial {
  int id;
  double density, youngs, poisson, yield, tangent, r;
  double curve_id;     // hardening load-curve id as read
  DynaCurve *curve;    // hardening curve, or null
};

struct DynaMaterialTable {
  int count;
  DynaMaterial *records;
  int min_id, max_id;
  DynaIdIndex by_id;
};

// A *MAT keyword of the blank's or the target's block, in deck order, read
// or not: what a part's material id names.
struct DynaMatKeyword {
  int id;
  int blank;          // 1 when the blank's block gives it
  int record;         // index in the material table; -1 for a keyword not read
  char keyword[kConsoleKept];  // the keyword as written, its first bytes (ConsoleTextOfKept shows it)
  int keyword_bytes;           // its length
};

struct DynaMatKeywordTable {
  int count;
  DynaMatKeyword *records;
};

struct DynaCurve {
  int point_count;
  int id;
  int sidr;                  // stored, not used
  double sfa, sfo;           // abscissa and ordinate scale factors
  double offa, offo;         // abscissa and ordinate offsets
  int data_type;
  double *x, *y;             // (point_count)
};

struct DynaCurveTable {
  int count;
  DynaCurve *records;
  int min_id, max_id;
  DynaIdIndex by_id;
};

struct DynaContact {
  int slave_id, master_id, slave_type, master_type;
  double static_friction;
};

struct DynaContactTable {
  int count;
  DynaContact *records;
};

struct DynaDrawbead {
  int slave_id, master_id, slave_type, master_type;
  double static_friction;
  int force_curve_id;        // restraining-force curve (its absolute value links)
  int normal_curve_id;       // normal-force curve
  double depth;              // 0 blankholder force, > 0 drawbead, < 0 lockbead
  double force_scale;
  DynaNodeSet *node_set;
  DynaCurve *force_curve;
  DynaCurve *normal_curve;
};

struct DynaDrawbeadTable {
  int count;
  DynaDrawbead *records;
};

struct DynaNodeSet {
  int node_count;
  int part_id;               // of the extra-nodes constraint
  int id;
  int *node_ids;             // (node_count)
  DynaPart *part;
};

struct DynaNodeSetTable {
  int count;
  DynaNodeSet *records;
};

// Edges of the selected mesh that lie on one contact's node set.
struct BeadEdgeTable {
  int edge_count;
  int unique_count;
  int *element_ids;          // (edge_count)
  int *unique;               // 1 for the first occurrence of a node pair
  int *low_ids, *high_ids;   // the edge's node ids in ascending order
  int *first_local;          // drawbeads only: 0-based places of the two
  int *second_local;         //   matched nodes, in matching order
  double force;              // restraining-force value
  double normal_force;       // normal-force value
  DynaDrawbead *contact;
};

// Blankholder-force tables or drawbead tables.
struct BeadEdgeTables {
  int count;
  int total_edges;
  int total_unique;
  BeadEdgeTable *tables;
};

struct LockbeadTable {
  int node_count;
  int *node_ids;
  DynaDrawbead *contact;
};

struct LockbeadTables {
  int count;
  int total_nodes;
  LockbeadTable *tables;
};

struct Dyna {
  double length_factor;      // model length unit to metre
  double mass_factor;        // to kilogram
  double time_factor;        // to second
  DynaFileTable *files;      // the deck and the files it includes; null before the deck is read
  DynaOtherPartTable *other_parts;  // *PART cards of the deck's other blocks
  DynaPartSetTable *part_sets;      // *SET_PART keywords of every block
  DynaSpcTable *spcs;        // null without constraints
  MeshTable *node_table;     // null without nodes
  MeshTable *element_table;  // null without elements
  DynaPartList *part_list;   // null without part set or part of the target
  DynaPartList *blank_parts;   // parts of the blank's *PART keywords, or null
  DynaSectionTable *sections;
  DynaSection *blank_section;  // the blank's first part's section, without parts the block's first; or null
  DynaMaterialTable *materials;
  DynaMaterial *blank_material;  // the blank's first part's material, without parts the block's first; or null
  DynaMatKeywordTable *mat_keywords;
  DynaCurveTable *curves;
  DynaContactTable *contacts;
  DynaDrawbeadTable *drawbeads;
  DynaNodeSetTable *node_sets;
  // Bead tables, each null without a drawbead contact of its kind.
  BeadEdgeTables *bhf;       // blankholder-force tables
  BeadEdgeTables *beads;     // drawbead tables
  LockbeadTables *lockbeads;
  DynaFault fault;
};

// Zero-filled job record, or null.
Dyna *CreateDyna(void);
// Frees the record and all it owns; accepts null. Returns 0.
int DestroyDyna(Dyna *dyna);
// Frees a curve entry's two arrays (not the entry).
void DestroyCurve(DynaCurve *curve);

// Unit factors to SI: 1 mm/t/s, 2 mm/g/ms, 3 mm/kg/ms, any other m/kg/s.
void SetUnitFactors(Dyna *dyna, int unitCode);

// Sets the unit factors and converts; prints the message of a failure and
// ends the process with its code. Returns 0.
int mainForDyna2QEN(const char *deckName, int targetTool, int unitCode, const char *kmiName, Dyna *dyna);
// Reads the deck and its mesh and, when kmiName is given, writes the solver
// input. 0 or the first failing step's code.
int MainDyna2QEN(const char *deckName, const char *kmiName, Dyna *dyna, int targetTool);
// Prints the two lines of a converter code on standard output (nothing for
// an unknown code).
void Message(int code);
// The same, naming the file, field, value, parts or element at fault where
// the record holds them.
void DynaMessage(const Dyna *dyna, int code);
// The line of a known code, or null.
const char *MessageText(int code);
// Exit status of a converter code: a non-zero code never maps to 0.
int DynaExitStatus(int code);

// Keyword deck (the target tool's class, 52 for the punch) with every file
// it includes, read where its *INCLUDE stands: 0, 14, 21, 41, 55, 58, 61,
// 62, 63 or 71. The deck's name is for the messages and the file table.
int ReadDynFile(Dyna *dyna, std::FILE *deck, int targetTool, const char *deckName = nullptr);
// Links parts, sections, materials, contacts, curves and node sets.
int SetLink(Dyna *dyna);

// One mesh stream, selection, id maps, bead tables and constraints: 0, 13
// (no mesh keyword), 21, 31, 32, 33, 52, 55, 56 (several parts, no punch
// named), 57 (no one orientation), 59 (a node id twice), 60 (a part of the
// punch's set without element), 63, 70 (an element form not read) or 71.
int ReadModFile(Dyna *dyna, std::FILE *mesh);
// The nodes and elements of one mesh stream as written, none selected or
// turned: 0, 13, 21, 55, 59, 63, 70 or 71.
int ReadMeshRecords(Dyna *dyna, std::FILE *mesh);
// The same over every file of the job's file table that holds mesh or
// constraint keywords, in the table's order; also 14 or 58 for a file that
// cannot be opened again.
int ReadMeshFiles(Dyna *dyna);
int GetDie(Dyna *dyna);
int ResetNormal(Dyna *dyna);
int SetPrtId(Dyna *dyna);
int SetSecId(Dyna *dyna);
int SetMatId(Dyna *dyna);
int SetCurveId(Dyna *dyna);
int SetSPC(Dyna *dyna);

// Bead tables of the drawbead contacts, by bead depth: 0 or 21.
int SetBHF(Dyna *dyna);
int SetDB(Dyna *dyna);
int SetLB(Dyna *dyna);

// Record index of an id in an id map or a mesh table, or -1.
int IdIndexLookup(const DynaIdIndex *index, long long id);
int MeshIndex(const MeshTable *table, long long id);

// The converter's KMI writer: 0, or 51 for a drawbead edge it cannot write,
// 52 for a part without section or material, 54 for a material whose E,
// yield stress or R, or a sheet thickness, is not finite and above 0, a
// Poisson's ratio outside (-1, 0.5) or a negative density, 53 for a
// material without a usable hardening curve (checked before anything is
// written).
int WriteKmiFile(Dyna *dyna, std::FILE *stream, const char *deckName, const char *kmiName);

#endif
