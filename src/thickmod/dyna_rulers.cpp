// Rulers: a column guide among a keyword's cards, or the opening line of a
// comment block, told apart by what follows them; and the doubt a tool line
// under a column guide leaves about the keywords after its cards.
#include <cstdio>
#include <string>

#include "console_text.h"
#include "dyna_internal.h"

namespace {

// The keywords read by the tool of their block: those whose tool is in doubt.
bool ReadByTool(const std::string &keyword) {
  return StartsWith(keyword, "*SET_PART") || StartsWith(keyword, "*PART") || StartsWith(keyword, "*MAT") ||
         StartsWith(keyword, "*SECTION_SHELL");
}

// Looks past the comment and blank lines after the ruler on line lineNumber,
// from the stream's position, for the line that decides: a data card (a
// guide) or a keyword line or the end (a comment block).
RulerRun ScanRun(std::FILE *stream, int lineNumber, int blockTool) {
  RulerRun run;
  run.through = lineNumber;
  std::string line;
  int number = lineNumber;
  while (DynaReadLine(stream, &line)) {
    ++number;
    if (!IsCommentLine(line) && !IsBlankLine(line)) {
      if (!IsKeywordLine(line)) run.kind = RULER_GUIDE;
      break;
    }
    run.through = number;
    const int tool = ToolLineClass(line);
    if (tool != DYNA_CLASS_NONE && tool != blockTool && run.tool_line == 0) {
      run.tool = tool;
      run.tool_line = number;
    }
  }
  if (run.kind == RULER_BLOCK) run.tool = run.tool_line = 0;
  return run;
}

}  // namespace

int RulerKind(RulerRun *run, std::FILE *stream, int lineNumber, int blockTool) {
  // A ruler within the run last decided shares its decision: every line
  // between it and the deciding line is a comment or blank.
  if (lineNumber > run->through) {
    const long at = stream ? std::ftell(stream) : -1L;
    if (at < 0) return RULER_BLOCK;
    *run = ScanRun(stream, lineNumber, blockTool);
    std::clearerr(stream);
    if (std::fseek(stream, at, SEEK_SET) != 0) run->kind = RULER_BLOCK;
  }
  return run->kind;
}

bool OpensCommentBlock(DeckReader &r) {
  if (!IsRulerLine(r.line)) return false;
  const bool decided = r.line_number <= r.rulers.through;
  DeckTool &tool = *r.tool;
  if (RulerKind(&r.rulers, r.stream, r.line_number, tool.cls) == RULER_BLOCK) return true;
  // A tool line of another tool under a guide: the keywords after these
  // cards would be the block's tool's by their place and that tool's by
  // the line.
  if (!decided && r.rulers.tool != DYNA_CLASS_NONE && tool.doubt_line == 0) {
    tool.doubt_line = r.line_number;
    tool.doubt_file = r.name;
    tool.doubt_tool = r.rulers.tool;
    tool.doubt_tool_line = r.rulers.tool_line;
  }
  return false;
}

std::string ToolName(int toolClass) {
  switch (toolClass) {
    case DYNA_CLASS_BLANK:
      return "BLANK";
    case DYNA_CLASS_PUNCH:
      return "PUNCH";
    case DYNA_CLASS_DIE:
      return "DIE";
    case DYNA_CLASS_UPPER:
      return "UPPER";
    case DYNA_CLASS_LOWER:
      return "LOWER";
    case DYNA_CLASS_NONE:
      return "no tool";
    default:
      return "(" + std::to_string(toolClass) + ")";
  }
}

int ToolDoubtFault(Dyna *dyna, const DeckReader &r) {
  const DeckTool &tool = *r.tool;
  if (tool.doubt_line == 0 || !ReadByTool(r.keyword)) return 0;
  DynaFault &f = dyna->fault;
  f.line = tool.doubt_line;
  SetFaultField(f.file, sizeof f.file, tool.doubt_file);
  const std::string where = r.name == tool.doubt_file ? std::string() : ConsoleText(r.name) + " ";
  const std::string owner = tool.cls == DYNA_CLASS_NONE ? "no tool's" : "the " + ToolName(tool.cls) + "'s";
  std::snprintf(f.text, sizeof f.text,
                "the ruler is a column guide, as cards of its keyword follow it, but its tool line %d names the %s: "
                "the %s on %sline %d is %s by its block and the %s's by that line; put the comment block "
                "before a keyword",
                tool.doubt_tool_line, ToolName(tool.doubt_tool).c_str(), ConsoleText(r.keyword).c_str(),
                where.c_str(), r.keyword_line, owner.c_str(), ToolName(tool.doubt_tool).c_str());
  return DYNA_TOOL_IN_DOUBT;
}
