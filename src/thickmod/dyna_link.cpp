// Links between the deck's records once the whole deck is read.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dyna_internal.h"

namespace {

// Turns the ids that the deck's records carry into pointers between those records: part list to
// contact, material to hardening curve, drawbead to node set and curves, node set to part. It also
// extends the part list with parts that a set names by id or by range. SetLink runs the linking
// steps over the shared Dyna. JoinSetRanges grows the id list, lets JoinSetParts append the parts,
// then calls SetLink, since the pointers into the part array must be set again. Where several
// records match an id, the first in table order wins.
DynaCurve *CurveById(DynaCurveTable *curves, long long id) {
  if (!curves) return nullptr;
  for (int i = 0; i < curves->count; ++i) {
    if (curves->records[i].id == id) return &curves->records[i];
  }
  return nullptr;
}

void LinkPartSetContact(Dyna *dyna) {
  DynaPartList *list = dyna->part_list;
  DynaContactTable *contacts = dyna->contacts;
  if (!list || !contacts || contacts->count == 0) return;
  // Contact 0 is the fallback when no contact names the set on either side, so the list and its
  // parts get a non-null contact as soon as the table has one.
  DynaContact *found = &contacts->records[0];
  for (int i = 0; i < contacts->count; ++i) {
    const DynaContact &c = contacts->records[i];
    if (c.slave_id == list->set_id || c.master_id == list->set_id) {
      found = &contacts->records[i];
      break;
    }
  }
  list->contact = found;
  for (int i = 0; i < list->count; ++i) list->parts[i].contact = found;
}

void LinkHardeningCurves(Dyna *dyna) {
  if (!dyna->materials || !dyna->curves) return;
  for (int m = 0; m < dyna->materials->count; ++m) {
    DynaMaterial &mat = dyna->materials->records[m];
    for (int c = 0; c < dyna->curves->count; ++c) {
      // Ids up to half apart count as equal: 7.4 finds curve 7, and 7.5 finds whichever of 7 and 8
      // stands first. Without a match mat.curve is left as it was.
      if (std::fabs(dyna->curves->records[c].id - mat.curve_id) <= 0.5) {
        mat.curve = &dyna->curves->records[c];
        break;
      }
    }
  }
}

DynaNodeSet *BeadNodeSet(DynaNodeSetTable *sets, const DynaDrawbead &db) {
  if (!sets) return nullptr;
  for (int i = 0; i < sets->count; ++i) {
    const int id = sets->records[i].id;
    // An id counts only on a side of type 4; the same number on a side of another type is ignored.
    if ((db.master_type == 4 && id == db.master_id) || (db.slave_type == 4 && id == db.slave_id)) {
      return &sets->records[i];
    }
  }
  return nullptr;
}

void LinkDrawbeads(Dyna *dyna) {
  if (!dyna->drawbeads) return;
  for (int i = 0; i < dyna->drawbeads->count; ++i) {
    DynaDrawbead &db = dyna->drawbeads->records[i];
    db.node_set = BeadNodeSet(dyna->node_sets, db);
    // The sign is dropped for the lookup, so -12 finds curve 12; widening first keeps the negation
    // of INT_MIN from overflowing.
    db.force_curve = CurveById(dyna->curves, std::llabs(static_cast<long long>(db.force_curve_id)));
    db.normal_curve = CurveById(dyna->curves, db.normal_curve_id);
  }
}

void LinkNodeSetParts(Dyna *dyna) {
  if (!dyna->node_sets || !dyna->part_list) return;
  DynaPartList *list = dyna->part_list;
  for (int s = 0; s < dyna->node_sets->count; ++s) {
    DynaNodeSet &set = dyna->node_sets->records[s];
    // Clearing drops a pointer into an earlier part array and also arms the loop below, which
    // stops once part is set.
    set.part = nullptr;
    for (int i = 0; i < list->count && !set.part; ++i) {
      if (list->parts[i].id == set.part_id) set.part = &list->parts[i];
    }
  }
}

// The first *PART card of another block with the id, or null.
const DynaOtherPart *OtherPart(const Dyna *dyna, const std::vector<std::pair<int, int>> &byId, int id) {
  // Index -1 sorts before every record index, so the search lands on the id's lowest one: among
  // (5,0), (5,3), (7,1), id 5 gives (5,0), while id 6 lands on (7,1) and yields null.
  auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, -1));
  return it != byId.end() && it->first == id ? &dyna->other_parts->records[it->second] : nullptr;
}

}  // namespace

int JoinSetParts(Dyna *dyna) {
  DynaPartList *list = dyna->part_list;
  if (!list || list->set_part_count == 0) return 0;
  std::vector<int> present;
  for (int i = 0; i < list->count; ++i) present.push_back(list->parts[i].id);
  std::sort(present.begin(), present.end());
  std::vector<std::pair<int, int>> byId;
  const DynaOtherPart *blank = nullptr;
  const DynaOtherPartTable *others = dyna->other_parts;
  for (int i = 0; others && i < others->count; ++i) {
    byId.emplace_back(others->records[i].id, i);
    if (!blank && others->records[i].tool_class == DYNA_CLASS_BLANK) blank = &others->records[i];
  }
  std::sort(byId.begin(), byId.end());
  for (int k = 0; k < list->set_part_count; ++k) {
    const int id = list->set_parts[k];
    if (std::binary_search(present.begin(), present.end(), id)) continue;
    // A part with a *PART of its own elsewhere takes its section and
    // material ids from it; without one it is of the sheet: the blank's.
    const DynaOtherPart *own = OtherPart(dyna, byId, id);
    const DynaOtherPart *from = own ? own : blank;
    DynaPart *p = AppendRecord(&list->parts, &list->count);
    if (!p) return DYNA_NO_MEMORY;
    p->id = id;
    p->section_id = from ? from->section_id : 0;
    p->material_id = from ? from->material_id : 0;
  }
  return 0;
}

int JoinSetRanges(Dyna *dyna) {
  DynaPartList *list = dyna->part_list;
  if (!list || list->set_range_count == 0) return 0;
  std::vector<int> ids(list->set_parts, list->set_parts + list->set_part_count);
  std::vector<int> named(ids);
  std::sort(named.begin(), named.end());
  for (const int id : MeshPartIds(dyna)) {
    if (InSetRange(list, id) && !std::binary_search(named.begin(), named.end(), id)) ids.push_back(id);
  }
  // An equal size means no range added an id, so the arrays and the pointers into them can stay.
  if (ids.size() == static_cast<std::size_t>(list->set_part_count)) return 0;
  int *array = nullptr;
  // The copy is made before the old array is freed, so a failure leaves set_parts and its count
  // matching.
  if (!CopyToArray(ids, &array)) return DYNA_NO_MEMORY;
  std::free(list->set_parts);
  list->set_parts = array;
  list->set_part_count = static_cast<int>(ids.size());
  // The joined parts need their sections, materials and contact, and the
  // records that point into the grown list their places anew.
  const int rc = JoinSetParts(dyna);
  return rc != 0 ? rc : SetLink(dyna);
}

int SetLink(Dyna *dyna) {
  if (!dyna) return 0;
  LinkParts(dyna);
  LinkPartSetContact(dyna);
  LinkHardeningCurves(dyna);
  LinkDrawbeads(dyna);
  LinkNodeSetParts(dyna);
  return 0;
}
