// The thickness copy of the mesh file: every shell element block becomes a
// *ELEMENT_SHELL_THICKNESS block carrying the computed nodal thicknesses.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dyna_internal.h"
#include "output_files.h"
#include "thickmod_run.h"
#include "working_files.h"

namespace {

const char kCreated[] = "$   Created by QEN Blank Size and Thickness Module \n";
const char kThicknessKeyword[] = "*ELEMENT_SHELL_THICKNESS \n";
const char kThicknessKeywordI10[] = "*ELEMENT_SHELL_THICKNESS %\n";
const char kColumns[] = "$          THIC1           THIC2           THIC3           THIC4             PSI \n";

// Fifth field of an old thickness card (its angle), as written there, or
// empty when it is blank or absent.
std::string OldAngle(const std::string &card) {
  Card c = MakeCard(card, kThicknessCard);
  std::string value;
  for (int k = 0; k < 5; ++k)
    if (!CardNext(c, &value)) value.clear();
  return value;
}

struct Copy {
  std::FILE *in, *out;
  const double *thickness;
  int count;
  const MeshTable *nodes;
  std::string line;  // whole, as the mesh reader reads it
  std::string end;   // its line end as read: "\n", "\r\n" or none
  std::string eol = "\n";  // the file's line end, for the lines written here
  int line_number = 0;
  bool eof = false;
  int bad_line = 0;  // element line that could not be read
  bool i10 = false;  // the block's ids fill 10 columns

  void Next() {
    eof = !DynaReadLineEnd(in, &line, &end);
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
  // The line in hand as read; a last line without end gets one, as lines follow.
  void PutLine() {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputs(end.empty() ? eol.c_str() : end.c_str(), out);
  }
  double At(int node_id) const {
    // The solver's thickness array follows the writer's numbering.
    const int r = MeshIndex(nodes, node_id);
    const int i = r >= 0 && nodes->nodes[r].selected && nodes->selected_index ? nodes->selected_index[r] : -1;
    return i >= 0 && i < count ? thickness[i] : 0.0;
  }
  int Element(bool two_cards);
  int Block(bool two_cards);
  int Run();
};

// One element line, read as the mesh reader reads it, and its thicknesses.
int Copy::Element(bool two_cards) {
  DynaElement e{};
  if (!ReadElementLine(line, &e, nullptr, i10)) {
    bad_line = line_number;
    return 3;
  }
  PutLine();
  std::string fifth;
  bool keyword = false;
  if (two_cards) {
    // The old card is the next line that is not a comment (comments before
    // it stay); a keyword line in its place ends the block.
    for (Next(); !eof && line[0] == '$'; Next()) PutLine();
    keyword = !eof && line[0] == '*';
    if (!eof && !keyword) fifth = OldAngle(line);
  }
  const int n4 = e.node_count == 4 ? e.nodes[3] : e.nodes[2];
  char buf[160];
  std::snprintf(buf, sizeof buf, " % 16.9E % 16.9E % 16.9E % 16.9E ", At(e.nodes[0]), At(e.nodes[1]), At(e.nodes[2]),
                At(n4));
  Put(buf);
  if (!fifth.empty()) {
    Put(fifth.c_str());
    Put(" ");
  }
  Put("\n");
  return keyword || eof ? -1 : 0;
}

// From the line after the keyword to the next keyword line or the end.
int Copy::Block(bool two_cards) {
  Put(kCreated);
  Put(i10 ? kThicknessKeywordI10 : kThicknessKeyword);
  for (Next(); !eof && line[0] != '*'; Next()) {
    if (line[0] == '$') {
      PutLine();
      if (!two_cards) Put(kColumns);
      continue;
    }
    if (IsBlankLine(line)) {
      PutLine();
      continue;
    }
    const int rc = Element(two_cards);
    if (rc > 0) return rc;
    if (rc < 0) break;  // the line in hand ends the block
  }
  return 0;
}

int Copy::Run() {
  Next();
  while (!eof) {
    if (StartsWith(line, "*END")) break;
    if (!StartsWith(line, "*ELEMENT_SHELL")) {
      PutLine();
      Next();
      continue;
    }
    // Blocks with a second card per element: thicknesses (and angle).
    const bool two_cards = ElementBlockHasExtraCard(line);
    i10 = IsI10Keyword(line);
    const int rc = Block(two_cards);
    if (rc) return rc;
  }
  // A read error ends the lines as the end of the file would: not a whole copy.
  return std::ferror(out) || std::ferror(in) ? 1 : 0;
}

// The copy of the mesh stream; on failure the cause for the message.
// The line end of the mesh file, for the closing line, into eol.
int CopyMesh(const double *nodeThickness, int selectedNodeCount, std::FILE *meshStream, std::FILE *outStream,
             const Dyna *dyna, const char *meshName, std::string *cause, std::string *eol = nullptr) {
  Copy c{meshStream, outStream, nodeThickness, nodeThickness ? selectedNodeCount : 0,
         dyna ? dyna->node_table : nullptr, {}, {}, "\n"};
  errno = 0;
  const int rc = c.Run();
  if (eol) *eol = c.eol;
  if (rc == 3) {
    *cause = "element line " + std::to_string(c.bad_line) + " of " + meshName + " cannot be read";
  } else if (rc != 0) {
    *cause = std::ferror(meshStream) ? std::string(meshName) + " cannot be read" : std::strerror(errno ? errno : EIO);
  }
  return rc;
}

// Writes the whole copy into the open temporary file; 0, 1 or 3.
int WriteCopy(std::FILE *out, const double *nodeThickness, int selectedNodeCount, const Dyna *dyna,
              std::string *cause) {
  std::FILE *mesh = std::fopen(dyna->include_name, "rb");
  if (!mesh) {
    *cause = std::string(dyna->include_name) + ": " + std::strerror(errno);
    return 1;
  }
  std::string eol;
  int rc = CopyMesh(nodeThickness, selectedNodeCount, mesh, out, dyna, dyna->include_name, cause, &eol);
  std::fclose(mesh);
  errno = 0;
  const std::string closing = "*END " + eol;
  // What is still buffered is written, and its failure found, by the close.
  if (rc == 0 && (std::fputs(closing.c_str(), out) < 0 || std::ferror(out))) {
    *cause = std::strerror(errno ? errno : EIO);
    rc = 1;
  }
  return rc;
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
  return CopyMesh(nodeThickness, selectedNodeCount, meshStream, outStream, dyna, "the mesh file", &cause);
}

void RemoveThicknessFiles(const char *deckName) {
  char name[512];
  if (!ThicknessFileName(deckName, name, sizeof name)) return;
  RemoveEarlierOutput(name);
}

int UpdateOutputFile(const char *deckName, const int *, const double *nodeThickness, int selectedNodeCount,
                     const double *, const double *, int, const Dyna *dyna) {
  char name[512];
  if (!dyna || !dyna->include_name || !ThicknessFileName(deckName, name, sizeof name)) return 1;
  // Written whole under a temporary name beside the final one, then renamed,
  // so that no cut copy ever stands under the final name.
  const std::string temp = TemporaryOutputName(name);
  std::string cause;
  int rc = 1;
  // Made anew, so that a file or link standing there is not written through.
  std::FILE *out = CreateNewStream(temp, "w");
  if (!out) {
    cause = temp + ": " + std::strerror(errno);
  } else {
    rc = WriteCopy(out, nodeThickness, selectedNodeCount, dyna, &cause);
    errno = 0;
    if (std::fclose(out) != 0 && rc == 0) {
      cause = std::strerror(errno ? errno : EIO);
      rc = 1;
    }
    if (rc == 0 && std::rename(temp.c_str(), name) != 0) {
      cause = std::string("cannot rename ") + temp + ": " + std::strerror(errno);
      rc = 1;
    }
  }
  if (rc != 0) {
    std::remove(temp.c_str());
    std::printf(" Failed to write the thickness file %s: %s\n", name, cause.c_str());
    std::fflush(stdout);
  }
  return rc;
}
