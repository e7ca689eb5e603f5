// Failure and update lists of the mesh check: one entry per failing entity,
// whose mask collects the checks it failed, and the per-check counters.
#include <cstdlib>

#include "meshstatus.h"
#include "model.h"
#include "qalloc.h"
#include "qassert.h"

namespace {

// The values index the lookup tables and must keep the order of sizes and lists in
// BeginFailureLookup: node, edge, element.
enum { KIND_NODE, KIND_EDGE, KIND_ELEM };

int CheckEntityKind(int check) {
  if (check >= 1 && check <= 3) return KIND_NODE;
  if (check >= 4 && check <= 8) return KIND_EDGE;
  return KIND_ELEM;
}

// Each check owns one bit of the mask, so check 5 is 0x20 and check numbers must stay below the
// bit width of unsigned int.
unsigned int CheckBit(int check) {
  return 1u << check;
}

bool IsCheckListType(const CheckListLink *link, int check) {
  return link && (link->checks & CheckBit(check)) != 0;
}

bool IsCheckListId(const CheckListLink *link, int id) {
  return link && link->id == id;
}

// Returns the address of the pointer that holds the match, or of the null at the list's tail, so a
// caller can unlink the entry without knowing its predecessor. The result itself is not null; the
// pointer it leads to must be tested.
CheckListLink **FindCheckListById(CheckListLink **list, int id) {
  QEN_ASSERT(list);
  while (*list && !IsCheckListId(*list, id)) list = &(*list)->next;
  return list;
}

void SetCheckListFailure(CheckListLink *link, int check) {
  if (link) link->checks |= CheckBit(check);
}

void ClearCheckListFailure(CheckListLink *link, int check) {
  if (link) link->checks &= ~CheckBit(check);
}

void DestroyCheckList(CheckListLink *head) {
  while (head) {
    CheckListLink *next = head->next;
    std::free(head);
    head = next;
  }
}

// Ids start at 1 and index the table directly, leaving slot 0 unused. Null means that no table is
// kept or that the id lies outside it, and the caller then has to walk the list.
CheckListLink **KindSlot(CheckStatus *chk, int kind, int id) {
  if (!chk->lookup[kind] || id < 1 || id >= chk->lookup_size[kind]) return nullptr;
  return &chk->lookup[kind][id];
}

// The lookup slot of an entity while a lookup is kept, else null.
CheckListLink **LookupSlot(CheckStatus *chk, int check, int id) {
  return KindSlot(chk, CheckEntityKind(check), id);
}

// The failure entry of an id: through the lookup when one is kept.
CheckListLink *FindFailure(MeshStatus *ms, int check, int id) {
  // A slot that exists but is empty is taken to mean no failure, so the list is walked only
  // without a slot.
  CheckListLink **slot = LookupSlot(ms->check, check, id);
  return slot ? *slot : *FindCheckListById(GetFailureList(ms, check), id);
}

// A link about to leave the failure lists leaves the lookup too.
void ForgetLink(CheckStatus *chk, const CheckListLink *link) {
  if (!chk) return;
  for (int kind = 0; kind < 3; ++kind) {
    CheckListLink **slot = KindSlot(chk, kind, link->id);
    // A node, an edge and an element may share an id, and an update entry may share one with a
    // failure entry, so the address decides which slot to clear.
    if (slot && *slot == link) *slot = nullptr;
  }
}

void MarkIdForUpdate(MeshStatus *ms, CheckListLink **failures, CheckListLink **updates, int id) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->model != NULL);
  QEN_ASSERT(ms->check != NULL);
  CheckListLink **slot = FindCheckListById(failures, id);
  if (*slot) {
    ForgetLink(ms->check, *slot);
    // The entry moves with its mask, and the counters keep counting its failures while it waits
    // for the update.
    InsertCheckListLink(updates, RemoveCheckListLink(slot));
    return;
  }
  if (*FindCheckListById(updates, id)) return;
  CheckListLink *link = QenNew<CheckListLink>();
  if (!link) return;
  link->id = id;
  InsertCheckListLink(updates, link);
}

void RenumberCheck(CheckListLink *list, int old_id, int new_id) {
  for (; list; list = list->next) {
    if (list->id == old_id) {
      list->id = new_id;
      return;
    }
  }
}

}  // namespace

// The failure or update list of the check's entity kind.
static CheckListLink **EntityList(MeshStatus *ms, int check, bool updates) {
  QEN_ASSERT(ms);
  QEN_ASSERT(ms->check);
  QEN_ASSERT(check >= 0 && check < MAX_CHECK);
  CheckStatus *chk = ms->check;
  CheckListLink **list = nullptr;
  switch (CheckEntityKind(check)) {
    case KIND_NODE: list = updates ? &chk->node_updates : &chk->node_failures; break;
    case KIND_EDGE: list = updates ? &chk->edge_updates : &chk->edge_failures; break;
    default: list = updates ? &chk->elem_updates : &chk->elem_failures; break;
  }
  QEN_ASSERT(list != NULL);
  return list;
}

CheckListLink **GetFailureList(MeshStatus *ms, int check) { return EntityList(ms, check, false); }

CheckListLink **GetUpdateList(MeshStatus *ms, int check) { return EntityList(ms, check, true); }

CheckListLink **FindCheckListByCheck(CheckListLink **list, int check) {
  QEN_ASSERT(list);
  while (*list && !IsCheckListType(*list, check)) list = &(*list)->next;
  return list;
}

CheckListLink *RemoveCheckListLink(CheckListLink **list) {
  QEN_ASSERT(list);
  CheckListLink *link = *list;
  if (!link) return nullptr;
  *list = link->next;
  link->next = nullptr;
  return link;
}

void InsertCheckListLink(CheckListLink **list, CheckListLink *link) {
  QEN_ASSERT(list);
  if (!link) return;
  link->next = *list;
  *list = link;
}

// Builds one table per entity kind so that failures are found without walking a list. The tables
// are sized by the model's present counts; an id beyond them still works through the list walk.
void BeginFailureLookup(MeshStatus *ms) {
  CheckStatus *chk = ms->check;
  EndFailureLookup(chk);
  const Model *m = ms->model;
  const int sizes[3] = {m->num_nodes + 1, m->num_edges + 1, m->num_elems + 1};
  CheckListLink *lists[3] = {chk->node_failures, chk->edge_failures, chk->elem_failures};
  for (int kind = 0; kind < 3; ++kind) {
    chk->lookup[kind] = QenNew<CheckListLink *>(static_cast<std::size_t>(sizes[kind] > 0 ? sizes[kind] : 1));
    chk->lookup_size[kind] = chk->lookup[kind] ? sizes[kind] : 0;
    // The first entry of an id is the one a list walk finds.
    for (CheckListLink *link = lists[kind]; link; link = link->next) {
      CheckListLink **slot = KindSlot(chk, kind, link->id);
      if (slot && !*slot) *slot = link;
    }
  }
}

void EndFailureLookup(CheckStatus *chk) {
  for (int kind = 0; kind < 3; ++kind) {
    std::free(chk->lookup[kind]);
    chk->lookup[kind] = nullptr;
    chk->lookup_size[kind] = 0;
  }
}

// Counts a check once per entity: a bit already set returns early. When no entry can be allocated,
// neither the list nor the counter changes.
void SetCheckFailure(MeshStatus *ms, int check, int id) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(check >= 0 && check < MAX_CHECK);
  QEN_ASSERT(ms->check != NULL);
  CheckListLink **list = GetFailureList(ms, check);
  CheckListLink **slot = LookupSlot(ms->check, check, id);
  CheckListLink *link = FindFailure(ms, check, id);
  if (!link) {
    link = QenNew<CheckListLink>();
    if (!link) return;
    link->id = id;
    InsertCheckListLink(list, link);
    // Without this, later lookups would miss the new entry and add a second one for the same id.
    if (slot) *slot = link;
  } else if (IsCheckListType(link, check)) {
    return;
  }
  SetCheckListFailure(link, check);
  ms->check->counters[check]++;
}

// Leaves the entry in its list even when its mask becomes empty; CompactCheckFailures is what
// frees such entries.
void ClearCheckFailure(MeshStatus *ms, int check, int id) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(check >= 0 && check < MAX_CHECK);
  QEN_ASSERT(ms->check != NULL);
  CheckListLink *link = FindFailure(ms, check, id);
  if (!IsCheckListType(link, check)) return;
  ClearCheckListFailure(link, check);
  ms->check->counters[check]--;
}

void CompactCheckFailures(MeshStatus *ms, CheckListLink **list) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(list != NULL);
  // After a removal the list pointer already leads to the next entry, so it advances only past an
  // entry that is kept.
  while (*list) {
    if ((*list)->checks == 0) {
      ForgetLink(ms->check, *list);
      std::free(RemoveCheckListLink(list));
    } else {
      list = &(*list)->next;
    }
  }
}

void DestroyCheckLists(CheckStatus *chk) {
  if (!chk) return;
  CheckListLink **heads[6] = {&chk->node_failures, &chk->edge_failures, &chk->elem_failures,
                              &chk->node_updates,  &chk->edge_updates,  &chk->elem_updates};
  for (CheckListLink **head : heads) {
    DestroyCheckList(*head);
    *head = nullptr;
  }
}

void ClearCheckType(MeshStatus *ms, int check) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->check != NULL);
  CheckStatus *chk = ms->check;
  if (check < 0 || check >= MAX_CHECK || chk->counters[check] == 0) return;
  chk->counters[check] = 0;
  int kept = 0;
  // Closes the gap in the summary in order and then zeroes the tail: 4, 2, 7 without check 2
  // becomes 4, 7, 0.
  for (int k = 0; k < chk->summary_count; k++)
    if (chk->summary[k] != check) chk->summary[kept++] = chk->summary[k];
  for (int k = kept; k < chk->summary_count; k++) chk->summary[k] = 0;
  chk->summary_count = kept;
  CheckListLink **lists[2] = {GetFailureList(ms, check), GetUpdateList(ms, check)};
  for (CheckListLink **list : lists) {
    for (CheckListLink *link = *list; link; link = link->next) ClearCheckListFailure(link, check);
    CompactCheckFailures(ms, list);
  }
}

// Takes ownership of link, which must already be out of its list because inserting overwrites its
// next pointer. It either joins the failure list or is merged into the entry of the same id and
// freed.
void ReturnToFailures(MeshStatus *ms, int check, CheckListLink *link) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->check != NULL);
  if (!link) return;
  CheckListLink *existing = FindFailure(ms, check, link->id);
  if (!existing) {
    InsertCheckListLink(GetFailureList(ms, check), link);
    if (CheckListLink **slot = LookupSlot(ms->check, check, link->id)) *slot = link;
    return;
  }
  // A check failed again while the entity waited: each failure counts once.
  for (int k = 0; k < MAX_CHECK; k++)
    if (IsCheckListType(existing, k) && IsCheckListType(link, k)) ms->check->counters[k]--;
  // With checks 4 and 5 on the existing entry and 5 and 6 on the other, counter 5 has dropped by
  // one and the merged mask holds 4, 5 and 6.
  existing->checks |= link->checks;
  std::free(link);
}

// Serves failure and update lists alike. The counters must drop before the entry is freed, since
// its mask is the record of which checks it counted in.
void RemoveCheck(MeshStatus *ms, CheckListLink **list, int id) {
  QEN_ASSERT(ms);
  QEN_ASSERT(ms->check);
  QEN_ASSERT(list);
  CheckListLink **slot = FindCheckListById(list, id);
  if (!*slot) return;
  for (int k = 0; k < MAX_CHECK; k++) {
    if (!IsCheckListType(*slot, k)) continue;
    ClearCheckListFailure(*slot, k);
    ms->check->counters[k]--;
  }
  ForgetLink(ms->check, *slot);
  std::free(RemoveCheckListLink(slot));
}

void MarkNodeForUpdate(MeshStatus *ms, int node_id) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->model != NULL);
  QEN_ASSERT(ms->check != NULL);
  QEN_ASSERT(node_id >= 1 && node_id <= ms->model->num_nodes);
  MarkIdForUpdate(ms, &ms->check->node_failures, &ms->check->node_updates, node_id);
}

// The id may stand in both lists, so both are searched; in each, the first match is the one
// changed.
void RenumberEdgeCheck(MeshStatus *ms, int old_id, int new_id) {
  if (!ms || !ms->check) return;
  RenumberCheck(ms->check->edge_failures, old_id, new_id);
  RenumberCheck(ms->check->edge_updates, old_id, new_id);
}
