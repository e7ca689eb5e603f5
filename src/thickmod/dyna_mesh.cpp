// Mesh file: the two passes over nodes, shell elements and single-point
// constraints, and the order of the steps that follow them.
#include <climits>
#include <cstdio>
#include <vector>

#include "dyna_internal.h"

namespace {

enum MeshBlock { BLOCK_NONE, BLOCK_NODE, BLOCK_ELEMENT, BLOCK_SPC };

// Both passes walk the file with this scanner, so they see the same records.
struct MeshScanner {
  std::FILE *stream = nullptr;
  std::string line;     // the line in hand
  int line_number = 0;  // of the line in hand, from 1
  std::string record;   // the data line last returned
  int record_line = 0;  // its line number
  bool pending = false; // line holds a keyword line not yet examined
  int block = BLOCK_NONE;
  bool extraCard = false;  // thickness or angle card after each element line
  bool i10 = false;        // the block's ids fill 10 columns ("*NODE %")
  bool meshKeyword = false;  // a *NODE or element keyword was seen
};

bool ScanLine(MeshScanner &s) {
  if (!DynaReadLine(s.stream, &s.line)) return false;
  ++s.line_number;
  return true;
}

}  // namespace

bool ElementBlockHasExtraCard(const std::string &keyword) {
  return StartsWith(keyword, "*ELEMENT_SHELL_THICKNESS") || StartsWith(keyword, "*ELEMENT_SHELL_BETA");
}

namespace {

void EnterBlock(MeshScanner &s) {
  const std::string &k = s.line;
  s.extraCard = false;
  s.i10 = IsI10Keyword(k);
  if (StartsWith(k, "*NODE")) {
    s.block = BLOCK_NODE;
    s.meshKeyword = true;
  } else if (StartsWith(k, "*ELEMENT_SHELL")) {
    s.block = BLOCK_ELEMENT;
    s.extraCard = ElementBlockHasExtraCard(k);
    s.meshKeyword = true;
  } else if (StartsWith(k, "*BOUNDARY_SPC_NODE")) {
    s.block = BLOCK_SPC;
  } else {
    s.block = BLOCK_NONE;
  }
}

// Drops the card that follows an element line in a thickness or angle
// block; a keyword line in its place stays for the scanner.
void SkipExtraCard(MeshScanner &s) {
  while (ScanLine(s)) {
    if (IsCommentLine(s.line)) continue;
    if (IsKeywordLine(s.line)) s.pending = true;
    return;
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
      continue;
    }
    if (s.block == BLOCK_NONE || IsCommentLine(s.line) || IsBlankLine(s.line)) continue;
    *block = s.block;
    s.record.swap(s.line);
    s.record_line = s.line_number;
    if (s.block == BLOCK_ELEMENT && s.extraCard) SkipExtraCard(s);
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
  t->count = n;
  if (nodes) t->nodes = QenNew<DynaNode>(n);
  else t->elements = QenNew<DynaElement>(n);
  if (nodes ? !t->nodes : !t->elements) return DYNA_NO_MEMORY;
  return 0;
}

// 0, or 55 naming the scanner's record when the card had a bad value.
int RecordFault(Dyna *dyna, const MeshScanner &s, const Card &c) {
  return c.bad ? NumberFault(dyna, c.bad_text, s.record_line) : 0;
}

int ReadNode(Dyna *dyna, const MeshScanner &s, DynaNode *n) {
  Card c = s.i10 ? MakeCard(s.record, kI10NodeCard) : MakeNodeCard(s.record);
  n->id = CardInt(c);
  n->x = CardReal(c);
  n->y = CardReal(c);
  n->z = CardReal(c);
  n->tc = CardReal(c);
  n->rc = CardReal(c);
  return RecordFault(dyna, s, c);
}

int ReadElement(Dyna *dyna, const MeshScanner &s, DynaElement *e) {
  std::string bad;
  return ReadElementLine(s.record, e, &bad, s.i10) ? 0 : NumberFault(dyna, bad, s.record_line);
}

int ReadSpc(Dyna *dyna, const MeshScanner &s, DynaSpc *spc) {
  Card c = MakeCard(s.record, kDeckCard);
  spc->node_id = CardInt(c);
  spc->cid = CardInt(c);
  for (int &d : spc->dof) d = CardInt(c);
  return RecordFault(dyna, s, c);
}

// 59 for the first node (in file order) whose id a later node has with
// other coordinates, naming both lines; the id map holds the last of an id.
int CheckNodeIds(Dyna *dyna, const std::vector<int> &lines) {
  const MeshTable *nt = dyna->node_table;
  for (int i = 0; nt && i < nt->count; ++i) {
    const DynaNode &a = nt->nodes[i];
    const int j = MeshIndex(nt, a.id);
    if (j == i || j < 0) continue;
    const DynaNode &b = nt->nodes[j];
    if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
    const int first = lines[static_cast<std::size_t>(i)], second = lines[static_cast<std::size_t>(j)];
    std::snprintf(dyna->fault.text, sizeof dyna->fault.text,
                  "node %d on line %d (%.10g, %.10g, %.10g) and line %d (%.10g, %.10g, %.10g); give each node one id",
                  a.id, first, a.x, a.y, a.z, second, b.x, b.y, b.z);
    dyna->fault.line = first;
    return DYNA_NODE_ID_TWICE;
  }
  return 0;
}

}  // namespace

int SetSize(Dyna *dyna, std::FILE *mesh) {
  MeshScanner s;
  s.stream = mesh;
  // Counts only: the records are read, and their faults found, in the second pass.
  long long nodes = 0, elements = 0, spcs = 0;
  int block = BLOCK_NONE;
  while (NextMeshRecord(s, &block)) {
    if (block == BLOCK_NODE) ++nodes;
    else if (block == BLOCK_ELEMENT) ++elements;
    else ++spcs;
  }
  if (!s.meshKeyword) {
    std::snprintf(dyna->fault.text, sizeof dyna->fault.text, "holds no *NODE or *ELEMENT_SHELL keyword");
    return DYNA_INCLUDE_NOT_A_MESH;
  }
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

int ReadNodeAndElem(Dyna *dyna, std::FILE *mesh) {
  std::rewind(mesh);
  MeshScanner s;
  s.stream = mesh;
  int nodes = 0, elements = 0, spcs = 0, block = BLOCK_NONE;
  MeshTable *nt = dyna->node_table, *et = dyna->element_table;
  std::vector<int> nodeLines(nt ? static_cast<std::size_t>(nt->count) : 0u);
  while (NextMeshRecord(s, &block)) {
    int rc = 0;
    if (block == BLOCK_NODE && nt && nodes < nt->count) {
      nodeLines[static_cast<std::size_t>(nodes)] = s.record_line;
      rc = ReadNode(dyna, s, &nt->nodes[nodes++]);
    } else if (block == BLOCK_ELEMENT && et && elements < et->count) {
      rc = ReadElement(dyna, s, &et->elements[elements++]);
    } else if (block == BLOCK_SPC && dyna->spcs && spcs < dyna->spcs->count) {
      rc = ReadSpc(dyna, s, &dyna->spcs->records[spcs++]);
    }
    if (rc != 0) return rc;
  }
  int rc = 0;
  if (nt) rc = BuildIdIndex(nt->nodes, nt->count, &nt->min_id, &nt->max_id, &nt->by_id);
  if (rc == 0 && et) rc = BuildIdIndex(et->elements, et->count, &et->min_id, &et->max_id, &et->by_id);
  if (rc == 0) rc = CheckNodeIds(dyna, nodeLines);
  return rc;
}

int ReadModFile(Dyna *dyna, std::FILE *mesh) {
  if (!dyna) return DYNA_NO_MEMORY;
  int (*const steps[])(Dyna *) = {GetDie,   CheckPartRecords, ResetNormal, SetPrtId, SetSecId, SetMatId,
                                  SetCurveId, SetBHF,         SetDB,       SetLB,    SetSPC};
  int rc = SetSize(dyna, mesh);
  if (rc == 0) rc = ReadNodeAndElem(dyna, mesh);
  for (auto step : steps) {
    if (rc != 0) break;
    rc = step(dyna);
  }
  return rc;
}
