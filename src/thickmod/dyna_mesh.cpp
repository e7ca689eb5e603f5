// Mesh file: the two passes over nodes, shell elements and single-point
// constraints, and the order of the steps that follow them.
#include <climits>

#include "dyna_internal.h"
#include "textio.h"

namespace {

enum MeshBlock { BLOCK_NONE, BLOCK_NODE, BLOCK_ELEMENT, BLOCK_SPC };

// Both passes walk the file with this scanner, so they see the same records.
struct MeshScanner {
  std::FILE *stream = nullptr;
  std::string line;     // the line in hand
  std::string record;   // the data line last returned
  bool pending = false; // line holds a keyword line not yet examined
  int block = BLOCK_NONE;
  bool extraCard = false;  // thickness or angle card after each element line
};

void EnterBlock(MeshScanner &s) {
  const std::string &k = s.line;
  s.extraCard = false;
  if (StartsWith(k, "*NODE")) {
    s.block = BLOCK_NODE;
  } else if (StartsWith(k, "*ELEMENT_SHELL")) {
    s.block = BLOCK_ELEMENT;
    s.extraCard = StartsWith(k, "*ELEMENT_SHELL_THICKNESS") || StartsWith(k, "*ELEMENT_SHELL_BETA");
  } else if (StartsWith(k, "*BOUNDARY_SPC_NODE")) {
    s.block = BLOCK_SPC;
  } else {
    s.block = BLOCK_NONE;
  }
}

// Drops the card that follows an element line in a thickness or angle
// block; a keyword line in its place stays for the scanner.
void SkipExtraCard(MeshScanner &s) {
  while (DynaReadLine(s.stream, &s.line)) {
    if (IsCommentLine(s.line)) continue;
    if (IsKeywordLine(s.line)) s.pending = true;
    return;
  }
}

// The next data line of a read block into record; false at "*END" or at
// the end of the file.
bool NextMeshRecord(MeshScanner &s, int *block) {
  for (;;) {
    if (!s.pending && !DynaReadLine(s.stream, &s.line)) return false;
    s.pending = false;
    if (IsKeywordLine(s.line)) {
      if (StartsWith(s.line, "*END")) return false;
      EnterBlock(s);
      continue;
    }
    if (s.block == BLOCK_NONE || IsCommentLine(s.line) || IsBlankLine(s.line)) continue;
    *block = s.block;
    s.record.swap(s.line);
    if (s.block == BLOCK_ELEMENT && s.extraCard) SkipExtraCard(s);
    return true;
  }
}

struct IdCount {
  long long count = 0;
  int min_id = 0, max_id = 0;
  void Add(int id) {
    if (count == 0 || id < min_id) min_id = id;
    if (count == 0 || id > max_id) max_id = id;
    ++count;
  }
};

// A node or element table of the counted records; 0 or 21.
int MakeMeshTable(const IdCount &c, bool nodes, MeshTable **out) {
  if (c.count == 0) return 0;
  if (c.count > INT_MAX) return DYNA_NO_MEMORY;
  MeshTable *t = QenNew<MeshTable>();
  if (!t) return DYNA_NO_MEMORY;
  *out = t;
  const int n = static_cast<int>(c.count);
  t->count = n;
  if (nodes) t->nodes = QenNew<DynaNode>(n);
  else t->elements = QenNew<DynaElement>(n);
  t->min_id = c.min_id;
  t->max_id = c.max_id;
  t->id_to_index = MakeIdMap(c.min_id, c.max_id, n);
  if ((nodes ? !t->nodes : !t->elements) || !t->id_to_index) return DYNA_NO_MEMORY;
  return 0;
}

// Maps the id to the record, when the id lies in the table's range.
void MapId(MeshTable *t, int id, int index) {
  if (id >= t->min_id && id <= t->max_id) t->id_to_index[static_cast<long long>(id) - t->min_id] = index;
}

void ReadNode(const std::string &line, DynaNode *n) {
  Card c = MakeCard(line, kNodeCard);
  n->id = CardInt(c);
  n->x = CardReal(c);
  n->y = CardReal(c);
  n->z = CardReal(c);
  n->tc = CardReal(c);
  n->rc = CardReal(c);
}

void ReadElement(const std::string &line, DynaElement *e) {
  Card c = MakeCard(line, kElementCard);
  e->id = CardInt(c);
  e->part_id = CardInt(c);
  for (int k = 0; k < 3; ++k) e->nodes[k] = CardInt(c);
  std::string v;
  e->node_count = 3;
  if (CardNext(c, &v)) {
    e->nodes[3] = QenToInt(v.c_str());
    e->node_count = 4;
  }
  if (e->nodes[3] == e->nodes[2]) {
    e->nodes[3] = 0;
    e->node_count = 3;
  }
}

void ReadSpc(const std::string &line, DynaSpc *s) {
  Card c = MakeCard(line, kDeckCard);
  s->node_id = CardInt(c);
  s->cid = CardInt(c);
  for (int &d : s->dof) d = CardInt(c);
}

int FirstInt(const std::string &line, CardWidths widths) {
  Card c = MakeCard(line, widths);
  return CardInt(c);
}

}  // namespace

int SetSize(Dyna *dyna, std::FILE *mesh) {
  MeshScanner s;
  s.stream = mesh;
  IdCount nodes, elements;
  long long spcs = 0;
  int block = BLOCK_NONE;
  while (NextMeshRecord(s, &block)) {
    if (block == BLOCK_NODE) nodes.Add(FirstInt(s.record, kNodeCard));
    else if (block == BLOCK_ELEMENT) elements.Add(FirstInt(s.record, kElementCard));
    else ++spcs;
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
  while (NextMeshRecord(s, &block)) {
    if (block == BLOCK_NODE && nt && nodes < nt->count) {
      ReadNode(s.record, &nt->nodes[nodes]);
      MapId(nt, nt->nodes[nodes].id, nodes);
      ++nodes;
    } else if (block == BLOCK_ELEMENT && et && elements < et->count) {
      ReadElement(s.record, &et->elements[elements]);
      MapId(et, et->elements[elements].id, elements);
      ++elements;
    } else if (block == BLOCK_SPC && dyna->spcs && spcs < dyna->spcs->count) {
      ReadSpc(s.record, &dyna->spcs->records[spcs++]);
    }
  }
  return 0;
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
