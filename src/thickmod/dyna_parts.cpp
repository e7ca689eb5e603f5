// Parts of the blank and the target: their sections and materials by id,
// the blank's own section and material, and the refusal of a part whose
// section or material cannot be used.
#include <cstdarg>
#include <cstdio>

#include "dyna_internal.h"

namespace {

const char kWhatIsRead[] = "thickmod reads *MAT_037 (*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC) only";

// The first record of the table with the id, or null.
template <class TableT>
auto ById(TableT *table, int id) -> decltype(table->records) {
  for (int i = 0; table && i < table->count; ++i) {
    if (table->records[i].id == id) return &table->records[i];
  }
  return nullptr;
}

const DynaMatKeyword *MatKeyword(const Dyna *dyna, int id) { return ById(dyna->mat_keywords, id); }

// The material of the blank's block without a blank part: the block's
// first, when it is read.
DynaMaterial *BlockMaterial(Dyna *dyna) {
  const DynaMatKeywordTable *k = dyna->mat_keywords;
  for (int i = 0; k && i < k->count; ++i) {
    if (!k->records[i].blank) continue;
    const int record = k->records[i].record;
    return record >= 0 && dyna->materials ? &dyna->materials->records[record] : nullptr;
  }
  return nullptr;
}

DynaSection *BlockSection(Dyna *dyna) {
  for (int i = 0; dyna->sections && i < dyna->sections->count; ++i) {
    if (dyna->sections->records[i].blank) return &dyna->sections->records[i];
  }
  return nullptr;
}

// A tool's part whose material is a rigid one takes the stand-in (the
// blank's material); a blank's part has none.
void LinkList(Dyna *dyna, DynaPartList *list, DynaMaterial *rigidStandIn) {
  for (int i = 0; list && i < list->count; ++i) {
    DynaPart &p = list->parts[i];
    p.section = ById(dyna->sections, p.section_id);
    p.material = ById(dyna->materials, p.material_id);
    const DynaMatKeyword *k = p.material ? nullptr : MatKeyword(dyna, p.material_id);
    if (k && rigidStandIn && IsRigidMaterial(k->keyword)) p.material = rigidStandIn;
  }
}

int Refuse(Dyna *dyna, int code, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(dyna->fault.text, sizeof dyna->fault.text, format, args);
  va_end(args);
  dyna->fault.line = 0;
  return code;
}

// A material keyword as the console shows it.
std::string Shown(const DynaMatKeyword &k) { return ConsoleTextOfKept(k.keyword, k.keyword_bytes); }

// 0, or why the part's section or material cannot be used.
int CheckPart(Dyna *dyna, const DynaPart &p, const char *who, bool tool) {
  if (!p.section)
    return Refuse(dyna, DYNA_NO_SECTION_OR_MATERIAL,
                  "%s %d has section %d, which no *SECTION_SHELL of the BLANK or PUNCH block defines", who, p.id,
                  p.section_id);
  if (p.material) return 0;
  const DynaMatKeyword *k = MatKeyword(dyna, p.material_id);
  if (!k)
    return Refuse(dyna, DYNA_NO_SECTION_OR_MATERIAL,
                  "%s %d has material %d, which no *MAT keyword of the BLANK or PUNCH block defines", who, p.id,
                  p.material_id);
  if (tool && IsRigidMaterial(k->keyword))
    return Refuse(dyna, DYNA_NO_SECTION_OR_MATERIAL,
                  "%s %d has material %d, a %s (a rigid tool's), which takes the blank's material, and the BLANK "
                  "block gives none",
                  who, p.id, p.material_id, Shown(*k).c_str());
  return Refuse(dyna, DYNA_MATERIAL_NOT_READ, "%s %d has material %d, a %s; %s", who, p.id, p.material_id,
                Shown(*k).c_str(), kWhatIsRead);
}

}  // namespace

bool IsRigidMaterial(const char *keyword) {
  const std::string k = KeywordName(keyword);
  return StartsWith(k, "*MAT_RIGID") || SameKeyword(k, "*MAT_020") || SameKeyword(k, "*MAT_020_TITLE");
}

void LinkParts(Dyna *dyna) {
  LinkList(dyna, dyna->blank_parts, nullptr);
  const DynaPartList *blank = dyna->blank_parts;
  const bool parts = blank && blank->count > 0;
  dyna->blank_section = parts ? blank->parts[0].section : BlockSection(dyna);
  dyna->blank_material = parts ? blank->parts[0].material : BlockMaterial(dyna);
  LinkList(dyna, dyna->part_list, dyna->blank_material);
}

int CheckPartRecords(Dyna *dyna) {
  const DynaPartList *blank = dyna->blank_parts;
  for (int i = 0; blank && i < blank->count; ++i) {
    const int rc = CheckPart(dyna, blank->parts[i], "blank part", false);
    if (rc != 0) return rc;
  }
  const DynaMatKeywordTable *k = dyna->mat_keywords;
  for (int i = 0; !blank && k && i < k->count; ++i) {
    if (!k->records[i].blank) continue;
    // The blank's material when it has no part: never another's in its place.
    if (k->records[i].record >= 0) break;
    return Refuse(dyna, DYNA_MATERIAL_NOT_READ, "the BLANK block's material %d is a %s; %s", k->records[i].id,
                  Shown(k->records[i]).c_str(), kWhatIsRead);
  }
  const DynaPartList *list = dyna->part_list;
  for (int i = 0; list && i < list->count; ++i) {
    const int rc = CheckPart(dyna, list->parts[i], "part", true);
    if (rc != 0) return rc;
  }
  return 0;
}
