// Keyword readers of the deck's fixed cards: part set, part, material,
// section, contacts, drawbeads, extra-nodes constraint and include.
#include <cstdlib>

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

}  // namespace

int SetPartListBlock(Dyna *dyna, DeckReader &r) {
  if (dyna->part_list) return DYNA_TWO_PART_SETS;
  if (!FirstCard(r)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  DynaPartList *list = Table(&dyna->part_list);
  if (!list) return DYNA_NO_MEMORY;
  list->set_id = CardInt(c);
  if (c.bad) return CheckedCard(dyna, r, c);
  // The part ids are not used: the parts come from the part keywords.
  while (NextListCard(r, false)) {
  }
  return 0;
}

int PartBlock(Dyna *dyna, DeckReader &r) {
  if (!NextCard(r)) return 0;  // the heading
  if (!NextCard(r)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  DynaPartList *list = Table(&dyna->part_list);
  if (!list) return DYNA_NO_MEMORY;
  DynaPart *part = AppendRecord(&list->parts, &list->count);
  if (!part) return DYNA_NO_MEMORY;
  part->id = CardInt(c);
  part->section_id = CardInt(c);
  part->material_id = CardInt(c);
  return CheckedCard(dyna, r, c);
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
  mat->curve_id = CardReal(c);
  return CheckedCard(dyna, r, c);
}

int MatBlock(Dyna *dyna, DeckReader &r) {
  if (StartsWith(r.line, "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC")) return Mat37Block(dyna, r);
  NextLine(r);
  return 0;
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

int IncludeBlock(Dyna *dyna, DeckReader &r) {
  if (!NextCard(r)) return 0;
  const std::string &card = r.line;
  std::size_t first = 0, nonBlank = 0;
  while (first < card.size() && (card[first] == ' ' || card[first] == '\t')) ++first;
  for (char ch : card) {
    if (ch != ' ' && ch != '\t') ++nonBlank;
  }
  const std::string name = card.substr(first, nonBlank);
  char *copy = QenNew<char>(name.size() + 1);
  if (!copy) return DYNA_NO_MEMORY;
  name.copy(copy, name.size());
  std::free(dyna->include_name);
  dyna->include_name = copy;
  return 0;
}
