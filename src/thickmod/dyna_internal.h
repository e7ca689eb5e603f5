#ifndef QEN_DYNA_INTERNAL_H
#define QEN_DYNA_INTERNAL_H
// Line, card and table helpers shared by the deck and mesh readers.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dyna.h"
#include "qalloc.h"

// Reads one whole line and strips its "\n", "\r\n" or "\r"; false at end of file
// when nothing was read, and false with tooLong set (when given) for a line
// longer than DYNA_LINE_CAP, which is not read further. UTF-8 byte-order
// marks before the line, the file's first or any other, are read as nothing.
bool DynaReadLine(std::FILE *stream, std::string *line, bool *tooLong = nullptr);
// The same, giving the line end that was stripped ("", "\n", "\r\n" or "\r") and
// (when asked) how many marks stood before the line.
bool DynaReadLineEnd(std::FILE *stream, std::string *line, std::string *end, bool *tooLong = nullptr,
                     int *marks = nullptr);

bool IsKeywordLine(const std::string &line);
bool IsCommentLine(const std::string &line);
// "$---+----1": the ruler that opens a comment block, or a column guide.
bool IsRulerLine(const std::string &line);

// A ruler among a keyword's cards is a column guide when a data card
// follows it (past comment and blank lines) before the next keyword line,
// whatever those comment lines say; before a keyword line or the end it
// opens a comment block. The decision is made once for the comment and
// blank lines after a ruler, so that a run of rulers is read once.
enum { RULER_GUIDE = 1, RULER_BLOCK = 2 };
struct RulerRun {
  int through = 0;  // the last line the decision covers
  int kind = RULER_BLOCK;
  // A guide's first tool line of the comment block's form ("$" and
  // thirteen blanks and the tool's word, or the group form) that names
  // another tool than the block's: its class and line.
  int tool = 0, tool_line = 0;
};
// The kind of the ruler on line lineNumber of a block of the tool, just
// read from the stream, which is left where it was; a stream that cannot
// be set back takes the ruler for a comment block's.
int RulerKind(RulerRun *run, std::FILE *stream, int lineNumber, int blockTool);

// Keywords and the class words of comment blocks are matched without
// regard to the case of their letters, as the keyword format reads them.
bool StartsWith(const std::string &line, const char *prefix);
// True when s is longer than end and ends with it (case as StartsWith).
bool EndsWith(const std::string &s, const char *end);
bool SameKeyword(const std::string &a, const char *b);
// The text without its leading and trailing blanks and tabs.
std::string TrimBlanks(const std::string &text);
// True when the line holds blanks and tabs only.
bool IsBlankLine(const std::string &line);
// True when the line holds six or more whole numbers and nothing else: an
// element line (id, part, at least four nodes), never a card of its
// element, which has five values at the most.
bool LooksLikeElementLine(const std::string &line);
// The cards that follow each element line in a shell element keyword's
// form: a card of four thicknesses and an angle or a coordinate system id
// (_THICKNESS, _BETA, _MCID) and a card of the offset (_OFFSET, also after
// the thickness card). Other forms are not read.
struct ElementForm {
  bool read = true;
  bool thickness = false;
  bool mcid = false;  // the thickness card's fifth field is a coordinate system id
  bool offset = false;
  int Cards() const { return (thickness ? 1 : 0) + (offset ? 1 : 0); }
};
ElementForm ElementFormOf(const std::string &keywordLine);
// 70 naming the element keyword on the line of the file: a form not read.
int ElementFormFault(Dyna *dyna, const std::string &keywordLine, int lineNumber, const char *file);

// The mesh blocks a keyword line opens: the mesh reader reads their data
// lines from every file the deck reads.
enum MeshBlock { BLOCK_NONE, BLOCK_NODE, BLOCK_ELEMENT, BLOCK_SPC };
int MeshKeywordBlock(const std::string &keyword);

// Field widths of a card kind: the last width repeats to the end of the line.
struct CardWidths {
  const int *widths;
  int count;
  bool id_first;  // an id card: a blank first field means free format
};
extern const CardWidths kDeckCard;      // 10 columns
extern const CardWidths kPointCard;     // 20 columns (curve points)
extern const CardWidths kNodeCard;      // 8, 16, 16, 16, 8, 8
extern const CardWidths kWideNodeCard;  // 20 columns
extern const CardWidths kElementCard;   // 8 columns
extern const CardWidths kThicknessCard; // 16 columns (an element's thickness card)
extern const CardWidths kI10NodeCard;   // 10, 16, 16, 16, 10, 10 ("*NODE %")
extern const CardWidths kI10ElementCard;  // 10 columns ("*ELEMENT_SHELL %")
extern const CardWidths kWideElementCard;  // 20 columns ("*ELEMENT_SHELL +")

// One data card. A card with a comma is read by its comma-separated
// fields. A card without comma whose fixed fields are each blank or one
// whole number is read by those fields (a blank field gives the default);
// for an id card the first field must hold its number. Any other card is
// read as numbers separated by blanks or tabs.
struct Card {
  std::string text;
  bool fixed = false;               // read by fields (fixed or comma)
  std::vector<std::string> fields;  // fixed: trimmed field texts
  std::size_t next_field = 0;       // fixed: next field to read
  std::size_t cursor = 0;           // free: position after the last value read
  std::size_t token = 0;            // free: where the last value read starts
  CardWidths widths{};              // the fields it was read by, or tried
  bool bad = false;                 // a value read was not a number
  std::string bad_text;             // the first such value, or the first number where a whole one was due
  bool bad_is_number = false;       // bad_text is a number, not a whole one
};

// True for a keyword line whose "%" after the name asks for 10-column ids.
bool IsI10Keyword(const std::string &line);
// True for a keyword line whose "+" after the name asks for the long
// format's 20-column fields.
bool IsLongKeyword(const std::string &line);
// The fields of the element lines under the element keyword line.
CardWidths ElementCardWidths(const std::string &keyword);

Card MakeCard(const std::string &line, CardWidths widths);
// A node card: by its 8/16 fields, else by 20-column fields, else free.
Card MakeNodeCard(const std::string &line);
// A card after an element line (four thicknesses and an angle or id, or
// the offset alone): by 16-column fields, 20 in the long format.
enum { ELEMENT_CARD_FIELDS = 5 };
Card MakeElementCard(const std::string &line, bool wide);
// The next value's text; false when it is absent (blank field, end of card).
bool CardNext(Card &card, std::string *value);
// The next value, or the fallback when it is absent; a value that is not a
// number (or an integer beyond int) marks the card bad and gives the
// fallback.
int CardInt(Card &card, int fallback = 0);
double CardReal(Card &card, double fallback = 0.0);
// A real that gives an id: a whole number past the range of int marks the
// card bad as CardInt does.
double CardIdReal(Card &card, double fallback = 0.0);
// The value of a text taken with CardNext or CardNear, with the same rule.
int CardTextInt(Card &card, const std::string &text, int fallback = 0);
double CardTextReal(Card &card, const std::string &text, double fallback = 0.0);
// A value read only when it starts within the next 10 characters (a free
// card) or stands in the next field (a fixed card); with numberFirst the
// first non-blank character must start a number (a digit, a sign or a point).
bool CardNear(Card &card, bool numberFirst, std::string *value);
// The text that names the number out of range at [start, end) of a card:
// on a card without commas, where it crosses the edge of a field of the
// widths, its part in the first field that is out of range by itself (two
// full fields run together: "4294967298" of "         44294967298");
// else the number as written.
std::string OutOfRangeText(const std::string &card, std::size_t start, std::size_t end, CardWidths widths);
// A complete finite decimal number (sign, digits with an optional point, an
// optional exponent with letter E or D or a sign alone).
bool ParseNumber(const std::string &text, double *value);

// One element line: element id, part id and nodes 1 to 4 (a fourth node
// equal to the third, or none, makes a triangle; a missing value is 0),
// in fields of the widths. False, with the value in badText, when a value
// is not a number.
bool ReadElementLine(const std::string &line, DynaElement *element, std::string *badText,
                     CardWidths widths = kElementCard);

// Appends one zero-filled record to a counted array, doubling its room.
template <class T>
T *AppendRecord(T **array, int *count) {
  const int n = *count;
  if (n < 0 || n == 0x7fffffff) return nullptr;
  if (n == 0 || (n & (n - 1)) == 0) {
    const std::size_t room = n == 0 ? 1u : 2u * static_cast<std::size_t>(n);
    T *grown = QenResize(*array, room);
    if (!grown) return nullptr;
    *array = grown;
  }
  T *record = &(*array)[n];
  *record = T{};
  *count = n + 1;
  return record;
}

// Owned copy of a vector as a malloc'ed array (null for an empty vector);
// false on allocation failure.
template <class T>
bool CopyToArray(const std::vector<T> &values, T **out) {
  *out = nullptr;
  if (values.empty()) return true;
  *out = QenNew<T>(values.size());
  if (!*out) return false;
  for (std::size_t i = 0; i < values.size(); ++i) (*out)[i] = values[i];
  return true;
}

// Builds the sorted id map of (id, record index) pairs; false without memory.
bool MakeIdIndex(std::vector<std::pair<int, int>> &pairs, DynaIdIndex *index);
void FreeIdIndex(DynaIdIndex *index);
// Id range and id map of a table's records; 0 or 21.
template <class T>
int BuildIdIndex(const T *records, int count, int *minId, int *maxId, DynaIdIndex *index) {
  FreeIdIndex(index);
  if (count <= 0) return 0;
  std::vector<std::pair<int, int>> pairs;
  pairs.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) pairs.emplace_back(records[i].id, i);
  if (!MakeIdIndex(pairs, index)) return DYNA_NO_MEMORY;
  *minId = index->ids[0];
  *maxId = index->ids[index->count - 1];
  return 0;
}

// The tool of the block in hand; an included file starts with that of
// its *INCLUDE and keeps what its own blocks set to itself. A tool line of
// another tool under a ruler that is a column guide puts the tool of the
// keyword whose cards these are, and of the keywords after them until the
// next comment block, in doubt: a keyword read by its tool is then refused
// (68).
struct DeckTool {
  int cls = DYNA_CLASS_NONE;
  int doubt_line = 0;  // of that ruler (0: no doubt)
  const char *doubt_file = "";
  int doubt_tool = 0, doubt_tool_line = 0;  // the tool line's class and line
  // The comment block naming no tool that ended the target's block, while
  // the blocks after it name none: its line (0: none) and file.
  int cut_line = 0;
  const char *cut_file = "";
};

// Deck reading state of one file: the line in hand and whether the file
// has ended. An include reads its file with a reader of its own, and a
// tool of its own that starts as the including file's.
struct DeckReader {
  std::FILE *stream = nullptr;
  std::string line;
  int line_number = 0;  // of the line in hand, from 1
  bool eof = false;
  bool too_long = false;               // the file ended at a line past DYNA_LINE_CAP
  const char *name = "";               // of the file, for the messages
  int file = -1;                       // its entry in the job's file table
  unsigned long long device = 0, inode = 0;
  const DeckReader *parent = nullptr;  // the file whose *INCLUDE opened this one
  DeckTool *tool = nullptr;            // of the block in hand
  int target = DYNA_CLASS_PUNCH;
  std::string keyword;                 // the keyword in hand (its name) and its line
  int keyword_line = 0;
  RulerRun rulers;                     // the decision on the last ruler's run
};

// Reads the next line into the reader; false at the end of the deck.
bool NextLine(DeckReader &r);
// Reads the next line that is no comment: true for a data card, false for a
// keyword line, the ruler of a comment block (a ruler used as a column guide
// is a comment) or the end of the deck; blank cards are passed over when
// skipBlank is set.
bool NextListCard(DeckReader &r, bool skipBlank);
// The same for the cards of a keyword of fixed cards.
bool NextCard(DeckReader &r);
// True when the line in hand is a ruler that opens a comment block.
bool OpensCommentBlock(DeckReader &r);
// 68 when the tool of the keyword in hand is in doubt (see DeckTool) and
// the keyword is read by its tool; else 0.
int ToolDoubtFault(Dyna *dyna, const DeckReader &r);
// The first card of the keyword in hand, past its title card when the
// keyword has the _TITLE option; false as NextCard.
bool FirstCard(DeckReader &r);
// The keyword of a keyword line: its text up to the first blank.
std::string KeywordName(const std::string &line);
// Code 55 for a value that is not a number on the line of the file, 69 for
// a whole number past the 32-bit range; the value is kept for the message.
int NumberFault(Dyna *dyna, const std::string &text, int lineNumber, const char *file);
// The same with the value as the console shows it given apart.
int ShownNumberFault(Dyna *dyna, const std::string &text, const std::string &shown, int lineNumber,
                     const char *file);
// A name or a deck's word kept in a fault field as the console shows it
// (ConsoleText: escaped, and a long one cut with its length).
void SetFaultField(char *field, std::size_t size, const char *text);
// A text made of shown names and values (ConsoleText) kept in a fault
// field; one too long for it is cut where no character or escape is split,
// and says so.
void SetShownField(char *field, std::size_t size, const std::string &shown);
// The first bytes of a deck's word kept in a record's field, and its
// length, so that ConsoleTextOfKept shows it as ConsoleText would.
void KeepWord(char *field, std::size_t size, const std::string &word, int *bytes);
// 0, or 55 when a value of the card read from the reader's line was no
// number.
int CheckedCard(Dyna *dyna, const DeckReader &r, const Card &card);

// Tool class set by one comment line, given the class so far.
int CommentLineClass(const std::string &line, int toolClass);
// Class a tool line of the comment block's own form names, or 0.
int ToolLineClass(const std::string &line);
// The name of a tool class in messages: "PUNCH", "(3)", "no tool".
std::string ToolName(int toolClass);
int ReadDynCommentBlock(Dyna *dyna, DeckReader &r, DeckTool *tool);
int ReadDynBlock(Dyna *dyna, DeckReader &r, int toolClass, int targetTool);

// A *SET_PART keyword of any block, kept for the punch's set: 0, 21, 41
// (a set of the punch after its *PART), 55 or 66 (a form of the punch's
// that is not read, a range that names none).
int PartSetBlock(Dyna *dyna, DeckReader &r, int toolClass, int targetTool);
// The punch's set, once the deck is read: the set of the punch's block
// that no other set of its block adds, and the part ids and ranges it
// names through the sets it adds; 0, 21, 41 (two such sets), 55 (an added
// set's card that does not read) or 66 (an added set not defined or not
// read, a cycle).
int ResolvePunchSet(Dyna *dyna, int targetTool);
// True when the id lies in one of the punch set's ranges.
bool InSetRange(const DynaPartList *list, int id);
// 65 naming the first part of the punch that is the blank's too.
int CheckBlankInPunch(Dyna *dyna);
int PartBlock(Dyna *dyna, DeckReader &r);
// The parts of a part keyword of another tool's block, kept for the parts
// of the punch's set; cards that do not read are passed over.
int OtherPartBlock(Dyna *dyna, DeckReader &r, int toolClass);
// The parts of a *PART keyword of the blank's block, kept for the punch's
// set too.
int BlankPartBlock(Dyna *dyna, DeckReader &r);
int MatBlock(Dyna *dyna, DeckReader &r);
int Mat37Block(Dyna *dyna, DeckReader &r);
void SetDefaultMat(DynaMaterial *mat);
int SectionBlock(Dyna *dyna, DeckReader &r);
int ContactBlock(Dyna *dyna, DeckReader &r);
int DrawbeadBlock(Dyna *dyna, DeckReader &r);
int ConstrainedNodeSetBlock(Dyna *dyna, DeckReader &r);
int SetNodeListBlock(Dyna *dyna, DeckReader &r);
int NodeList(Dyna *dyna, DeckReader &r, std::vector<int> *ids);
// The numbers of a card, parted by blanks, tabs or commas, zeros kept; with
// signs a number may carry one. False, with the text, when one is not a
// whole number of digits or is past 2^31 - 1 (its text as OutOfRangeText
// gives it).
bool CardNumbers(const std::string &card, bool signs, std::vector<long long> *values, std::string *bad);
int DefineCurveBlock(Dyna *dyna, DeckReader &r);
int CurveData(Dyna *dyna, DeckReader &r, DynaCurve *curve);
int IncludeBlock(Dyna *dyna, DeckReader &r);
// 62 naming the keyword and its file: the offsets it gives are not applied.
int IncludeTransformBlock(Dyna *dyna, DeckReader &r);
// *INCLUDE_PATH and *INCLUDE_PATH_RELATIVE: each card names a folder in
// which later include names not found in the current directory are
// looked for; 0 or 21.
int IncludePathBlock(Dyna *dyna, DeckReader &r);
// The name under which an include card's file is opened: the name itself
// when something stands under it (or it is absolute, or no folder is
// given), else the first folder of the include paths that holds it, else
// the name.
std::string FindInclude(const Dyna *dyna, const std::string &name);
// The keywords and comment blocks of the reader's file up to "*END" or its
// end, each include read where it stands: 0 or the first reader's code.
int ReadDeckLines(Dyna *dyna, DeckReader &r);
// Code 63 for the line after the reader's last one.
int LineTooLongFault(Dyna *dyna, const char *file, int lineNumber);

// An open file of the deck, closed when it goes.
struct DynaStreamCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using DynaStream = std::unique_ptr<std::FILE, DynaStreamCloser>;

// Opens a file of the deck for reading: the stream, or null with the cause
// and whether the file is there but no regular file (a directory, FIFO or
// device is not read; a FIFO is not opened for a blocking read).
std::FILE *OpenDeckFile(const char *name, std::string *cause, bool *notRegular);
// The encoding of a file that its first bytes show and the readers do not
// read ("UTF-16", "UTF-32": a byte-order mark, or ASCII letters each with a
// zero byte), or null; the stream is set back where it was. 71 naming the
// file and its encoding.
const char *UnreadEncoding(std::FILE *stream);
int EncodingFault(Dyna *dyna, const char *file, const char *encoding);
// Identity of an open stream's file; false when it has none.
bool FileIdentity(std::FILE *stream, unsigned long long *device, unsigned long long *inode);
// The same of a named file.
bool NameIdentity(const char *name, unsigned long long *device, unsigned long long *inode);
// Entry of the file in the job's file table, added when it is new; -1
// without memory.
int AddDynaFile(Dyna *dyna, const char *name, unsigned long long device, unsigned long long inode, int deck);
// The names of the files read as the console shows them (ConsoleText), up
// to five and then how many more.
std::string FilesRead(const Dyna *dyna);
// Ids as "1, 2, 3", up to five and then how many more.
std::string IdList(const std::vector<int> &ids);
// The part ids of the mesh's elements, ascending, each once.
std::vector<int> MeshPartIds(const Dyna *dyna);
// Prints a warning for each part of a *PART of the punch's block that no
// element of the mesh has.
void WarnPunchPartsWithoutElements(const Dyna *dyna);
// Prints a warning for each comment block naming no tool that ended the
// punch's block, naming the parts of the blocks after it (up to one naming
// a tool) whose elements the punch leaves out and that join its mesh:
// share a node with it, or with such an element.
void WarnPartsLeftOutOfThePunch(const Dyna *dyna);
// The part ids the punch names, ascending, each once.
std::vector<int> PunchPartIds(const Dyna *dyna);
// The line of code 13, 31, 32 or 60 from what the deck names and what the
// files read hold; empty for another code or before the deck is read.
std::string DynaMeshCause(const Dyna *dyna, int code);

// Appends the file name on one card of an *INCLUDE to name; true when the
// card ends with a blank and "+", so that the name goes on in the next.
bool IncludeNameCard(const std::string &card, std::string *name);

// Node-set entry with the id, made (empty) when absent; null without memory.
DynaNodeSet *FindOrAddNodeSet(Dyna *dyna, int id);

// Reverses an element's node order: 1 2 3 4 -> 4 3 2 1, 1 2 3 -> 3 2 1.
void ReverseElement(DynaElement *e);
// Makes the selected elements of each edge-connected patch run their shared
// edges in opposite directions, keeping the side most of the patch faces,
// and then turns each patch whose mean orientation in the x-y plane is
// negative: 0, or 57 naming the two elements of an element given twice, an
// element for an edge of three elements or a one-sided patch.
int OrientPatches(Dyna *dyna);

// Joins the parts of the punch's part set that have no *PART of the punch
// to its part list; 0 or 21.
int JoinSetParts(Dyna *dyna);
// The mesh's parts within the ranges of a _GENERATE set join the punch; 0 or 21.
int JoinSetRanges(Dyna *dyna);
// Sections and materials of the blank's and the target's parts by their
// ids, and the blank's own section and material.
void LinkParts(Dyna *dyna);
// 0; 52 naming a part of the blank or the target whose section or
// material id no keyword read has (or a rigid tool's part when the blank
// has no material); 64 naming a part whose material is a keyword not read.
int CheckPartRecords(Dyna *dyna);
// True for a rigid material keyword, which marks a tool's part.
bool IsRigidMaterial(const char *keyword);
// Largest-magnitude ordinate of a curve, with its sign; 0.0 without points.
double CurvePeak(const DynaCurve *curve);

#endif
