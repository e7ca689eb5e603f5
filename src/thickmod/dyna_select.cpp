// Target-tool selection, orientation and the id maps of the job record.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dyna_internal.h"

namespace {

// Widest id span of a map: a fixed floor, else proportional to the records.
long long MaxSpan(int records) {
  const long long floor = 1LL << 24;
  const long long scaled = 16LL * (records > 0 ? records : 0);
  return scaled > floor ? scaled : floor;
}

// Sorted (part id, index) pairs of the part list, first entry of an id first.
std::vector<std::pair<int, int>> PartIndex(const DynaPartList *list) {
  std::vector<std::pair<int, int>> index;
  for (int i = 0; i < list->count; ++i) index.emplace_back(list->parts[i].id, i);
  std::sort(index.begin(), index.end());
  return index;
}

void SelectByPart(Dyna *dyna) {
  MeshTable *et = dyna->element_table;
  DynaPartList *list = dyna->part_list;
  if (!list) {
    for (int i = 0; i < et->count; ++i) et->elements[i].selected = 1;
    return;
  }
  const std::vector<std::pair<int, int>> index = PartIndex(list);
  for (int i = 0; i < et->count; ++i) {
    DynaElement &e = et->elements[i];
    auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(e.part_id, -1));
    if (it != index.end() && it->first == e.part_id) {
      e.selected = 1;
      e.part = &list->parts[it->second];
    }
  }
}

// Selected count, id range and zero-filled selected-index map; 0 or 21.
template <class T>
int SelectedRange(MeshTable *t, const T *records) {
  t->selected_count = 0;
  for (int i = 0; i < t->count; ++i) {
    if (!records[i].selected) continue;
    const int id = records[i].id;
    if (t->selected_count == 0 || id < t->min_selected_id) t->min_selected_id = id;
    if (t->selected_count == 0 || id > t->max_selected_id) t->max_selected_id = id;
    ++t->selected_count;
  }
  if (t->selected_count == 0) return 0;
  const long long span = static_cast<long long>(t->max_selected_id) - t->min_selected_id + 1;
  if (span > MaxSpan(t->count)) return DYNA_NO_MEMORY;
  std::free(t->id_to_selected);
  t->id_to_selected = QenNew<int>(static_cast<std::size_t>(span));
  return t->id_to_selected ? 0 : DYNA_NO_MEMORY;
}

// Sign of the element's orientation in the x-y plane: +1, -1 or 0.
int OrientationSign(const MeshTable *nt, const DynaElement &e) {
  const DynaNode &a = nt->nodes[MeshIndex(nt, e.nodes[0])];
  const DynaNode &b = nt->nodes[MeshIndex(nt, e.nodes[1])];
  const DynaNode &c = nt->nodes[MeshIndex(nt, e.nodes[2])];
  const double z = (b.x - a.x) * (c.y - b.y) - (c.x - b.x) * (b.y - a.y);
  return z > 0.0 ? 1 : z < 0.0 ? -1 : 0;
}

}  // namespace

int *MakeIdMap(int minId, int maxId, int records) {
  const long long span = static_cast<long long>(maxId) - minId + 1;
  if (span <= 0 || span > MaxSpan(records)) return nullptr;
  int *map = QenNew<int>(static_cast<std::size_t>(span));
  if (map) std::fill(map, map + span, -1);
  return map;
}

int IdMapLookup(const int *map, int minId, int maxId, long long id) {
  if (!map || id < minId || id > maxId) return -1;
  return map[id - minId];
}

int MeshIndex(const MeshTable *table, long long id) {
  return table ? IdMapLookup(table->id_to_index, table->min_id, table->max_id, id) : -1;
}

int GetDie(Dyna *dyna) {
  if (!dyna->element_table) return DYNA_NO_MESH_ELEMENT;
  if (!dyna->node_table) return DYNA_NO_MESH_NODE;
  MeshTable *et = dyna->element_table, *nt = dyna->node_table;
  SelectByPart(dyna);
  for (int i = 0; i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    for (int k = 0; k < e.node_count; ++k) {
      const int n = MeshIndex(nt, e.nodes[k]);
      if (n < 0) return DYNA_ELEMENT_NODE_NOT_FOUND;
      nt->nodes[n].selected = 1;
    }
  }
  int rc = SelectedRange(et, et->elements);
  if (rc == 0 && et->selected_count == 0) rc = DYNA_NO_MESH_ELEMENT;
  if (rc == 0) rc = SelectedRange(nt, nt->nodes);
  return rc;
}

int ResetNormal(Dyna *dyna) {
  MeshTable *et = dyna->element_table;
  if (!et || !dyna->node_table || et->selected_count == 0) return 0;
  long long sum = 0;
  for (int i = 0; i < et->count; ++i) {
    if (et->elements[i].selected) sum += OrientationSign(dyna->node_table, et->elements[i]);
  }
  if (sum >= 0) return 0;
  for (int i = 0; i < et->count; ++i) {
    DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    if (e.node_count == 4) {
      std::swap(e.nodes[0], e.nodes[3]);
      std::swap(e.nodes[1], e.nodes[2]);
    } else {
      std::swap(e.nodes[0], e.nodes[2]);
    }
  }
  return 0;
}

int SetPrtId(Dyna *dyna) {
  DynaPartList *t = dyna->part_list;
  if (!t) return 0;
  std::free(t->id_to_index);
  t->id_to_index = nullptr;
  return BuildIdMap(t->parts, t->count, &t->min_id, &t->max_id, &t->id_to_index);
}

// The id map of a deck table, when the table exists.
template <class T>
int SetTableIds(T *t) {
  if (!t) return 0;
  std::free(t->id_to_index);
  t->id_to_index = nullptr;
  return BuildIdMap(t->records, t->count, &t->min_id, &t->max_id, &t->id_to_index);
}

int SetSecId(Dyna *dyna) { return SetTableIds(dyna->sections); }
int SetMatId(Dyna *dyna) { return SetTableIds(dyna->materials); }
int SetCurveId(Dyna *dyna) { return SetTableIds(dyna->curves); }

int SetSPC(Dyna *dyna) {
  DynaSpcTable *t = dyna->spcs;
  if (!t) return 0;
  t->selected_count = 0;
  for (int i = 0; i < t->count; ++i) {
    DynaSpc &s = t->records[i];
    const int n = MeshIndex(dyna->node_table, s.node_id);
    s.node = n >= 0 ? &dyna->node_table->nodes[n] : nullptr;
    if (s.node && s.node->selected) ++t->selected_count;
  }
  return 0;
}
