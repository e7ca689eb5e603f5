// The thickness copy of the mesh files: every shell element block becomes a
// *ELEMENT_SHELL_THICKNESS block carrying the computed nodal thicknesses.
// The copy holds the lines of every file read that holds mesh keywords, in
// the order read, so that it can stand in for the includes of those files.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console_text.h"
#include "dyna_internal.h"
#include "output_files.h"
#include "thickmod_run.h"
#include "working_files.h"

namespace {

const char kMark[] = "\xEF\xBB\xBF";
const char kCreated[] = "$   Created by QEN Blank Size and Thickness Module \n";
const char kColumns[] = "$          THIC1           THIC2           THIC3           THIC4             PSI \n";

// Fifth field of an old thickness card (its angle), as written there, or
// empty when it is blank or absent.
std::string OldAngle(const std::string &card, bool wide) {
  Card c = MakeElementCard(card, wide);
  std::string value;
  for (int k = 0; k < ELEMENT_CARD_FIELDS; ++k)
    if (!CardNext(c, &value)) value.clear();
  return value;
}

// A value right-aligned in its field of width columns after at least one
// blank, so that a reader by the columns and one that splits at blanks read
// the same number: nine decimals where they fit, fewer where a sign or a
// three-digit exponent takes the room.
std::string ValueField(double value, int width) {
  char buf[64];
  for (int digits = 9;; --digits) {
    std::snprintf(buf, sizeof buf, "%*.*E", width, digits, value);
    if (buf[0] == ' ' || digits == 0) return buf;
  }
}

// A value kept as written, in its field as ValueField puts a number; one
// written too long for that is put as ValueField puts its number.
std::string TextField(const std::string &text, int width) {
  double value = 0.0;
  if (static_cast<int>(text.size()) >= width && ParseNumber(text, &value)) return ValueField(value, width);
  return std::string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 1, ' ') + text;
}

// The keyword of the copy's block: a card of thicknesses follows each
// element line, the offset card after it when the form has one; a block of
// coordinate system ids keeps them. The format mark stays.
std::string CopyKeyword(const ElementForm &form, bool i10, bool wide) {
  std::string k = form.mcid ? "*ELEMENT_SHELL_MCID" : "*ELEMENT_SHELL_THICKNESS";
  if (form.offset) k += "_OFFSET";
  return k + (wide ? " +" : i10 ? " %" : " ") + "\n";
}

using FileIds = std::vector<std::pair<unsigned long long, unsigned long long>>;

struct Copy {
  std::FILE *in = nullptr, *out = nullptr;
  const double *thickness = nullptr;
  int count = 0;
  const MeshTable *nodes = nullptr;
  const Dyna *dyna = nullptr;
  bool mesh_blocks_only = false;    // of the deck only the lines of its mesh keywords
  const FileIds *copied = nullptr;  // the files whose lines the copy holds
  bool first = false;               // the copy's first file: its byte-order mark is kept
  std::string line;  // whole, as the mesh reader reads it
  std::string mark;  // the byte-order marks before it that the copy keeps
  std::string end;   // its line end as read: "\n", "\r\n", "\r" or none
  std::string eol = "\n";  // the file's line end, for the lines written here
  int line_number = 0;
  bool eof = false;
  bool too_long = false;  // the file ended at a line too long to read
  int bad_line = 0;  // element line that could not be read
  bool i10 = false;  // the block's ids fill 10 columns
  bool wide = false;  // the block's fields fill 20 columns
  CardWidths widths = kElementCard;
  bool in_mesh_block = false;
  RulerRun rulers;  // the decision on the last ruler's run, as the deck reader made it

  bool held = false;  // the line in hand is read again by the next Next()

  void Next() {
    if (held) {
      held = false;
      return;
    }
    bool cut = false;
    int marks = 0;
    eof = !DynaReadLineEnd(in, &line, &end, &cut, &marks);
    // The copy starts as the file it copies first does; a later file's
    // first mark would be no mark but bytes before a keyword. The other
    // marks stay with their line, as it stands.
    const int lead = line_number == 0 && marks > 0 ? 1 : 0;
    if (lead && first) std::fputs(kMark, out);
    mark.clear();
    for (int k = lead; k < marks; ++k) mark += kMark;
    too_long = too_long || cut;
    if (eof) return;
    ++line_number;
    if (!end.empty()) eol = end;
  }
  // A line of the copy's own, ending as the file's lines end.
  void Put(const char *text) {
    const std::size_t n = std::strlen(text);
    const bool newline = n > 0 && text[n - 1] == '\n';
    std::fwrite(text, 1, newline ? n - 1 : n, out);
    if (newline) std::fputs(eol.c_str(), out);
  }
  // A line as read; a last line without end gets one, as lines follow.
  void PutText(const std::string &text, const std::string &lineEnd) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputs(lineEnd.empty() ? eol.c_str() : lineEnd.c_str(), out);
  }
  void PutLine() {
    std::fputs(mark.c_str(), out);
    PutText(line, end);
  }
  bool Copies(const std::string &name) const;
  void Include();
  double At(int node_id) const {
    // The solver's thickness array follows the writer's numbering.
    const int r = MeshIndex(nodes, node_id);
    const int i = r >= 0 && nodes->nodes[r].selected && nodes->selected_index ? nodes->selected_index[r] : -1;
    return i >= 0 && i < count ? thickness[i] : 0.0;
  }
  struct Kept {
    std::string mark, text, end;
  };
  bool NextCard(std::vector<Kept> *between);
  void PutKept(const std::vector<Kept> &lines) {
    for (const Kept &k : lines) {
      std::fputs(k.mark.c_str(), out);
      PutText(k.text, k.end);
    }
  }
  int Element(const ElementForm &form);
  int Block(const ElementForm &form);
  int Run();
};

// The next card of the element in hand, the comment and blank lines before
// it kept in *between; false at a keyword line in its place, which ends the
// block, at the next element line (held for the block: the card was not
// given, or a blank line stood for it), or at the end.
bool Copy::NextCard(std::vector<Kept> *between) {
  for (Next(); !eof && (IsCommentLine(line) || IsBlankLine(line)); Next()) between->push_back({mark, line, end});
  if (!eof && LooksLikeElementLine(line)) {
    held = true;
    return false;
  }
  return !eof && line[0] != '*';
}

// One element line, read as the mesh reader reads it, and its thicknesses;
// the card the form gives them on is dropped but for its fifth field (the
// angle or coordinate system id), the offset card kept. -1 when the line in
// hand ends the block.
int Copy::Element(const ElementForm &form) {
  DynaElement e{};
  if (!ReadElementLine(line, &e, nullptr, widths)) {
    bad_line = line_number;
    return 3;
  }
  PutLine();
  std::string fifth;
  bool more = true;
  // The lines before the card stay before it; where no card follows, a
  // blank line that stood for it is the card written here.
  std::vector<Kept> between, after;
  if (form.thickness) {
    more = NextCard(&between);
    if (more) fifth = OldAngle(line, wide);
    const auto blank = std::find_if(between.begin(), between.end(), [](const Kept &k) { return IsBlankLine(k.text); });
    if (!more && blank != between.end()) {
      after.assign(blank + 1, between.end());
      between.erase(blank, between.end());
    }
  }
  const int n4 = e.node_count == 4 ? e.nodes[3] : e.nodes[2];
  // Long element lines keep their keyword's mark, so the thickness card
  // takes that format's 20-column fields too.
  const int width = wide ? 20 : 16;
  std::string card;
  for (const double t : {At(e.nodes[0]), At(e.nodes[1]), At(e.nodes[2]), At(n4)}) card += ValueField(t, width);
  if (!fifth.empty()) card += TextField(fifth, width);
  PutKept(between);
  Put((card + "\n").c_str());
  PutKept(after);
  if (form.offset) {
    std::vector<Kept> lines;
    if (more) more = NextCard(&lines);
    PutKept(lines);
    if (more) PutLine();
    // Not given before the next element line, the offset card takes its
    // default: a blank card.
    else if (held) Put("\n");
  }
  if (held) return 0;  // the next element line, in hand
  return more && !eof ? 0 : -1;
}

// From the line after the keyword to the next keyword line or the end.
int Copy::Block(const ElementForm &form) {
  Put(kCreated);
  Put(CopyKeyword(form, i10, wide).c_str());
  for (Next(); !eof && line[0] != '*'; Next()) {
    if (line[0] == '$') {
      PutLine();
      if (!form.thickness) Put(kColumns);
      continue;
    }
    if (IsBlankLine(line)) {
      PutLine();
      continue;
    }
    const int rc = Element(form);
    if (rc > 0) return rc;
    if (rc < 0) break;  // the line in hand ends the block
  }
  return 0;
}

bool Copy::Copies(const std::string &name) const {
  unsigned long long device = 0, inode = 0;
  // The name is looked for as the deck reader looked for it.
  if (!copied || !NameIdentity(FindInclude(dyna, name).c_str(), &device, &inode)) return false;
  for (const auto &id : *copied)
    if (id.first == device && id.second == inode) return true;
  return false;
}

// An *INCLUDE with its name cards; the cards of a file whose lines the copy
// holds become comment lines, so that the copy does not read that file
// again, and so does the keyword when each file it names is such a file.
void Copy::Include() {
  struct Held {
    std::string text, end;
    bool card;  // a name card, not a comment
    bool commented;
  };
  std::vector<Held> held{{mark + line, end, true, false}};
  std::size_t from = 1;  // the cards of the name being read
  std::string name;
  bool any = false, all = true;  // of the names: one read, each copied
  const auto named = [&] {
    const bool copiedHere = Copies(name);
    for (std::size_t k = from; k < held.size(); ++k) held[k].commented = copiedHere && held[k].card;
    if (!name.empty()) {
      any = true;
      all = all && copiedHere;
    }
    from = held.size();
    name.clear();
  };
  // The cards end where the deck reader's do: at a keyword line or at the
  // ruler of a comment block, not at one used as a column guide.
  for (Next(); !eof && !IsKeywordLine(line) &&
               !(IsRulerLine(line) && RulerKind(&rulers, in, line_number, DYNA_CLASS_NONE) != RULER_GUIDE);
       Next()) {
    const bool comment = IsCommentLine(line);
    held.push_back({mark + line, end, !comment, false});
    if (!comment && !IncludeNameCard(line, &name)) named();
  }
  named();
  held[0].commented = any && all;
  for (const Held &h : held) PutText((h.commented ? "$ " : "") + h.text, h.end);
}

int Copy::Run() {
  Next();
  while (!eof) {
    if (StartsWith(line, "*END")) break;
    if (!StartsWith(line, "*ELEMENT_SHELL")) {
      if (IsKeywordLine(line)) {
        in_mesh_block = MeshKeywordBlock(line) != BLOCK_NONE;
        if (!mesh_blocks_only && SameKeyword(KeywordName(line), "*INCLUDE")) {
          Include();
          continue;
        }
      }
      if (!mesh_blocks_only || in_mesh_block) PutLine();
      Next();
      continue;
    }
    ElementForm form = ElementFormOf(line);
    // The mesh reader refuses a form not read; a copy of one alone takes
    // its lines for the plain form's.
    if (!form.read) form = ElementForm();
    i10 = IsI10Keyword(line);
    wide = IsLongKeyword(line);
    widths = ElementCardWidths(line);
    const int rc = Block(form);
    if (rc) return rc;
  }
  // A read error ends the lines as the end of the file would: not a whole copy.
  return std::ferror(out) || std::ferror(in) || too_long ? 1 : 0;
}

// How one file is copied.
struct CopyOf {
  const char *name;
  bool mesh_blocks_only;
  const FileIds *copied;
  bool first;  // the copy's first file
};

// The copy of one mesh stream; on failure the cause for the message.
// The line end of the mesh file, for the closing line, into eol.
int CopyMesh(const double *nodeThickness, int selectedNodeCount, std::FILE *meshStream, std::FILE *outStream,
             const Dyna *dyna, const CopyOf &of, std::string *cause, std::string *eol = nullptr) {
  Copy c;
  c.in = meshStream;
  c.out = outStream;
  c.thickness = nodeThickness;
  c.count = nodeThickness ? selectedNodeCount : 0;
  c.nodes = dyna ? dyna->node_table : nullptr;
  c.dyna = dyna;
  c.mesh_blocks_only = of.mesh_blocks_only;
  c.copied = of.copied;
  c.first = of.first;
  errno = 0;
  const int rc = c.Run();
  if (eol) *eol = c.eol;
  if (rc == 3) {
    *cause = "element line " + std::to_string(c.bad_line) + " of " + of.name + " cannot be read";
  } else if (c.too_long) {
    *cause = "line " + std::to_string(c.line_number + 1) + " of " + of.name + " is longer than " +
             std::to_string(static_cast<int>(DYNA_LINE_CAP)) + " characters";
  } else if (rc != 0) {
    *cause = std::ferror(meshStream) ? std::string(of.name) + " cannot be read" : std::strerror(errno ? errno : EIO);
  }
  return rc;
}


// Writes the whole copy into the open temporary file: the files read that
// hold mesh keywords, each as read (of the deck its mesh keywords' lines),
// and the closing line; 0, 1 or 3.
int WriteCopy(std::FILE *out, const double *nodeThickness, int selectedNodeCount, const Dyna *dyna,
              std::string *cause) {
  std::vector<std::pair<const DynaFile *, DynaStream>> files;
  FileIds ids;
  for (int i = 0; dyna->files && i < dyna->files->count; ++i) {
    const DynaFile *f = &dyna->files->records[i];
    if (!f->mesh) continue;
    std::string why;
    bool notRegular = false;
    DynaStream in(OpenDeckFile(f->name, &why, &notRegular));
    if (!in) {
      *cause = std::string(f->name) + (notRegular ? " " : ": ") + why;
      return 1;
    }
    ids.emplace_back();
    FileIdentity(in.get(), &ids.back().first, &ids.back().second);
    files.emplace_back(f, std::move(in));
  }
  if (files.empty()) {
    *cause = "no file read holds a *NODE or *ELEMENT_SHELL keyword";
    return 1;
  }
  std::string eol;
  for (const auto &f : files) {
    const CopyOf of{f.first->name, f.first->deck != 0, &ids, &f == &files.front()};
    const int rc = CopyMesh(nodeThickness, selectedNodeCount, f.second.get(), out, dyna, of, cause, &eol);
    if (rc != 0) return rc;
  }
  errno = 0;
  const std::string closing = "*END " + eol;
  // What is still buffered is written, and its failure found, by the close.
  if (std::fputs(closing.c_str(), out) < 0 || std::ferror(out)) {
    *cause = std::strerror(errno ? errno : EIO);
    return 1;
  }
  return 0;
}

}  // namespace

bool ThicknessFileName(const char *deckName, char *out, std::size_t size) {
  const std::size_t n = deckName ? std::strlen(deckName) : 0;
  if (n <= 4) return false;
  const int written = std::snprintf(out, size, "%.*s_thickness.mod", static_cast<int>(n - 4), deckName);
  return written > 0 && static_cast<std::size_t>(written) < size;
}

int GenerateThicknessOutputFile(const int *, const double *nodeThickness, int selectedNodeCount,
                                std::FILE *meshStream, std::FILE *outStream, const Dyna *dyna) {
  std::string cause;
  return CopyMesh(nodeThickness, selectedNodeCount, meshStream, outStream, dyna,
                  {"the mesh file", false, nullptr, true}, &cause);
}

void RemoveThicknessFiles(const char *deckName) {
  char name[512];
  if (!ThicknessFileName(deckName, name, sizeof name)) return;
  RemoveEarlierOutput(name);
}

int UpdateOutputFile(const char *deckName, const int *, const double *nodeThickness, int selectedNodeCount,
                     const double *, const double *, int, const Dyna *dyna, const OutputSeam *seam) {
  char name[512];
  if (!dyna || !dyna->files || !ThicknessFileName(deckName, name, sizeof name)) return 1;
  // No name until whole, so that no cut copy ever stands under the final
  // name, and nothing put there during the run is replaced.
  OutputFile made;
  made.seam = seam;
  std::string cause;
  int rc = 1;
  std::FILE *out = BeginOutputStream(name, "w", &made);
  if (!out) {
    const int error = errno, fault = OutputBeginFault(error);
    cause = fault == OUTPUT_FAILED ? std::string(name) + ": " + std::strerror(error)
                                   : OutputFaultText(fault, name, error);
  } else {
    try {
      rc = WriteCopy(out, nodeThickness, selectedNodeCount, dyna, &cause);
    } catch (const std::bad_alloc &) {
      std::fclose(out);
      FinishOutput(name, false, &made);
      throw;
    }
    errno = 0;
    if (std::fclose(out) != 0 && rc == 0) {
      cause = std::strerror(errno ? errno : EIO);
      rc = 1;
    }
    // The one finish: it leaves alone a file another process put under
    // either name.
    const int finished = FinishOutput(name, rc == 0, &made);
    if (rc == 0 && finished != OUTPUT_DONE) {
      cause = OutputFaultText(finished, name, errno);
      rc = 1;
    }
  }
  if (rc != 0) {
    std::printf(" Failed to write the thickness file %s: %s\n", ConsoleText(name).c_str(),
                ConsoleText(cause).c_str());
    std::fflush(stdout);
  }
  return rc;
}
