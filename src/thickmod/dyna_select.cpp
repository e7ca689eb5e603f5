// Target-tool selection, orientation and the id maps of the job record.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dyna_internal.h"

namespace {

// Sorted (part id, index) pairs of the part list, first entry of an id first.
std::vector<std::pair<int, int>> PartIndex(const DynaPartList *list) {
  // Pairs compare by id and then by index, so duplicates of an id stay in list order: ids 7, 3, 7
  // give (3,1), (7,0), (7,2).
  std::vector<std::pair<int, int>> index;
  for (int i = 0; i < list->count; ++i) index.emplace_back(list->parts[i].id, i);
  std::sort(index.begin(), index.end());
  return index;
}

// Without a part list every element is taken, but only from a mesh of one
// part: of several, the one to unfold is not known. 0 or 56.
int SelectAll(Dyna *dyna) {
  // An empty mesh passes here with 0; GetDie refuses it later, when it finds no element selected.
  MeshTable *et = dyna->element_table;
  const std::vector<int> parts = MeshPartIds(dyna);
  if (parts.size() > 1) {
    std::snprintf(dyna->fault.text, sizeof dyna->fault.text, "%s", IdList(parts).c_str());
    dyna->fault.line = 0;
    return DYNA_NO_PUNCH_PART;
  }
  // Only the flag is set: without a part list there is no part for the element to point to.
  for (int i = 0; i < et->count; ++i) et->elements[i].selected = 1;
  return 0;
}

// Marks the elements whose part is in the list and ties each to its entry. It only sets flags and
// clears none. The element keeps a pointer into list->parts, so that array must not be moved or
// freed while the elements are in use.
int SelectByPart(Dyna *dyna) {
  MeshTable *et = dyna->element_table;
  DynaPartList *list = dyna->part_list;
  if (!list) return SelectAll(dyna);
  const std::vector<std::pair<int, int>> index = PartIndex(list);
  for (int i = 0; i < et->count; ++i) {
    DynaElement &e = et->elements[i];
    // No index is as low as -1, so the search lands on the first pair of the id: with (7,0) and
    // (7,2) present, (7,-1) finds (7,0).
    auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(e.part_id, -1));
    if (it != index.end() && it->first == e.part_id) {
      e.selected = 1;
      e.part = &list->parts[it->second];
    }
  }
  return 0;
}

// Selected count, id range and zero-filled selected-index array; 0 or 21.
template <class T>
int SelectedRange(MeshTable *t, const T *records) {
  // The first selected record sets both ends of the id range, whatever they held before. With
  // nothing selected the range keeps its old values and no array is made.
  t->selected_count = 0;
  for (int i = 0; i < t->count; ++i) {
    if (!records[i].selected) continue;
    const int id = records[i].id;
    if (t->selected_count == 0 || id < t->min_selected_id) t->min_selected_id = id;
    if (t->selected_count == 0 || id > t->max_selected_id) t->max_selected_id = id;
    ++t->selected_count;
  }
  if (t->selected_count == 0) return 0;
  // The old array is released first, so a repeated call does not leak it. The new one has room for
  // every record of the table, not just the selected ones.
  std::free(t->selected_index);
  t->selected_index = QenNew<int>(static_cast<std::size_t>(t->count));
  return t->selected_index ? 0 : DYNA_NO_MEMORY;
}

// 60 for the first part of the punch's set of which the mesh has no element.
int SetPartsInMesh(Dyna *dyna) {
  // The set's parts are tried in their stored order, and the first one without an element ends the
  // search. The fault text is the bare id, and the line is that of the set.
  const DynaPartList *list = dyna->part_list;
  if (!list || list->set_part_count == 0) return 0;
  const std::vector<int> mesh = MeshPartIds(dyna);
  for (int k = 0; k < list->set_part_count; ++k) {
    const int id = list->set_parts[k];
    if (std::binary_search(mesh.begin(), mesh.end(), id)) continue;
    std::snprintf(dyna->fault.text, sizeof dyna->fault.text, "%d", id);
    dyna->fault.line = list->set_line;
    return DYNA_PART_NOT_IN_MESH;
  }
  return 0;
}

}  // namespace

// The result is ascending with each id once, which the binary searches of the callers depend on.
// Without an element table it is empty.
std::vector<int> MeshPartIds(const Dyna *dyna) {
  std::vector<int> parts;
  const MeshTable *et = dyna->element_table;
  if (!et) return parts;
  parts.reserve(static_cast<std::size_t>(et->count));
  for (int i = 0; i < et->count; ++i) parts.push_back(et->elements[i].part_id);
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  return parts;
}

// Prints only and changes no result, unlike SetPartsInMesh, which refuses the run for a part named
// by the set.
void WarnPunchPartsWithoutElements(const Dyna *dyna) {
  const DynaPartList *list = dyna->part_list;
  if (!list) return;
  const std::vector<int> mesh = MeshPartIds(dyna);
  for (int i = 0; i < list->count; ++i) {
    const DynaPart &p = list->parts[i];
    // Only a part with a *PART card of its own has a line above 0; one that comes from the set is
    // passed over here.
    if (p.line <= 0 || std::binary_search(mesh.begin(), mesh.end(), p.id)) continue;
    std::printf(" Warning: part %d of the punch's *PART (%s line %d) has no element in the mesh; the punch is its "
                "other parts\n",
                p.id, ConsoleText(p.file).c_str(), p.line);
  }
}

namespace {

// The parts of no tool's blocks after the punch's: part id and the record
// of its first card, by id.
std::vector<std::pair<int, int>> CutParts(const DynaOtherPartTable *others) {
  // Gives CutRecord a sorted list with one entry per id. A null table gives an empty list.
  std::vector<std::pair<int, int>> cut;
  for (int i = 0; others && i < others->count; ++i) {
    const DynaOtherPart &p = others->records[i];
    if (p.tool_class == DYNA_CLASS_NONE && p.cut_line > 0) cut.emplace_back(p.id, i);
  }
  std::sort(cut.begin(), cut.end());
  // Only the ids are compared, and after the sort the lowest record of an id stands first and is
  // kept: (5,2), (5,9) leaves (5,2).
  cut.erase(std::unique(cut.begin(), cut.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
            cut.end());
  return cut;
}

// The record of the cut part with the id, or -1.
int CutRecord(const std::vector<std::pair<int, int>> &cut, int id) {
  const auto it = std::lower_bound(cut.begin(), cut.end(), std::make_pair(id, -1));
  return it != cut.end() && it->first == id ? it->second : -1;
}

// Of the elements the punch leaves out whose parts are cut, those that join
// its mesh through shared nodes, directly or through each other: a walk
// over the nodes they reach, each element and node taken once.
std::vector<int> JoinedParts(const Dyna *dyna, const std::vector<std::pair<int, int>> &cut) {
  // Relies on the selected flags that GetDie sets on elements and nodes; without a selected node
  // the walk has no start and the result is empty. Both tables must exist, which the caller
  // checks.
  const MeshTable *et = dyna->element_table, *nt = dyna->node_table;
  std::vector<int> elements;
  for (int i = 0; i < et->count; ++i)
    if (!et->elements[i].selected && CutRecord(cut, et->elements[i].part_id) >= 0) elements.push_back(i);
  // The cut elements at each node, by node record.
  const std::size_t nodes = static_cast<std::size_t>(nt->count);
  // The elements of node n will stand in at from first[n] up to, but not including, first[n + 1].
  // Counts are stored one place up so that the running sum turns them into starts: counts 2, 0, 3
  // are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
  std::vector<int> first(nodes + 1, 0), at;
  // Gives -1 for a node the table does not have. The counting and the filling pass must skip the
  // same nodes, or the fill would run past its share of the array.
  const auto nodeOf = [&](int e, int k) { return MeshIndex(nt, et->elements[e].nodes[k]); };
  for (int e : elements)
    for (int k = 0; k < et->elements[e].node_count; ++k)
      if (const int n = nodeOf(e, k); n >= 0) ++first[static_cast<std::size_t>(n) + 1];
  for (std::size_t n = 0; n < nodes; ++n) first[n + 1] += first[n];
  at.resize(static_cast<std::size_t>(first[nodes]));
  // A moving copy of the starts: filling advances it, while first must stay unchanged for the walk
  // below.
  std::vector<int> fill(first.begin(), first.end() - 1);
  for (int e : elements)
    for (int k = 0; k < et->elements[e].node_count; ++k)
      if (const int n = nodeOf(e, k); n >= 0) at[static_cast<std::size_t>(fill[static_cast<std::size_t>(n)]++)] = e;
  // From the punch's nodes outwards.
  std::vector<char> reached(nodes, 0), joined(static_cast<std::size_t>(et->count), 0);
  std::vector<int> queue;
  for (std::size_t n = 0; n < nodes; ++n)
    if (nt->nodes[n].selected) {
      reached[n] = 1;
      queue.push_back(static_cast<int>(n));
    }
  std::vector<int> parts;
  // The queue grows inside the loop, so it is walked by index and n is a copy; an iterator or
  // reference could dangle after push_back. The reached flags let each node in once, so the loop
  // ends.
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::size_t n = static_cast<std::size_t>(queue[q]);
    for (int j = first[n]; j < first[n + 1]; ++j) {
      const int e = at[static_cast<std::size_t>(j)];
      if (joined[static_cast<std::size_t>(e)]) continue;
      joined[static_cast<std::size_t>(e)] = 1;
      parts.push_back(et->elements[e].part_id);
      for (int k = 0; k < et->elements[e].node_count; ++k) {
        const int m = nodeOf(e, k);
        if (m < 0 || reached[static_cast<std::size_t>(m)]) continue;
        reached[static_cast<std::size_t>(m)] = 1;
        queue.push_back(m);
      }
    }
  }
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  return parts;
}

}  // namespace

// Call it after GetDie, as the walk in JoinedParts starts from the selected nodes. It only prints,
// one warning for each block that cut off parts joining the punch.
void WarnPartsLeftOutOfThePunch(const Dyna *dyna) {
  const std::vector<std::pair<int, int>> cut = CutParts(dyna->other_parts);
  if (cut.empty() || !dyna->element_table || !dyna->node_table) return;
  // The parts by the block that cut them off, in the order the blocks were read.
  struct Cut {
    const DynaOtherPart *block = nullptr;  // a card after the block, for its line and file
    std::vector<int> parts;
  };
  // The file name is compared by its address, not its text, so the cards cut off by one block must
  // share the same pointer to fall under one key.
  std::map<std::pair<const char *, int>, std::size_t> order;
  for (int i = 0; i < dyna->other_parts->count; ++i) {
    const DynaOtherPart &p = dyna->other_parts->records[i];
    // A key already present is left alone, so the numbers run 0, 1, 2 in the order the blocks are
    // first met and serve as places in cuts.
    if (p.cut_line > 0) order.emplace(std::make_pair(p.cut_file, p.cut_line), order.size());
  }
  std::vector<Cut> cuts(order.size());
  for (int id : JoinedParts(dyna, cut)) {
    // The record is never -1, as JoinedParts returns only ids that it found in cut. Its line is
    // above 0, so the lookup in order below finds a key and adds none.
    const DynaOtherPart &p = dyna->other_parts->records[CutRecord(cut, id)];
    Cut &c = cuts[order[std::make_pair(p.cut_file, p.cut_line)]];
    c.block = &p;
    c.parts.push_back(id);
  }
  for (const Cut &c : cuts) {
    // A block none of whose parts join the mesh has a null block pointer, so this test must come
    // before the print.
    if (c.parts.empty()) continue;
    const bool one = c.parts.size() == 1;
    std::printf(" Warning: %s %s, whose elements join the punch's mesh, %s in no tool's block, as the comment block on "
                "%s line %d names no tool and ends the punch's block there; the punch is left without %s\n",
                one ? "part" : "parts", IdList(c.parts).c_str(), one ? "stands" : "stand",
                ConsoleText(c.block->cut_file).c_str(), c.block->cut_line, one ? "it" : "them");
  }
}

std::vector<int> PunchPartIds(const Dyna *dyna) {
  std::vector<int> parts;
  const DynaPartList *list = dyna->part_list;
  for (int i = 0; list && i < list->count; ++i) parts.push_back(list->parts[i].id);
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  return parts;
}

// Sorts and compacts the caller's pairs in place, so their order and contents are not to be relied
// on afterwards. The old index is dropped first; on failed memory the index is left empty and the
// result is false. No pairs is a success with an empty index.
bool MakeIdIndex(std::vector<std::pair<int, int>> &pairs, DynaIdIndex *index) {
  FreeIdIndex(index);
  if (pairs.empty()) return true;
  std::sort(pairs.begin(), pairs.end());
  // Of the records of one id the last is kept.
  std::size_t distinct = 0;
  // The highest record of an id wins, unlike in PartIndex, where the first does: (4,0), (4,3),
  // (9,1) becomes (4,3), (9,1). Writing in place is fine because distinct never runs ahead of k.
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (k + 1 < pairs.size() && pairs[k + 1].first == pairs[k].first) continue;
    pairs[distinct++] = pairs[k];
  }
  index->ids = QenNew<int>(distinct);
  index->records = QenNew<int>(distinct);
  if (!index->ids || !index->records) {
    // One of the two arrays may have been made; this releases it.
    FreeIdIndex(index);
    return false;
  }
  for (std::size_t k = 0; k < distinct; ++k) {
    index->ids[k] = pairs[k].first;
    index->records[k] = pairs[k].second;
  }
  index->count = static_cast<int>(distinct);
  return true;
}

// The index struct belongs to its owner and is only reset, so it can be filled or freed again. The
// pointer itself must not be null.
void FreeIdIndex(DynaIdIndex *index) {
  std::free(index->ids);
  std::free(index->records);
  *index = DynaIdIndex{};
}

// Returns the record number, or -1 for an unknown id and for a null or empty index. The id is
// compared as long long, so a value beyond int simply is not found instead of wrapping onto
// another id.
int IdIndexLookup(const DynaIdIndex *index, long long id) {
  if (!index || index->count <= 0) return -1;
  const int *first = index->ids, *end = index->ids + index->count;
  const int *it = std::lower_bound(first, end, id, [](int a, long long b) { return a < b; });
  return it != end && *it == id ? index->records[it - first] : -1;
}

int MeshIndex(const MeshTable *table, long long id) { return table ? IdIndexLookup(&table->by_id, id) : -1; }

// Selects the punch's elements, then their nodes, and stops at the first code other than 0. The
// checks of the part list run before any element is marked, and nodes are marked only through
// selected elements, so the order matters. The node table's id map must be built beforehand, or
// the first node looked up would be reported as not found.
int GetDie(Dyna *dyna) {
  if (!dyna->element_table) return DYNA_NO_MESH_ELEMENT;
  if (!dyna->node_table) return DYNA_NO_MESH_NODE;
  MeshTable *et = dyna->element_table, *nt = dyna->node_table;
  int selected = JoinSetRanges(dyna);
  if (selected == 0) selected = CheckBlankInPunch(dyna);
  if (selected == 0) selected = SelectByPart(dyna);
  if (selected != 0) return selected;
  for (int i = 0; i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    for (int k = 0; k < e.node_count; ++k) {
      const int n = MeshIndex(nt, e.nodes[k]);
      if (n < 0) {
        SetShownField(dyna->fault.text, sizeof dyna->fault.text,
                      "element " + std::to_string(e.id) + " of part " + std::to_string(e.part_id) + " names node " +
                          std::to_string(e.nodes[k]) + ", which no *NODE of the files read (" + FilesRead(dyna) +
                          ") gives");
        dyna->fault.line = 0;
        return DYNA_ELEMENT_NODE_NOT_FOUND;
      }
      nt->nodes[n].selected = 1;
    }
  }
  int rc = SelectedRange(et, et->elements);
  // Tested before SetPartsInMesh, so when no part of the punch has an element the general code is
  // returned rather than the id of one part.
  if (rc == 0 && et->selected_count == 0) rc = DYNA_NO_MESH_ELEMENT;
  if (rc == 0) rc = SetPartsInMesh(dyna);
  if (rc == 0) rc = SelectedRange(nt, nt->nodes);
  return rc;
}

// The mean-orientation vote is taken patch by patch, so that separate
// patches wound apart each face up.
int ResetNormal(Dyna *dyna) { return OrientPatches(dyna); }

// A job without a part list is no error: it returns 0 and builds nothing.
int SetPrtId(Dyna *dyna) {
  DynaPartList *t = dyna->part_list;
  return t ? BuildIdIndex(t->parts, t->count, &t->min_id, &t->max_id, &t->by_id) : 0;
}

// The id map of a deck table, when the table exists.
template <class T>
int SetTableIds(T *t) {
  return t ? BuildIdIndex(t->records, t->count, &t->min_id, &t->max_id, &t->by_id) : 0;
}

int SetSecId(Dyna *dyna) { return SetTableIds(dyna->sections); }
int SetMatId(Dyna *dyna) { return SetTableIds(dyna->materials); }
int SetCurveId(Dyna *dyna) { return SetTableIds(dyna->curves); }

// Run it after GetDie, since the count depends on the node flags set there, and after the node id
// map is built. Each constraint keeps a pointer into the node array, which must then stay in
// place. An unknown node is no error: the pointer is null and the constraint is not counted.
int SetSPC(Dyna *dyna) {
  DynaSpcTable *t = dyna->spcs;
  if (!t) return 0;
  t->selected_count = 0;
  for (int i = 0; i < t->count; ++i) {
    DynaSpc &s = t->records[i];
    const int n = MeshIndex(dyna->node_table, s.node_id);
    // With no node table MeshIndex gives -1, so the table is not dereferenced.
    s.node = n >= 0 ? &dyna->node_table->nodes[n] : nullptr;
    if (s.node && s.node->selected) ++t->selected_count;
  }
  return 0;
}
