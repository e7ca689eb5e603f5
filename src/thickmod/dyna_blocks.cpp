// Keyword readers of the deck's fixed cards: part set, part, material,
// section, contacts, drawbeads and extra-nodes constraint.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dyna_internal.h"

namespace {

// The table, made when absent; null without memory.
template <class T>
T *Table(T **table) {
  if (!*table) *table = QenNew<T>();
  return *table;
}

// Appends a record to the table (made when absent); null without memory.
template <class TableT, class RecordT>
RecordT *AppendTo(TableT **table) {
  TableT *t = Table(table);
  return t ? AppendRecord<RecordT>(&t->records, &t->count) : nullptr;
}

// Cards 1 and 2 of a contact (ids and types, static friction) into a new
// record of the table; more is false when the block ended before card 2.
// Null when the block is empty, memory runs out (rc 21) or a value is no
// number (rc 55).
template <class TableT, class RecordT>
RecordT *ContactCards(Dyna *dyna, DeckReader &r, TableT **table, bool *more, int *rc) {
  *more = false;
  *rc = 0;
  if (!FirstCard(r)) return nullptr;
  Card c = MakeCard(r.line, kDeckCard);
  RecordT *rec = AppendTo<TableT, RecordT>(table);
  if (!rec) {
    *rc = DYNA_NO_MEMORY;
    return nullptr;
  }
  rec->slave_id = CardInt(c);
  rec->master_id = CardInt(c);
  rec->slave_type = CardInt(c);
  rec->master_type = CardInt(c);
  if (c.bad) {
    *rc = CheckedCard(dyna, r, c);
    return nullptr;
  }
  if (!NextCard(r)) return rec;
  Card f = MakeCard(r.line, kDeckCard);
  rec->static_friction = CardReal(f);
  if (f.bad) {
    *rc = CheckedCard(dyna, r, f);
    return nullptr;
  }
  *more = true;
  return rec;
}

// How a part keyword is read: with *PART and its options that define parts
// the same way, every part up to the next keyword, each followed by the
// options' cards; any other *PART_ keyword gives its first part only.
struct PartKeyword {
  bool every_part = false;
  bool inertia = false;  // three cards, a fourth when IRCS is 1
  int extra = 0;         // one card each: _REPOSITION, _CONTACT, _PRINT, _ATTACHMENT_NODES
};

PartKeyword PartKeywordKind(const std::string &name) {
  PartKeyword k;
  std::string rest = name.substr(std::string("*PART").size());
  static const char *const kOneCard[] = {"_REPOSITION", "_CONTACT", "_PRINT", "_ATTACHMENT_NODES"};
  while (!rest.empty()) {
    bool known = false;
    if (StartsWith(rest, "_INERTIA") && !k.inertia) {
      k.inertia = known = true;
      rest.erase(0, std::strlen("_INERTIA"));
    }
    for (const char *option : kOneCard) {
      if (known || !StartsWith(rest, option)) continue;
      known = true;
      ++k.extra;
      rest.erase(0, std::strlen(option));
    }
    if (!known) return k;
  }
  k.every_part = true;
  return k;
}

// Passes over the option cards after a part's card; 0, or 55 for an IRCS
// that is no number (named in the record's fault when one is given).
int SkipPartOptionCards(Dyna *dyna, DeckReader &r, const PartKeyword &kind) {
  int cards = kind.extra;
  if (kind.inertia) {
    if (!NextListCard(r, false)) return 0;
    Card c = MakeCard(r.line, kDeckCard);
    for (int k = 0; k < 4; ++k) CardReal(c);  // centre of mass and translational mass
    const int ircs = CardInt(c);
    if (c.bad) return dyna ? CheckedCard(dyna, r, c) : DYNA_NOT_A_NUMBER;
    cards += 2 + (ircs == 1 ? 1 : 0);
  }
  for (int k = 0; k < cards; ++k) {
    if (!NextListCard(r, false)) return 0;
  }
  return 0;
}

}  // namespace

// The parts of a part keyword into the list (made when absent).
static int PartCards(Dyna *dyna, DeckReader &r, DynaPartList **into) {
  const PartKeyword kind = PartKeywordKind(KeywordName(r.line));
  const int line = r.line_number;
  // Heading and part card, repeated up to the next keyword (or comment block).
  while (NextListCard(r, false) && NextListCard(r, false)) {
    Card c = MakeCard(r.line, kDeckCard);
    DynaPartList *list = Table(into);
    if (!list) return DYNA_NO_MEMORY;
    if (list->part_line == 0) list->part_line = line;
    DynaPart *part = AppendRecord(&list->parts, &list->count);
    if (!part) return DYNA_NO_MEMORY;
    part->line = r.line_number;
    part->file = r.name;
    part->id = CardInt(c);
    part->section_id = CardInt(c);
    part->material_id = CardInt(c);
    int rc = CheckedCard(dyna, r, c);
    if (rc == 0 && kind.every_part) rc = SkipPartOptionCards(dyna, r, kind);
    if (rc != 0 || !kind.every_part) return rc;
  }
  return 0;
}

int OtherPartBlock(Dyna *dyna, DeckReader &r, int toolClass) {
  const PartKeyword kind = PartKeywordKind(KeywordName(r.line));
  while (NextListCard(r, false) && NextListCard(r, false)) {
    Card c = MakeCard(r.line, kDeckCard);
    DynaOtherPart part{};
    part.id = CardInt(c);
    part.section_id = CardInt(c);
    part.material_id = CardInt(c);
    part.tool_class = toolClass;
    part.line = r.line_number;
    part.file = r.name;
    part.cut_line = toolClass == DYNA_CLASS_NONE ? r.tool->cut_line : 0;
    part.cut_file = r.tool->cut_file;
    if (!c.bad) {
      DynaOtherPart *kept = AppendTo<DynaOtherPartTable, DynaOtherPart>(&dyna->other_parts);
      if (!kept) return DYNA_NO_MEMORY;
      *kept = part;
    }
    // Another tool's card that does not read is passed over, as its keyword was.
    if (!kind.every_part || SkipPartOptionCards(nullptr, r, kind) != 0) return 0;
  }
  return 0;
}

int PartBlock(Dyna *dyna, DeckReader &r) { return PartCards(dyna, r, &dyna->part_list); }

// The blank's parts are also parts a punch set may name.
int BlankPartBlock(Dyna *dyna, DeckReader &r) {
  const int before = dyna->blank_parts ? dyna->blank_parts->count : 0;
  const int rc = PartCards(dyna, r, &dyna->blank_parts);
  for (int i = before; rc == 0 && dyna->blank_parts && i < dyna->blank_parts->count; ++i) {
    const DynaPart &p = dyna->blank_parts->parts[i];
    DynaOtherPart *kept = AppendTo<DynaOtherPartTable, DynaOtherPart>(&dyna->other_parts);
    if (!kept) return DYNA_NO_MEMORY;
    *kept = DynaOtherPart{p.id, p.section_id, p.material_id, DYNA_CLASS_BLANK, p.line, p.file, 0, ""};
  }
  return rc;
}


void SetDefaultMat(DynaMaterial *mat) {
  *mat = DynaMaterial{};
  mat->curve = nullptr;
}

int Mat37Block(Dyna *dyna, DeckReader &r) {
  if (!FirstCard(r)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  DynaMaterial *mat = AppendTo<DynaMaterialTable, DynaMaterial>(&dyna->materials);
  if (!mat) return DYNA_NO_MEMORY;
  SetDefaultMat(mat);
  mat->id = CardInt(c);
  mat->density = CardReal(c);
  mat->youngs = CardReal(c);
  mat->poisson = CardReal(c);
  mat->yield = CardReal(c);
  mat->tangent = CardReal(c);
  mat->r = CardReal(c);
  mat->curve_id = CardIdReal(c);
  return CheckedCard(dyna, r, c);
}

// Records the keyword of a material id, read (its record's index) or not
// (-1); null without memory.
static DynaMatKeyword *NoteMaterial(Dyna *dyna, const std::string &name, int id, int record) {
  DynaMatKeyword *k = AppendTo<DynaMatKeywordTable, DynaMatKeyword>(&dyna->mat_keywords);
  if (!k) return nullptr;
  k->id = id;
  k->record = record;
  KeepWord(k->keyword, sizeof k->keyword, name, &k->keyword_bytes);
  return k;
}

// The id of a material that is not read, so that a part naming it can be
// told what it names; a card that gives none is passed over.
static int OtherMaterial(Dyna *dyna, DeckReader &r, const std::string &name) {
  if (!NextListCard(r, false)) return 0;
  if (EndsWith(name, "_TITLE") && !NextListCard(r, false)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  const int id = CardInt(c);
  if (c.bad) return 0;
  return NoteMaterial(dyna, name, id, -1) ? 0 : DYNA_NO_MEMORY;
}

int MatBlock(Dyna *dyna, DeckReader &r) {
  // The material is also written by its number, with or without a title.
  const std::string name = KeywordName(r.line);
  const bool mat37 = StartsWith(name, "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC") ||
                     SameKeyword(name, "*MAT_037") || SameKeyword(name, "*MAT_037_TITLE");
  if (!mat37) return OtherMaterial(dyna, r, name);
  const int before = dyna->materials ? dyna->materials->count : 0;
  const int rc = Mat37Block(dyna, r);
  if (rc != 0 || !dyna->materials || dyna->materials->count == before) return rc;
  return NoteMaterial(dyna, name, dyna->materials->records[before].id, before) ? 0 : DYNA_NO_MEMORY;
}

int SectionBlock(Dyna *dyna, DeckReader &r) {
  if (!FirstCard(r)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  DynaSection *sec = AppendTo<DynaSectionTable, DynaSection>(&dyna->sections);
  if (!sec) return DYNA_NO_MEMORY;
  sec->id = CardInt(c);
  sec->elform = CardInt(c);
  sec->shrf = CardReal(c);
  sec->nip = CardReal(c);
  sec->propt = CardReal(c);
  sec->qr = CardReal(c);
  sec->icomp = CardInt(c);
  if (c.bad) return CheckedCard(dyna, r, c);
  if (!NextCard(r)) return 0;
  Card t = MakeCard(r.line, kDeckCard);
  // Blank thicknesses at nodes 2 to 4 are the first one's, as the deck format has it.
  sec->t[0] = CardReal(t);
  for (int i = 1; i < 4; ++i) sec->t[i] = CardReal(t, sec->t[0]);
  sec->nloc = CardReal(t);
  return CheckedCard(dyna, r, t);
}

int ContactBlock(Dyna *dyna, DeckReader &r) {
  bool more = false;
  int rc = 0;
  ContactCards<DynaContactTable, DynaContact>(dyna, r, &dyna->contacts, &more, &rc);
  return rc;
}

int DrawbeadBlock(Dyna *dyna, DeckReader &r) {
  bool more = false;
  int rc = 0;
  DynaDrawbead *db = ContactCards<DynaDrawbeadTable, DynaDrawbead>(dyna, r, &dyna->drawbeads, &more, &rc);
  if (!db) return rc;
  db->force_scale = 1.0;
  if (!more || !NextCard(r)) return 0;  // card 3
  if (!NextCard(r)) return 0;
  Card b = MakeCard(r.line, kDeckCard);
  db->force_curve_id = CardInt(b);
  std::string v;
  if (CardNear(b, false, &v)) db->normal_curve_id = CardTextInt(b, v);
  if (CardNear(b, false, &v)) db->depth = CardTextReal(b, v);
  if (CardNear(b, false, &v)) db->force_scale = CardTextReal(b, v, 1.0);
  return CheckedCard(dyna, r, b);
}

int ConstrainedNodeSetBlock(Dyna *dyna, DeckReader &r) {
  if (!FirstCard(r)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  const int part_id = CardInt(c);
  const int set_id = CardInt(c);
  if (c.bad) return CheckedCard(dyna, r, c);
  DynaNodeSet *set = FindOrAddNodeSet(dyna, set_id);
  if (!set) return DYNA_NO_MEMORY;
  set->part_id = part_id;
  return 0;
}

DynaNodeSet *FindOrAddNodeSet(Dyna *dyna, int id) {
  DynaNodeSetTable *t = Table(&dyna->node_sets);
  if (!t) return nullptr;
  for (int i = 0; i < t->count; ++i) {
    if (t->records[i].id == id) return &t->records[i];
  }
  DynaNodeSet *set = AppendRecord(&t->records, &t->count);
  if (set) set->id = id;
  return set;
}
