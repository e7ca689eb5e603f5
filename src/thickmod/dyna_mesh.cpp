// Mesh files: the two passes over the nodes, shell elements and single-point
// constraints of every file read, and the order of the steps that follow.
#include <climits>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

#include "dyna_internal.h"

namespace {

// A file of the mesh, open for both passes.
struct MeshSource {
  std::FILE *stream;
  const char *name;
};

// Both passes walk the files with this scanner, so they see the same records.
struct MeshScanner {
  std::FILE *stream = nullptr;
  const char *name = "";
  bool too_long = false;  // the file ended at a line past DYNA_LINE_CAP
  std::string line;     // the line in hand
  int line_number = 0;  // of the line in hand, from 1
  std::string record;   // the data line last returned
  int record_line = 0;  // its line number
  bool pending = false; // line holds a keyword line not yet examined
  int block = BLOCK_NONE;
  int cards = 0;           // cards after each element line (thickness, offset)
  std::string card[2];     // those of the element line last returned
  int card_line[2] = {0, 0};
  int card_count = 0;
  bool i10 = false;        // the block's ids fill 10 columns ("*NODE %")
  bool wide = false;       // the block's fields fill 20 columns ("*NODE +")
  CardWidths element_widths = kElementCard;
  bool meshKeyword = false;  // a *NODE or element keyword was seen
  int refused_line = 0;      // of an element keyword of a form not read (0: none)
  std::string refused;       // that keyword line
};

bool ScanLine(MeshScanner &s) {
  bool tooLong = false;
  if (!DynaReadLine(s.stream, &s.line, &tooLong)) {
    s.too_long = s.too_long || tooLong;
    return false;
  }
  ++s.line_number;
  return true;
}

// A scanner at the start of a file.
MeshScanner ScannerOf(const MeshSource &source) {
  MeshScanner s;
  s.stream = source.stream;
  s.name = source.name;
  return s;
}

}  // namespace

ElementForm ElementFormOf(const std::string &keywordLine) {
  ElementForm form;
  std::string rest = KeywordName(keywordLine);
  // A format mark may end the name.
  if (!rest.empty() && (rest.back() == '%' || rest.back() == '+')) rest.pop_back();
  rest.erase(0, std::string("*ELEMENT_SHELL").size());
  for (const char *option : {"_THICKNESS", "_BETA", "_MCID"}) {
    if (!StartsWith(rest, option)) continue;
    form.thickness = true;
    form.mcid = StartsWith(rest, "_MCID");
    rest.erase(0, std::strlen(option));
    break;
  }
  if (StartsWith(rest, "_OFFSET")) {
    form.offset = true;
    rest.erase(0, std::strlen("_OFFSET"));
  }
  form.read = rest.empty();
  return form;
}

int ElementFormFault(Dyna *dyna, const std::string &keywordLine, int lineNumber, const char *file) {
  DynaFault &f = dyna->fault;
  f.line = lineNumber;
  SetFaultField(f.file, sizeof f.file, file);
  SetShownField(f.text, sizeof f.text,
                ConsoleText(KeywordName(keywordLine)) +
                    " is an element form not read; thickmod reads *ELEMENT_SHELL without option or with _THICKNESS, "
                    "_BETA, _MCID, _OFFSET, _THICKNESS_OFFSET, _BETA_OFFSET or _MCID_OFFSET");
  return DYNA_ELEMENT_FORM_NOT_READ;
}

int MeshKeywordBlock(const std::string &k) {
  if (StartsWith(k, "*NODE")) return BLOCK_NODE;
  if (StartsWith(k, "*ELEMENT_SHELL")) return BLOCK_ELEMENT;
  if (StartsWith(k, "*BOUNDARY_SPC_NODE")) return BLOCK_SPC;
  return BLOCK_NONE;
}

namespace {

void EnterBlock(MeshScanner &s) {
  s.block = MeshKeywordBlock(s.line);
  s.i10 = IsI10Keyword(s.line);
  s.wide = IsLongKeyword(s.line);
  s.element_widths = ElementCardWidths(s.line);
  const ElementForm form = ElementFormOf(s.line);
  s.cards = s.block == BLOCK_ELEMENT ? form.Cards() : 0;
  if (s.block == BLOCK_NODE || s.block == BLOCK_ELEMENT) s.meshKeyword = true;
  if (s.block == BLOCK_ELEMENT && !form.read && s.refused_line == 0) {
    s.refused_line = s.line_number;
    s.refused = s.line;
  }
}

// Takes the cards that follow an element line in its block's form, past
// comment and blank lines as between element lines; a keyword line or the
// next element line in the place of one stays for the scanner, the cards
// not given taking their defaults (a blank line may stand for a card).
void TakeElementCards(MeshScanner &s) {
  s.card_count = 0;
  for (int k = 0; k < s.cards; ++k) {
    bool card = false;
    while (!card && ScanLine(s)) {
      if (IsCommentLine(s.line) || IsBlankLine(s.line)) continue;
      if (IsKeywordLine(s.line) || LooksLikeElementLine(s.line)) {
        s.pending = true;
        return;
      }
      card = true;
    }
    if (!card) return;
    s.card[k] = s.line;
    s.card_line[k] = s.line_number;
    s.card_count = k + 1;
  }
}

// The next data line of a read block into record; false at "*END" or at
// the end of the file.
bool NextMeshRecord(MeshScanner &s, int *block) {
  for (;;) {
    if (!s.pending && !ScanLine(s)) return false;
    s.pending = false;
    if (IsKeywordLine(s.line)) {
      if (StartsWith(s.line, "*END")) return false;
      EnterBlock(s);
      // Cards of a form not read would be taken for elements.
      if (s.refused_line != 0) return false;
      continue;
    }
    if (s.block == BLOCK_NONE || IsCommentLine(s.line) || IsBlankLine(s.line)) continue;
    *block = s.block;
    s.record.swap(s.line);
    s.record_line = s.line_number;
    if (s.block == BLOCK_ELEMENT) TakeElementCards(s);
    return true;
  }
}

// A node or element table of the counted records; 0 or 21. The ids and
// their map follow once the records are read.
int MakeMeshTable(long long count, bool nodes, MeshTable **out) {
  if (count == 0) return 0;
  if (count > INT_MAX) return DYNA_NO_MEMORY;
  MeshTable *t = QenNew<MeshTable>();
  if (!t) return DYNA_NO_MEMORY;
  *out = t;
  const int n = static_cast<int>(count);
  if (nodes) t->nodes = QenNew<DynaNode>(n);
  else t->elements = QenNew<DynaElement>(n);
  if (nodes ? !t->nodes : !t->elements) return DYNA_NO_MEMORY;
  // Counted only with its records, so that no reader walks records not made.
  t->count = n;
  return 0;
}

// 0, or 55 naming the scanner's record when the card had a bad value.
int RecordFault(Dyna *dyna, const MeshScanner &s, const Card &c) {
  return c.bad ? NumberFault(dyna, c.bad_text, s.record_line, s.name) : 0;
}

int ReadNode(Dyna *dyna, const MeshScanner &s, DynaNode *n) {
  Card c = s.wide  ? MakeCard(s.record, kWideNodeCard)
           : s.i10 ? MakeCard(s.record, kI10NodeCard)
                   : MakeNodeCard(s.record);
  n->id = CardInt(c);
  n->x = CardReal(c);
  n->y = CardReal(c);
  n->z = CardReal(c);
  n->tc = CardReal(c);
  n->rc = CardReal(c);
  return RecordFault(dyna, s, c);
}

// The element line and its cards, whose values must be numbers too: a line
// of text in a card's place (an indented comment) would put the cards after
// it out of step with their elements.
int ReadElement(Dyna *dyna, const MeshScanner &s, DynaElement *e) {
  std::string bad;
  if (!ReadElementLine(s.record, e, &bad, s.element_widths)) return NumberFault(dyna, bad, s.record_line, s.name);
  for (int k = 0; k < s.card_count; ++k) {
    Card c = MakeElementCard(s.card[k], s.wide);
    for (int f = 0; f < ELEMENT_CARD_FIELDS; ++f) CardReal(c);
    if (c.bad) return NumberFault(dyna, c.bad_text, s.card_line[k], s.name);
  }
  return 0;
}

int ReadSpc(Dyna *dyna, const MeshScanner &s, DynaSpc *spc) {
  Card c = MakeCard(s.record, kDeckCard);
  spc->node_id = CardInt(c);
  spc->cid = CardInt(c);
  for (int &d : spc->dof) d = CardInt(c);
  return RecordFault(dyna, s, c);
}

// Where a node was read: its file and line.
struct NodeOrigin {
  int source;
  int line;
};

// 59 for the first node (in reading order) whose id a later node has with
// other coordinates, naming both lines; the id map holds the last of an id.
int CheckNodeIds(Dyna *dyna, const std::vector<MeshSource> &sources, const std::vector<NodeOrigin> &origins) {
  const MeshTable *nt = dyna->node_table;
  for (int i = 0; nt && i < nt->count; ++i) {
    const DynaNode &a = nt->nodes[i];
    const int j = MeshIndex(nt, a.id);
    if (j == i || j < 0) continue;
    const DynaNode &b = nt->nodes[j];
    if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
    const NodeOrigin &first = origins[static_cast<std::size_t>(i)], &second = origins[static_cast<std::size_t>(j)];
    // The second line's file is named when it is another.
    const std::string where = first.source == second.source
                                  ? std::string()
                                  : ConsoleText(sources[static_cast<std::size_t>(second.source)].name) + " ";
    std::snprintf(dyna->fault.text, sizeof dyna->fault.text,
                  "node %d on line %d (%.10g, %.10g, %.10g) and %sline %d (%.10g, %.10g, %.10g); give each node one id",
                  a.id, first.line, a.x, a.y, a.z, where.c_str(), second.line, b.x, b.y, b.z);
    SetFaultField(dyna->fault.file, sizeof dyna->fault.file, sources[static_cast<std::size_t>(first.source)].name);
    dyna->fault.line = first.line;
    return DYNA_NODE_ID_TWICE;
  }
  return 0;
}

// 70 when the scan of a file stopped at an element form not read, 63 at a
// line too long to read.
int ScanEnd(Dyna *dyna, const MeshScanner &s) {
  if (s.refused_line != 0) return ElementFormFault(dyna, s.refused, s.refused_line, s.name);
  return s.too_long ? LineTooLongFault(dyna, s.name, s.line_number + 1) : 0;
}

// The first pass: counts of every file's records, then the tables.
int SetSize(Dyna *dyna, const std::vector<MeshSource> &sources) {
  // Counts only: the records are read, and their faults found, in the second pass.
  long long nodes = 0, elements = 0, spcs = 0;
  bool meshKeyword = false;
  for (const MeshSource &source : sources) {
    if (const char *encoding = UnreadEncoding(source.stream)) return EncodingFault(dyna, source.name, encoding);
    MeshScanner s = ScannerOf(source);
    int block = BLOCK_NONE;
    while (NextMeshRecord(s, &block)) {
      if (block == BLOCK_NODE) ++nodes;
      else if (block == BLOCK_ELEMENT) ++elements;
      else ++spcs;
    }
    if (const int rc = ScanEnd(dyna, s)) return rc;
    meshKeyword = meshKeyword || s.meshKeyword;
  }
  if (!meshKeyword) return DYNA_NO_MESH_NAME;
  int rc = MakeMeshTable(nodes, true, &dyna->node_table);
  if (rc == 0) rc = MakeMeshTable(elements, false, &dyna->element_table);
  if (rc != 0 || spcs == 0) return rc;
  if (spcs > INT_MAX) return DYNA_NO_MEMORY;
  dyna->spcs = QenNew<DynaSpcTable>();
  if (!dyna->spcs) return DYNA_NO_MEMORY;
  dyna->spcs->records = QenNew<DynaSpc>(static_cast<std::size_t>(spcs));
  if (!dyna->spcs->records) return DYNA_NO_MEMORY;
  dyna->spcs->count = static_cast<int>(spcs);
  return 0;
}

// The second pass: the records of every file, in the order of the files.
int ReadNodeAndElem(Dyna *dyna, const std::vector<MeshSource> &sources) {
  int nodes = 0, elements = 0, spcs = 0, block = BLOCK_NONE;
  MeshTable *nt = dyna->node_table, *et = dyna->element_table;
  std::vector<NodeOrigin> origins(nt ? static_cast<std::size_t>(nt->count) : 0u);
  for (std::size_t k = 0; k < sources.size(); ++k) {
    std::rewind(sources[k].stream);
    MeshScanner s = ScannerOf(sources[k]);
    while (NextMeshRecord(s, &block)) {
      int rc = 0;
      if (block == BLOCK_NODE && nt && nodes < nt->count) {
        origins[static_cast<std::size_t>(nodes)] = {static_cast<int>(k), s.record_line};
        rc = ReadNode(dyna, s, &nt->nodes[nodes++]);
      } else if (block == BLOCK_ELEMENT && et && elements < et->count) {
        rc = ReadElement(dyna, s, &et->elements[elements++]);
      } else if (block == BLOCK_SPC && dyna->spcs && spcs < dyna->spcs->count) {
        rc = ReadSpc(dyna, s, &dyna->spcs->records[spcs++]);
      }
      if (rc != 0) return rc;
    }
    if (const int rc = ScanEnd(dyna, s)) return rc;
  }
  int rc = 0;
  if (nt) rc = BuildIdIndex(nt->nodes, nt->count, &nt->min_id, &nt->max_id, &nt->by_id);
  if (rc == 0 && et) rc = BuildIdIndex(et->elements, et->count, &et->min_id, &et->max_id, &et->by_id);
  if (rc == 0) rc = CheckNodeIds(dyna, sources, origins);
  return rc;
}

int ReadMesh(Dyna *dyna, const std::vector<MeshSource> &sources) {
  int (*const steps[])(Dyna *) = {GetDie,   CheckPartRecords, ResetNormal, SetPrtId, SetSecId, SetMatId,
                                  SetCurveId, SetBHF,         SetDB,       SetLB,    SetSPC};
  int rc = SetSize(dyna, sources);
  if (rc == 0) rc = ReadNodeAndElem(dyna, sources);
  for (auto step : steps) {
    if (rc != 0) break;
    rc = step(dyna);
  }
  return rc;
}


}  // namespace

int ReadMeshRecords(Dyna *dyna, std::FILE *mesh) {
  if (!dyna) return DYNA_NO_MEMORY;
  const std::vector<MeshSource> sources{{mesh, "the mesh file"}};
  const int rc = SetSize(dyna, sources);
  return rc != 0 ? rc : ReadNodeAndElem(dyna, sources);
}

int ReadModFile(Dyna *dyna, std::FILE *mesh) {
  if (!dyna) return DYNA_NO_MEMORY;
  return ReadMesh(dyna, {{mesh, "the mesh file"}});
}

int ReadMeshFiles(Dyna *dyna) {
  if (!dyna) return DYNA_NO_MEMORY;
  std::vector<DynaStream> open;
  std::vector<MeshSource> sources;
  for (int i = 0; dyna->files && i < dyna->files->count; ++i) {
    const DynaFile &f = dyna->files->records[i];
    if (!f.mesh && !f.spc) continue;
    std::string cause;
    bool notRegular = false;
    open.emplace_back(OpenDeckFile(f.name, &cause, &notRegular));
    if (!open.back()) {
      // The file was read as part of the deck a moment ago.
      SetFaultField(dyna->fault.file, sizeof dyna->fault.file, f.name);
      SetShownField(dyna->fault.text, sizeof dyna->fault.text, cause);
      return notRegular ? int{DYNA_INCLUDE_NOT_A_MESH} : int{DYNA_MESH_NOT_OPENED};
    }
    sources.push_back({open.back().get(), f.name});
  }
  return ReadMesh(dyna, sources);
}
