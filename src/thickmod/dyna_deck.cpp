// Keyword deck: the loop over comment blocks and keywords, the tool class of
// a comment block and the dispatch of a keyword to its reader.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console_text.h"
#include "dyna_internal.h"

namespace {

struct ClassWord {
  const char *word;
  int toolClass;
};

const ClassWord kClassWords[] = {
    {"BLANK", DYNA_CLASS_BLANK}, {"PUNCH", DYNA_CLASS_PUNCH}, {"DIE", DYNA_CLASS_DIE},
    {"UPPER", DYNA_CLASS_UPPER}, {"LOWER", DYNA_CLASS_LOWER},
};

bool IsTokenSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// The second token of a comment line, or "".
std::string SecondToken(const std::string &line) {
  std::size_t i = 0;
  for (int k = 0; k < 2; ++k) {
    while (i < line.size() && IsTokenSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsTokenSeparator(line[i])) ++i;
    if (k == 1) return line.substr(start, i - start);
  }
  return std::string();
}

int TokenClass(const std::string &token) {
  for (const ClassWord &w : kClassWords) {
    if (StartsWith(token, w.word)) return w.toolClass;
  }
  if (token.size() == 3 && token[0] == '(' && token[2] == ')' && token[1] >= '1' && token[1] <= '7') {
    return token[1] - '0';
  }
  return DYNA_CLASS_NONE;
}

// Class of a line "$" + thirteen blanks + the tool's word, or 0.
int WordLineClass(const std::string &line) {
  static const std::string lead = "$             ";
  if (line.compare(0, lead.size(), lead) != 0) return DYNA_CLASS_NONE;
  const std::string rest = line.substr(lead.size());
  for (const ClassWord &w : kClassWords) {
    if (StartsWith(rest, w.word)) return w.toolClass;
  }
  return DYNA_CLASS_NONE;
}

// A section, marked when the blank's block gives it.
int BlankOrToolSection(Dyna *dyna, DeckReader &r, bool blank) {
  const int before = dyna->sections ? dyna->sections->count : 0;
  const int rc = SectionBlock(dyna, r);
  if (blank && dyna->sections && dyna->sections->count > before) dyna->sections->records[before].blank = 1;
  return rc;
}

// A material, its keyword marked when the blank's block gives it.
int BlankOrToolMaterial(Dyna *dyna, DeckReader &r, bool blank) {
  const int before = dyna->mat_keywords ? dyna->mat_keywords->count : 0;
  const int rc = MatBlock(dyna, r);
  if (blank && dyna->mat_keywords && dyna->mat_keywords->count > before) dyna->mat_keywords->records[before].blank = 1;
  return rc;
}

}  // namespace

bool NextLine(DeckReader &r) {
  bool tooLong = false;
  if (r.eof || !DynaReadLine(r.stream, &r.line, &tooLong)) {
    r.eof = true;
    r.too_long = r.too_long || tooLong;
    r.line.clear();
    return false;
  }
  ++r.line_number;
  return true;
}

std::string KeywordName(const std::string &line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  return line.substr(0, end);
}

bool FirstCard(DeckReader &r) {
  const std::string name = KeywordName(r.line);
  // A contact's _ID option puts an id and heading card first, as _TITLE does elsewhere.
  const bool title = EndsWith(name, "_TITLE") || (StartsWith(name, "*CONTACT") && EndsWith(name, "_ID"));
  if (!NextCard(r)) return false;
  return !title || NextCard(r);
}

int NumberFault(Dyna *dyna, const std::string &text, int lineNumber, const char *file) {
  return ShownNumberFault(dyna, text, ConsoleText(text), lineNumber, file);
}

int ShownNumberFault(Dyna *dyna, const std::string &text, const std::string &shown, int lineNumber,
                     const char *file) {
  dyna->fault.line = lineNumber;
  SetShownField(dyna->fault.text, sizeof dyna->fault.text, shown);
  SetFaultField(dyna->fault.file, sizeof dyna->fault.file, file);
  // A whole number that is no value only for its size: an id past the 32-bit range.
  double v = 0.0;
  const bool whole = ParseNumber(text, &v) && v == std::trunc(v);
  return whole && (v > INT_MAX || v < INT_MIN) ? int{DYNA_ID_OUT_OF_RANGE} : int{DYNA_NOT_A_NUMBER};
}

void SetFaultField(char *field, std::size_t size, const char *text) {
  SetShownField(field, size, ConsoleText(text));
}

void SetShownField(char *field, std::size_t size, const std::string &shown) {
  if (size == 0) return;
  if (shown.size() < size) {
    std::memcpy(field, shown.c_str(), shown.size() + 1);
    return;
  }
  // Shown text is ASCII but for whole UTF-8 characters: the cut goes back
  // over continuation bytes, and before an escape it would split.
  const char mark[] = " ...";
  std::size_t cut = size - sizeof mark;
  while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
  const std::size_t slash = shown.rfind('\\', cut);
  if (slash != std::string::npos && cut - slash < 4) cut = slash;
  std::memcpy(field, shown.data(), cut);
  std::memcpy(field + cut, mark, sizeof mark);
}

void KeepWord(char *field, std::size_t size, const std::string &word, int *bytes) {
  std::snprintf(field, size, "%s", word.c_str());
  *bytes = static_cast<int>(word.size() < 0x7fffffff ? word.size() : 0x7fffffff);
}

int CheckedCard(Dyna *dyna, const DeckReader &r, const Card &card) {
  return card.bad ? NumberFault(dyna, card.bad_text, r.line_number, r.name) : 0;
}

int LineTooLongFault(Dyna *dyna, const char *file, int lineNumber) {
  DynaFault &f = dyna->fault;
  f.line = lineNumber;
  SetFaultField(f.file, sizeof f.file, file);
  std::snprintf(f.text, sizeof f.text, "is longer than %d characters", static_cast<int>(DYNA_LINE_CAP));
  return DYNA_LINE_TOO_LONG;
}

bool NextCard(DeckReader &r) { return NextListCard(r, false); }

bool NextListCard(DeckReader &r, bool skipBlank) {
  while (NextLine(r)) {
    if (IsKeywordLine(r.line) || OpensCommentBlock(r)) return false;
    if (IsCommentLine(r.line) || (skipBlank && IsBlankLine(r.line))) continue;
    return true;
  }
  return false;
}

int ToolLineClass(const std::string &line) {
  if (StartsWith(line, "$                    (")) {
    const char c = line.size() > 22 ? line[22] : '\0';
    return c >= '1' && c <= '7' ? c - '0' : DYNA_CLASS_NONE;
  }
  return WordLineClass(line);
}

int CommentLineClass(const std::string &line, int toolClass) {
  const int named = ToolLineClass(line);
  if (named != DYNA_CLASS_NONE) toolClass = named;
  if (toolClass == DYNA_CLASS_NONE && IsCommentLine(line)) toolClass = TokenClass(SecondToken(line));
  return toolClass;
}

int ReadDynCommentBlock(Dyna *dyna, DeckReader &r, DeckTool *tool) {
  (void)dyna;
  const int line = r.line_number;
  int cls = DYNA_CLASS_NONE;
  do {
    cls = CommentLineClass(r.line, cls);
  } while (NextLine(r) && !IsKeywordLine(r.line));
  // A block naming no tool ends the target's: what it leaves out is named
  // once the mesh is read.
  if (cls != DYNA_CLASS_NONE) {
    tool->cut_line = 0;
  } else if (tool->cls == r.target && r.target != DYNA_CLASS_NONE) {
    tool->cut_line = line;
    tool->cut_file = r.name;
  }
  tool->cls = cls;
  // The block names the tool of the keywords after it.
  tool->doubt_line = 0;
  return 0;
}

namespace {

// Marks the reader's file as one that holds mesh or constraint keywords.
void NoteMeshKeyword(Dyna *dyna, const DeckReader &r) {
  const int block = MeshKeywordBlock(r.line);
  if (block == BLOCK_NONE || !dyna->files || r.file < 0) return;
  DynaFile &f = dyna->files->records[r.file];
  if (block == BLOCK_SPC) f.spc = 1;
  else f.mesh = 1;
}

// The value of the keyword line's LONG= option, or 0 when it has none.
char LongOption(const std::string &line) {
  for (std::size_t i = KeywordName(line).size(); i + 4 <= line.size(); ++i) {
    if (!StartsWith(line.substr(i), "LONG")) continue;
    std::size_t j = i + 4;
    while (j < line.size() && line[j] == ' ') ++j;
    if (j >= line.size() || line[j] != '=') continue;
    ++j;
    while (j < line.size() && line[j] == ' ') ++j;
    return j < line.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[j]))) : ' ';
  }
  return 0;
}

// 67 for the long format: its cards have 20-column fields, which the
// readers would take for two 10-column ones. The node and element cards
// of the mesh are read by their 20-column fields.
int LongFormatFault(Dyna *dyna, const DeckReader &r) {
  const std::string name = KeywordName(r.line);
  const char option = SameKeyword(name, "*KEYWORD") ? LongOption(r.line) : 0;
  if (option == 'S' || (option == 0 && !IsLongKeyword(r.line))) return 0;
  const int block = MeshKeywordBlock(r.line);
  if (option == 0 && (block == BLOCK_NODE || block == BLOCK_ELEMENT)) return 0;
  DynaFault &f = dyna->fault;
  f.line = r.line_number;
  SetFaultField(f.file, sizeof f.file, r.name);
  SetShownField(f.text, sizeof f.text,
                "\"" + ConsoleText(TrimBlanks(r.line)) +
                    "\" asks for the long format (20-column fields), which thickmod reads on *NODE and *ELEMENT_SHELL "
                    "cards only; write the deck and its includes in the standard format (LONG=S)");
  return DYNA_LONG_FORMAT;
}

}  // namespace

int ReadDynBlock(Dyna *dyna, DeckReader &r, int toolClass, int targetTool) {
  const std::string &k = r.line;
  const bool target = toolClass == targetTool;
  const bool blankOrTarget = target || toolClass == DYNA_CLASS_BLANK;
  r.keyword = KeywordName(k);
  r.keyword_line = r.line_number;
  NoteMeshKeyword(dyna, r);
  if (const int rc = LongFormatFault(dyna, r)) return rc;
  if (const int rc = ToolDoubtFault(dyna, r)) return rc;
  if (StartsWith(k, "*SET_PART")) {
    return PartSetBlock(dyna, r, toolClass, targetTool);
  } else if (StartsWith(k, "*PART")) {
    if (target) return PartBlock(dyna, r);
    return toolClass == DYNA_CLASS_BLANK ? BlankPartBlock(dyna, r) : OtherPartBlock(dyna, r, toolClass);
  } else if (StartsWith(k, "*MAT")) {
    if (blankOrTarget) return BlankOrToolMaterial(dyna, r, toolClass == DYNA_CLASS_BLANK);
  } else if (StartsWith(k, "*SECTION_SHELL")) {
    if (blankOrTarget) return BlankOrToolSection(dyna, r, toolClass == DYNA_CLASS_BLANK);
  } else if (StartsWith(k, "*CONTACT_DRAWBEAD")) {
    return DrawbeadBlock(dyna, r);
  } else if (StartsWith(k, "*CONTACT")) {
    return ContactBlock(dyna, r);
  } else if (StartsWith(k, "*CONSTRAINED_EXTRA_NODES_SET")) {
    return ConstrainedNodeSetBlock(dyna, r);
  } else if (StartsWith(k, "*SET_NODE_LIST")) {
    return SetNodeListBlock(dyna, r);
  } else if (StartsWith(k, "*DEFINE_CURVE")) {
    return DefineCurveBlock(dyna, r);
  } else if (SameKeyword(KeywordName(k), "*INCLUDE")) {
    // The other options (but the path and the transform) name no file to read here.
    return IncludeBlock(dyna, r);
  } else if (SameKeyword(KeywordName(k), "*INCLUDE_PATH") || SameKeyword(KeywordName(k), "*INCLUDE_PATH_RELATIVE")) {
    return IncludePathBlock(dyna, r);
  } else if (StartsWith(k, "*INCLUDE_TRANSFORM")) {
    return IncludeTransformBlock(dyna, r);
  }
  NextLine(r);
  return 0;
}

int ReadDeckLines(Dyna *dyna, DeckReader &r) {
  // Text of two bytes a character would read as no line of the deck.
  if (const char *encoding = UnreadEncoding(r.stream)) return EncodingFault(dyna, r.name, encoding);
  NextLine(r);
  while (!r.eof && !StartsWith(r.line, "*END")) {
    int rc = 0;
    if (OpensCommentBlock(r)) {
      rc = ReadDynCommentBlock(dyna, r, r.tool);
    } else if (IsKeywordLine(r.line)) {
      rc = ReadDynBlock(dyna, r, r.tool->cls, r.target);
    } else {
      NextLine(r);
    }
    // A doubt that arose among the cards of the keyword in hand is of that
    // keyword's own cards too.
    if (rc == 0) rc = ToolDoubtFault(dyna, r);
    if (rc != 0) return rc;
  }
  return r.too_long ? LineTooLongFault(dyna, r.name, r.line_number + 1) : 0;
}

int ReadDynFile(Dyna *dyna, std::FILE *deck, int targetTool, const char *deckName) {
  if (!dyna) return DYNA_NO_MEMORY;
  DeckTool tool;
  DeckReader r;
  r.stream = deck;
  r.tool = &tool;
  r.target = targetTool;
  FileIdentity(deck, &r.device, &r.inode);
  r.file = AddDynaFile(dyna, deckName ? deckName : "the deck", r.device, r.inode, 1);
  if (r.file < 0) return DYNA_NO_MEMORY;
  r.name = dyna->files->records[r.file].name;
  int rc = ReadDeckLines(dyna, r);
  dyna->files->records[r.file].lines = r.line_number;
  if (rc == 0) rc = ResolvePunchSet(dyna, targetTool);
  if (rc == 0) rc = JoinSetParts(dyna);
  return rc != 0 ? rc : SetLink(dyna);
}
