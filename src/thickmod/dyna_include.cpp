// *INCLUDE: the named file's cards are read where the card stands, as the
// deck's own, starting in the tool class of the block it stands in.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "dyna_internal.h"

namespace {

// Files of one chain of includes, the deck among them: a longer chain is
// taken for a cycle through names that differ.
const int kDeepestChain = 64;

bool SameFile(const DeckReader &r, unsigned long long device, unsigned long long inode) {
  return (r.device || r.inode) && r.device == device && r.inode == inode;
}

// The name of the include keyword's file, from the card after the keyword;
// false when the block has no card. Its cards end, as a list's do, at a
// keyword line or at the ruler that opens a comment block, which is left
// for the deck's loop to read; a ruler used as a column guide is a comment.
bool IncludeName(DeckReader &r, std::string *name) {
  if (!NextListCard(r, false)) return false;
  while (IncludeNameCard(r.line, name) && NextListCard(r, false)) {
  }
  return true;
}

// text: as the console shows it, its names and words escaped and cut.
int IncludeFault(Dyna *dyna, int code, const char *file, int line, const std::string &text) {
  DynaFault &f = dyna->fault;
  f.line = line;
  SetFaultField(f.file, sizeof f.file, file);
  SetShownField(f.text, sizeof f.text, text);
  return code;
}

// 61: the file names one that is being read, which would include it again.
// The chain is shown as one text, cut as a name is.
int CycleFault(Dyna *dyna, const DeckReader &r, int line, const std::string &name) {
  std::string chain = name;
  for (const DeckReader *p = &r; p; p = p->parent) chain = std::string(p->name) + " > " + chain;
  return IncludeFault(dyna, DYNA_INCLUDE_CYCLE, r.name, line,
                      ConsoleText(name) + ", which is being read (" + ConsoleText(chain) + ")");
}

// The include folders as a list for a message, as the console shows it:
// each name cut as a name is.
std::string PathsText(const DynaFileTable *t) {
  std::string text;
  for (int i = 0; i < t->path_count; ++i) text += std::string(i ? ", " : "") + ConsoleText(t->paths[i]);
  return text;
}

// Reads the named file where the include stands.
int ReadInclude(Dyna *dyna, DeckReader &r, const std::string &card, int line) {
  const std::string name = FindInclude(dyna, card);
  std::string cause;
  bool notRegular = false;
  DynaStream f(OpenDeckFile(name.c_str(), &cause, &notRegular));
  if (!f) {
    const DynaFileTable *t = dyna->files;
    // A name not found says where else it was looked for.
    if (!notRegular && name == card && t && t->path_count > 0 && card[0] != '/')
      cause += std::string(" (nor in the *INCLUDE_PATH folder") + (t->path_count > 1 ? "s " : " ") + PathsText(t) + ")";
    return IncludeFault(dyna, notRegular ? int{DYNA_INCLUDE_NOT_A_MESH} : int{DYNA_MESH_NOT_OPENED}, name.c_str(), line,
                        cause);
  }
  DeckReader in;
  FileIdentity(f.get(), &in.device, &in.inode);
  // A deck that holds its own mesh may name itself, as the mesh file: it is read already.
  if (SameFile(r, in.device, in.inode)) return 0;
  int chain = 1;
  for (const DeckReader *p = r.parent; p; p = p->parent, ++chain) {
    if (SameFile(*p, in.device, in.inode)) return CycleFault(dyna, r, line, name);
  }
  if (chain >= kDeepestChain)
    return IncludeFault(dyna, DYNA_INCLUDE_CYCLE, r.name, line,
                        ConsoleText(name) + ", which would be file " + std::to_string(chain + 1) +
                            " of one chain of includes (" +
                            std::to_string(kDeepestChain) + " at most)");
  in.file = AddDynaFile(dyna, name.c_str(), in.device, in.inode, 0);
  if (in.file < 0) return DYNA_NO_MEMORY;
  in.stream = f.get();
  in.name = dyna->files->records[in.file].name;
  in.parent = &r;
  // The file's comment blocks set the tool of its own keywords only: the
  // block of the *INCLUDE goes on after it in its class, and a block of the
  // file does not end the doubt of the *INCLUDE's block. A doubt the file
  // leaves open, which no block of its own ended, stays.
  DeckTool tool = *r.tool;
  in.tool = &tool;
  in.target = r.target;
  const int rc = ReadDeckLines(dyna, in);
  if (r.tool->doubt_line == 0 && tool.doubt_line != 0) {
    tool.cls = r.tool->cls;
    *r.tool = tool;
  }
  DynaFile &read = dyna->files->records[in.file];
  if (in.line_number > read.lines) read.lines = in.line_number;
  return rc;
}

}  // namespace

std::string FindInclude(const Dyna *dyna, const std::string &name) {
  const DynaFileTable *t = dyna ? dyna->files : nullptr;
  struct stat st {};
  if (!t || t->path_count == 0 || name.empty() || name[0] == '/' || lstat(name.c_str(), &st) == 0) return name;
  for (int i = 0; i < t->path_count; ++i) {
    std::string folder = t->paths[i];
    if (folder.empty()) continue;
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + name;
    if (lstat(path.c_str(), &st) == 0) return path;
  }
  return name;
}

int IncludePathBlock(Dyna *dyna, DeckReader &r) {
  DynaFileTable *t = dyna->files;
  while (NextListCard(r, true)) {
    const std::string folder = TrimBlanks(r.line);
    if (!t) continue;
    char *copy = QenNew<char>(folder.size() + 1);
    if (!copy) return DYNA_NO_MEMORY;
    folder.copy(copy, folder.size());
    char **grown = AppendRecord(&t->paths, &t->path_count);
    if (!grown) {
      std::free(copy);
      return DYNA_NO_MEMORY;
    }
    *grown = copy;
  }
  return 0;
}

bool IncludeNameCard(const std::string &card, std::string *name) {
  // A name too long for one card goes on in the next after a blank and "+".
  std::string text = TrimBlanks(card);
  const bool more = text.size() > 1 && text.compare(text.size() - 2, 2, " +") == 0;
  if (more) text = TrimBlanks(text.substr(0, text.size() - 1));
  *name += text;
  return more;
}

int IncludeBlock(Dyna *dyna, DeckReader &r) {
  const int line = r.line_number;
  // Each name card of the block names one more file, read in turn; a blank
  // card names none.
  bool carded = false, named = false;
  int rc = 0;
  for (std::string name; rc == 0 && IncludeName(r, &name); name.clear()) {
    carded = true;
    if (!name.empty()) {
      named = true;
      rc = ReadInclude(dyna, r, name, line);
    }
    if (r.eof || IsKeywordLine(r.line) || IsRulerLine(r.line)) break;
  }
  if (rc == 0 && carded && !named)
    return IncludeFault(dyna, DYNA_MESH_NOT_OPENED, r.name, line,
                        "the *INCLUDE on line " + std::to_string(line) + " names no file");
  return rc;
}

int IncludeTransformBlock(Dyna *dyna, DeckReader &r) {
  const int line = r.line_number;
  const std::string keyword = KeywordName(r.line);
  std::string name;
  IncludeName(r, &name);
  return IncludeFault(dyna, DYNA_INCLUDE_TRANSFORM, r.name, line,
                      ConsoleText(keyword) + " " + ConsoleText(name) +
                          " is not read: its offsets and transformation would not be applied");
}
