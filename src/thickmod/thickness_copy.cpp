// The thickness copy of the mesh file: every shell element block becomes a
// *ELEMENT_SHELL_THICKNESS block carrying the computed nodal thicknesses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "thickmod_run.h"

namespace {

const char kCreated[] = "$   Created by QEN Blank Size and Thickness Module \n";
const char kThicknessKeyword[] = "*ELEMENT_SHELL_THICKNESS \n";
const char kColumns[] = "$          THIC1           THIC2           THIC3           THIC4             PSI \n";

bool StartsWith(const char *text, const char *prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Selected index of every node id of the node table, -1 for the others.
struct NodeIndex {
  int lo = 0;
  std::vector<int> index;
  int Of(long long id) const {
    if (id < lo || id - lo >= static_cast<long long>(index.size())) return -1;
    return index[static_cast<std::size_t>(id - lo)];
  }
};

bool BuildIndex(const Dyna *dyna, NodeIndex *map) {
  const MeshTable *t = dyna ? dyna->node_table : nullptr;
  if (!t || t->count <= 0 || t->max_id < t->min_id) return true;
  map->lo = t->min_id;
  map->index.assign(static_cast<std::size_t>(static_cast<long long>(t->max_id) - t->min_id + 1), -1);
  int next = 0;
  for (int i = 0; i < t->count; ++i) {
    const DynaNode &n = t->nodes[i];
    if (n.selected != 1 || n.id < t->min_id || n.id > t->max_id) continue;
    map->index[static_cast<std::size_t>(n.id - t->min_id)] = next++;
  }
  return true;
}

// Up to six integers of at most eight characters each after leading blanks.
int ElementFields(const char *line, int v[6]) {
  return std::sscanf(line, "%8d%8d%8d%8d%8d%8d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
}

// Fifth value of an old thickness card, as written there, or empty.
std::string FifthToken(const char *card) {
  std::string token;
  int k = 0;
  const char *p = card;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    if (!*p) break;
    const char *start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != ',') ++p;
    if (++k == 5) return std::string(start, static_cast<std::size_t>(p - start));
  }
  return token;
}

struct Copy {
  std::FILE *in, *out;
  const double *thickness;
  int count;
  NodeIndex map;
  ThickmodLine line;
  bool eof = false;

  void Next() { eof = ReadLine(in, &line) != 0; }
  void Put(const char *text) { std::fputs(text, out); }
  void PutLine() {
    Put(line.text);
    Put("\n");
  }
  double At(int node_id) const {
    const int i = map.Of(node_id);
    return i >= 0 && i < count ? thickness[i] : 0.0;
  }
  int Element(bool two_cards);
  int Block(bool two_cards);
  int Run();
};

int Copy::Element(bool two_cards) {
  int v[6] = {0, 0, 0, 0, 0, 0};
  const int n = ElementFields(line.text, v);
  if (n < 5) return 3;
  if (n == 5) v[5] = v[4];  // a triangle: node 4 is node 3
  PutLine();
  std::string fifth;
  if (two_cards) {
    // The old card is the next line that is not a comment.
    do Next();
    while (!eof && line.text[0] == '$');
    if (eof || line.text[0] == '*') return 3;
    fifth = FifthToken(line.text);
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, " % 16.9E % 16.9E % 16.9E % 16.9E ", At(v[2]), At(v[3]), At(v[4]), At(v[5]));
  Put(buf);
  if (!fifth.empty()) {
    Put(fifth.c_str());
    Put(" ");
  }
  Put("\n");
  return 0;
}

// From the line after the keyword to the next keyword line or the end.
int Copy::Block(bool two_cards) {
  Put(kCreated);
  Put(kThicknessKeyword);
  for (Next(); !eof && line.text[0] != '*'; Next()) {
    if (line.text[0] == '$') {
      PutLine();
      if (!two_cards) Put(kColumns);
      continue;
    }
    const int rc = Element(two_cards);
    if (rc) return rc;
  }
  return 0;
}

int Copy::Run() {
  Next();
  while (!eof) {
    if (StartsWith(line.text, "*END")) break;
    if (!StartsWith(line.text, "*ELEMENT_SHELL")) {
      PutLine();
      Next();
      continue;
    }
    // Blocks with a second card per element: thicknesses (and angle).
    const bool two_cards = StartsWith(line.text, "*ELEMENT_SHELL_THICK") || StartsWith(line.text, "*ELEMENT_SHELL_BETA");
    const int rc = Block(two_cards);
    if (rc) return rc;
  }
  // A read error ends the lines as the end of the file would: not a whole copy.
  return std::ferror(out) || std::ferror(in) ? 1 : 0;
}

}  // namespace

int ReadLine(std::FILE *stream, ThickmodLine *line) {
  line->text[0] = '\0';
  std::size_t n = 0;
  int c = std::fgetc(stream);
  if (c == EOF) return 1;
  for (; c != EOF && c != '\n'; c = std::fgetc(stream))
    if (n + 1 < sizeof line->text) line->text[n++] = static_cast<char>(c);
  if (n > 0 && line->text[n - 1] == '\r') --n;
  line->text[n] = '\0';
  return 0;
}

bool ThicknessFileName(const char *deckName, char *out, std::size_t size) {
  const std::size_t n = deckName ? std::strlen(deckName) : 0;
  if (n <= 4) return false;
  const int written = std::snprintf(out, size, "%.*s_thickness.mod", static_cast<int>(n - 4), deckName);
  return written > 0 && static_cast<std::size_t>(written) < size;
}

int GenerateThicknessOutputFile(const int *, const double *nodeThickness, int selectedNodeCount,
                                std::FILE *meshStream, std::FILE *outStream, const Dyna *dyna) {
  Copy c{meshStream, outStream, nodeThickness, nodeThickness ? selectedNodeCount : 0, {}, {}};
  if (!BuildIndex(dyna, &c.map)) return 1;
  return c.Run();
}

int UpdateOutputFile(const char *deckName, const int *nodeLabels, const double *nodeThickness,
                     int selectedNodeCount, const double *, const double *, int, const Dyna *dyna) {
  char name[512];
  if (!dyna || !dyna->include_name || !ThicknessFileName(deckName, name, sizeof name)) return 1;
  std::FILE *mesh = std::fopen(dyna->include_name, "rb");
  if (!mesh) return 1;
  std::FILE *out = std::fopen(name, "w");
  if (!out) {
    std::fclose(mesh);
    return 1;
  }
  int rc = GenerateThicknessOutputFile(nodeLabels, nodeThickness, selectedNodeCount, mesh, out, dyna);
  if (rc == 0 && std::fputs("*END \n", out) < 0) rc = 1;
  std::fclose(mesh);
  if (std::fclose(out) != 0 && rc == 0) rc = 1;
  return rc;
}
