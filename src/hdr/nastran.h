#ifndef QEN_NASTRAN_H
#define QEN_NASTRAN_H
// Reader of NASTRAN bulk data (GRID, CQUAD4, CQUAD8, CTRIA3, CTRIA6 in small,
// large and free field; other shell element cards are counted by name) and
// the node-label index that turns the element node labels into node ids.
// Problems are collected as message lines and written to "NasReadError.txt"
// beside the input.

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

struct Model;

enum {
  NAS_MAX_MESSAGES = 80,
  NAS_MESSAGE_SIZE = 100,
  NAS_LINE_SIZE = 200,         // current line: 199 characters and terminator
  NAS_READ_SIZE = 500,         // one physical line: 499 characters kept
  NAS_FIELD_SIZE = NAS_READ_SIZE,  // a free field may fill the whole line
  NAS_MAX_FIELDS = 50,
  // Node and element arrays start small and double: a small file costs
  // little, a large one is read in linear time.
  NAS_INITIAL_CAPACITY = 256,
  NAS_CONNECTIVITY_LIMIT = 80,  // this many connectivity errors reject the file
  // Shell element card names the reader does not read, each with its count.
  NAS_MAX_SKIPPED_NAMES = 16,
  NAS_CARD_NAME_SIZE = 24,
  NAS_SKIPPED_TEXT_SIZE = 1024,
  NAS_REFUSED_TEXT_SIZE = 1024,
  NAS_REFUSAL_SIZE = 256       // one refusal line, a quoted name and field included
};

// The largest node id the run carries: the solver files carry node labels
// in eight columns. The part's element ids go there too, and come back.
const int NAS_LARGEST_SOLVER_ID = 99999999;
const int NAS_SMALLEST_SOLVER_ID = -9999999;

// Forms of a card that the reader does not read as they mean: a mesh that
// holds one is not the mesh the file describes. The first card of each
// kind is named, the others counted.
enum {
  NAS_REFUSE_FRAME,       // a GRID in a coordinate system of its own
  NAS_REFUSE_INCLUDE,     // an INCLUDE, which the reader does not follow
  NAS_REFUSE_NODE_ID,     // a GRID id beyond what the run carries
  NAS_REFUSE_ELEMENT_ID,  // an element id beyond what the run carries
  NAS_REFUSE_NOT_WHOLE,   // a GRID or element id that is not a whole number
  NAS_REFUSE_GRID_FORM,   // a GRID card in a form the reader does not read
  NAS_REFUSE_COORDINATE,  // a GRID coordinate that is no number a float holds
  NAS_REFUSE_GRID_TWICE,  // one GRID id at two places
  NAS_REFUSE_KINDS
};

struct NasRefusal {
  int count;
  char first[NAS_REFUSAL_SIZE];  // the line that names the first such card
};

typedef char NasField[NAS_FIELD_SIZE];

// Connectivity entry of a node that a large-field card has no room for; such
// entries are never looked up. No node has a negative label.
const int NAS_ABSENT_LABEL = INT_MIN;
// Connectivity entry of a label that no int holds as written (beyond the
// 32-bit range, or one of these two marker values); its text is kept in the
// state for the report.
const int NAS_WIDE_LABEL = INT_MIN + 1;

// The text of the first such label of one element (by its reading index).
struct NasWideLabel {
  int elem;
  char text[NAS_MESSAGE_SIZE];
};

// One shell element card name the reader passed over, and how often.
struct NasSkippedCard {
  char name[NAS_CARD_NAME_SIZE];
  int count;
};

struct NastranState {
  char messages[NAS_MAX_MESSAGES][NAS_MESSAGE_SIZE];
  int num_messages;
  int missed_nodes;         // elements dropped for a label without node
  int connectivity_errors;  // element cards with missing node fields
  int nan_count;            // coordinates that failed conversion
  char line[NAS_LINE_SIZE];
  std::FILE *stream;
  int line_number;
  int node_capacity;
  int elem_capacity;
  int failed;               // an allocation or a read failed: the load is rejected
  int no_memory;            // an allocation failed
  int card_large;           // the last card was in large-field format
  int card_include;         // the last card's first line is an INCLUDE
  int read_error;           // the stream failed (reported once)
  // One physical line read ahead, to see whether it continues the card.
  char pending[NAS_READ_SIZE];
  int has_pending;
  int pending_cut;          // the pending line lost characters beyond the buffer
  NasWideLabel wide[NAS_MAX_MESSAGES];
  int num_wide;
  // Shell element cards not read: their elements are lost to the mesh.
  NasSkippedCard skipped[NAS_MAX_SKIPPED_NAMES];
  int num_skipped_names;
  int skipped_cards;        // all of them
  int skipped_other;        // those of names beyond the table
  NasRefusal refused[NAS_REFUSE_KINDS];
  int element_cards;        // elements read from the cards, before any is dropped for its nodes
  int largest_element_id;   // the element ids the run carries
  int smallest_element_id;
  int card_line;            // the line on which the card in hand begins
  char card_first[NAS_LINE_SIZE];  // that line as read, when it is an INCLUDE
  int *node_lines;          // the line of each node's GRID card, as the node array
  int node_lines_capacity;
};

struct LabelPair {
  int label;
  int id;
};

struct LabelEntry {
  int label;
  int id;
  LabelEntry *next;
};

enum { NAS_INDEX_DIRECT_LOW = 1, NAS_INDEX_DIRECT = 2, NAS_INDEX_CHAINED = 3 };

struct NumberingHashTable {
  int kind;
  int largest;
  int smallest;
  int count;
  int factor;
  int buckets;
  LabelPair *direct;    // kinds 1 and 2: one pair per label smallest..largest
  LabelEntry *chained;  // kind 3: one inline entry per bucket, chained by next
  int duplicates;       // labels met again while building; the later node wins
};

Model *LoadNASFile(const char *path, Model *tmpl);
int LoadNASFileIntoModel(const char *path, Model *model);

NastranState *CreateNastranState(void);
int DestroyNastranState(NastranState *state);

int ReadNastranFile(std::FILE *stream, NastranState *state, Model *model);
int ProcessNastranFile(NastranState *state, Model *model);
// Reads one card into fields (at most slots of them) with all its
// continuation lines; returns the number of fields, 0 for end of file,
// comments, empty cards and continuation lines without a card.
int Getline(NastranState *state, NasField *fields, int slots);
int LoadNAS(Model *model, NastranState *state);
int ConvertQuadricElemAndNodeLabel(Model *model, NastranState *state);
float CheckNastranNumber(const char *text, int axis, NastranState *state);
// A coordinate field's value: blanks and the line end around it, one
// number in small, large or free field form (1.5, -.5, 7., 1.5E-3, 1.5D-3,
// 1.5d+3, NASTRAN's 1.5-3 and 15.-4), a blank field 0.0. 0, or
// NAS_NOT_A_NUMBER, or NAS_NUMBER_OUT_OF_RANGE beyond what a float holds
// (the value then 0.0).
enum { NAS_NOT_A_NUMBER = 1, NAS_NUMBER_OUT_OF_RANGE = 2 };
int NasConvertCoordinate(const char *text, float *value);
// Of the GRID cards that give one id, those at the same place are one node
// (the first card's); those at two places are refused. The number of cards
// merged.
int NasMergeRepeatedGrids(Model *model, NastranState *state);
// 'X', 'Y' or 'Z' for axis 1, 2 or 3 (any other axis: 'Z').
char NasAxisLetter(int axis);

int InitialHashTable(Model *model, NumberingHashTable *index);
// InitialHashTable that reports each repeated label to the state (may be null).
int NasBuildLabelIndex(Model *model, NumberingHashTable *index, NastranState *state);
int ConvertNodeLabelToID(NumberingHashTable *index, int label, int *id);
int DeleteNumberingHashTable(NumberingHashTable *index);

// Lookups by label: 0 on success, 1 for null arguments or a failed lookup.
int GetNodeLabelFromID(Model *model, int id, int *label);
int GetNodeIDFromLabel(Model *model, int label, int *id);
int GetElmentIDFromLabel(Model *model, int label, int *id);
int GetNodeIDOrCloestIDFromLabel(Model *model, int label, int *id, int *closest);
int GetElmentIDOrCloestIDFromLabel(Model *model, int label, int *id, int *closest);
int FindNodeMinLabel(Model *model);
int FindElmentMinLabel(Model *model);

// Reader helpers shared by its source files.

// Appends a formatted message (cut to the slot); beyond the last slot it is
// dropped.
void NasAddMessage(NastranState *state, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
// Copy of at most max characters of text with control characters removed,
// for quoting file text in a message.
void NasPrintable(const char *text, int max, char *out, int out_size);
// The next physical line, read ahead but not yet taken; null at the end of
// the file. A carriage return before the line end is dropped.
const char *NasPeekLine(NastranState *state);
// Takes the next physical line into buf (NAS_READ_SIZE bytes) and counts it;
// a line longer than the buffer loses its rest with a message.
bool NasTakeLine(NastranState *state, char *buf);
// Integer value of a field: leading blanks, optional sign, digits up to the
// first other character. 0 converted, 1 no digits (value 0), 2 outside the
// 32-bit range (value clamped), 3 other characters after the digits
// (value of the digits).
int NasFieldToInt(const char *text, int *value);
// True for a card name that holds a shell element family's (CQUAD...,
// CTRIA..., any case, stray bytes before it too) that no dispatch reads.
bool NasSkippedElementName(const char *field);
// Counts one such card under its name.
void NasCountSkippedCard(NastranState *state, const char *field);
// "CQUAD9 1147, CQUADR 3" (and the cards of names beyond the table); empty
// when none was passed over.
void NasSkippedCardsText(const NastranState *state, char *out, int out_size);
// True for field 1 of a card of this name: leading blanks, the name, then
// nothing but blanks or a large-field '*'.
bool NasCardIs(const char *field, const char *name);
// True for field 1 of a card named GRID in any case, in any field form.
bool NasGridName(const char *field);
// True for field 1 (or the first line) of an INCLUDE statement, any case.
bool NasIncludeCard(const char *field);
// The text of a label as written (sign and digits after leading blanks),
// for a message about a label no int holds.
void NasLabelText(const char *field, char *out, int out_size);
// Records one card of a refused kind; the first one's line is formatted.
void NasRefuse(NastranState *state, int kind, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The lines that say why the mesh read is not the file's: one per refused
// kind met, then, when some elements were kept but others dropped for
// nodes the file does not have, their count. Empty when none.
std::vector<std::string> NasRefusalLines(const NastranState *state);
// Those lines joined by "; " (empty when none), cut to out_size.
void NasRefusalText(const NastranState *state, char *out, int out_size);
// Name of the report beside the input file.
std::string NasReportPath(const char *path);
// Writes the stored messages to a report made anew beside the input (a link
// or FIFO under its name gives way); 1 when it cannot be made or not be
// written in full.
int NasWriteReport(const NastranState *state, const char *path);
// The same into a report a run keeps open (an earlier read made it), under
// a line naming the input file; whatever stands under the report's name by
// now is not written. Flushed: 1 when not written in full.
int NasAppendReport(const NastranState *state, const char *path, std::FILE *report);

// What a load leaves for a caller that tells the user about it.
struct NasLoadInfo {
  // in/out: the report the run keeps open. A read with problems appends
  // its lines to it; without one it makes the report anew, and with
  // keep_report hands it out here open (the caller closes it) unless it
  // could not be written whole.
  std::FILE *report;
  int keep_report;    // in
  // in: the run's solver carries the mesh's element ids in its output and
  // reads them back (the part): ids it cannot carry are refused.
  int solver_element_ids;
  int opened;         // out: the file could be opened
  int messages;       // out: report lines; 0 when the read had no problem
  int report_failed;  // out: the report could not be written
  int element_cards;  // out: elements read from the cards, before any is dropped for its nodes
  int no_memory;      // out: memory ran out: the file could not be read whole
  int not_regular;    // out: a FIFO, device or folder stands under the name: not opened
  int open_error;     // out: the system's error of an open that failed, else 0
  int skipped_cards;  // out: shell element cards not read (their elements are lost)
  char skipped_names[NAS_SKIPPED_TEXT_SIZE];  // out: their names and counts
  // out: why the mesh read is not the one the file describes (the refusal
  // lines joined); empty when it is.
  char refused[NAS_REFUSED_TEXT_SIZE];
};
// LoadNASFile that writes the report as asked and fills info (may be null).
Model *LoadNASFileReported(const char *path, Model *tmpl, NasLoadInfo *info);

#endif
