// Keyword deck: the loop over comment blocks and keywords, the tool class of
// a comment block and the dispatch of a keyword to its reader.
#include <cstdio>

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
  if (r.eof || !DynaReadLine(r.stream, &r.line)) {
    r.eof = true;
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

int NumberFault(Dyna *dyna, const std::string &text, int lineNumber) {
  dyna->fault.line = lineNumber;
  std::snprintf(dyna->fault.text, sizeof dyna->fault.text, "%s", text.c_str());
  return DYNA_NOT_A_NUMBER;
}

int CheckedCard(Dyna *dyna, const DeckReader &r, const Card &card) {
  return card.bad ? NumberFault(dyna, card.bad_text, r.line_number) : 0;
}

bool NextCard(DeckReader &r) {
  while (NextLine(r)) {
    if (!IsCommentLine(r.line)) return !IsKeywordLine(r.line);
  }
  return false;
}

bool NextListCard(DeckReader &r, bool skipBlank) {
  while (NextLine(r)) {
    if (IsKeywordLine(r.line) || IsRulerLine(r.line)) return false;
    if (IsCommentLine(r.line) || (skipBlank && IsBlankLine(r.line))) continue;
    return true;
  }
  return false;
}

int CommentLineClass(const std::string &line, int toolClass) {
  if (StartsWith(line, "$                    (")) {
    const char c = line.size() > 22 ? line[22] : '\0';
    if (c >= '1' && c <= '7') toolClass = c - '0';
  } else {
    const int word = WordLineClass(line);
    if (word != DYNA_CLASS_NONE) toolClass = word;
  }
  if (toolClass == DYNA_CLASS_NONE && IsCommentLine(line)) toolClass = TokenClass(SecondToken(line));
  return toolClass;
}

int ReadDynCommentBlock(Dyna *dyna, DeckReader &r, int *toolClass) {
  (void)dyna;
  int cls = DYNA_CLASS_NONE;
  do {
    cls = CommentLineClass(r.line, cls);
  } while (NextLine(r) && !IsKeywordLine(r.line));
  *toolClass = cls;
  return 0;
}

int ReadDynBlock(Dyna *dyna, DeckReader &r, int toolClass, int targetTool) {
  const std::string &k = r.line;
  const bool target = toolClass == targetTool;
  const bool blankOrTarget = target || toolClass == DYNA_CLASS_BLANK;
  if (StartsWith(k, "*SET_PART_LIST")) {
    if (target) return SetPartListBlock(dyna, r);
  } else if (StartsWith(k, "*PART")) {
    if (target) return PartBlock(dyna, r);
    if (toolClass == DYNA_CLASS_BLANK) return BlankPartBlock(dyna, r);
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
    // *INCLUDE_PATH and the other options name no mesh file.
    return IncludeBlock(dyna, r);
  }
  NextLine(r);
  return 0;
}

int ReadDynFile(Dyna *dyna, std::FILE *deck, int targetTool) {
  if (!dyna) return DYNA_NO_MEMORY;
  DeckReader r;
  r.stream = deck;
  NextLine(r);
  int toolClass = DYNA_CLASS_NONE;
  while (!r.eof && !StartsWith(r.line, "*END")) {
    int rc = 0;
    if (IsRulerLine(r.line)) {
      rc = ReadDynCommentBlock(dyna, r, &toolClass);
    } else if (IsKeywordLine(r.line)) {
      rc = ReadDynBlock(dyna, r, toolClass, targetTool);
    } else {
      NextLine(r);
    }
    if (rc != 0) return rc;
  }
  return SetLink(dyna);
}
