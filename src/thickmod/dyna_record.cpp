// Creation and release of the converter's job record, and its unit factors.
#include <cstdlib>

#include "dyna_internal.h"

// The record is plain memory that DestroyDyna releases with std::free, so no destructor of a
// member runs: a new member that owns memory needs its own release there.
Dyna *CreateDyna(void) { return QenNew<Dyna>(); }

// Frees the points but not the curve itself, which lies inside the records array of its table. The
// nulled pointers make a second call on the same curve harmless.
void DestroyCurve(DynaCurve *curve) {
  if (!curve) return;
  std::free(curve->x);
  std::free(curve->y);
  curve->x = nullptr;
  curve->y = nullptr;
}

// Serves the node table and the element table alike: std::free ignores null, so an array that a
// table does not use costs nothing here.
static void DestroyMeshTable(MeshTable *table) {
  if (!table) return;
  std::free(table->nodes);
  std::free(table->elements);
  FreeIdIndex(&table->by_id);
  std::free(table->selected_index);
  std::free(table);
}

// The arrays of each entry go first, as the entries hold the pointers to them and go with
// tables->tables.
static void DestroyEdgeTables(BeadEdgeTables *tables) {
  if (!tables) return;
  for (int i = 0; i < tables->count; ++i) {
    BeadEdgeTable &t = tables->tables[i];
    std::free(t.element_ids);
    std::free(t.unique);
    std::free(t.low_ids);
    std::free(t.high_ids);
    std::free(t.first_local);
    std::free(t.second_local);
  }
  std::free(tables->tables);
  std::free(tables);
}

static void DestroyLockbeadTables(LockbeadTables *tables) {
  if (!tables) return;
  for (int i = 0; i < tables->count; ++i) std::free(tables->tables[i].node_ids);
  std::free(tables->tables);
  std::free(tables);
}

static void DestroyPartList(DynaPartList *list) {
  if (!list) return;
  std::free(list->parts);
  std::free(list->set_parts);
  std::free(list->set_ranges);
  FreeIdIndex(&list->by_id);
  std::free(list);
}

// Frees a table with records and an id map.
template <class T>
static void DestroyIdTable(T *table) {
  if (!table) return;
  std::free(table->records);
  FreeIdIndex(&table->by_id);
  std::free(table);
}

// Works from the inside out: what a record owns, then the records array, then the table, and the
// job record last. Pointers that only refer into these tables, such as blank_section,
// blank_material, an element's part or a constraint's node, are not freed on their own. The
// caller's pointer is left dangling.
int DestroyDyna(Dyna *dyna) {
  if (!dyna) return 0;
  if (dyna->files) {
    for (int i = 0; i < dyna->files->count; ++i) std::free(dyna->files->records[i].name);
    std::free(dyna->files->records);
    for (int i = 0; i < dyna->files->path_count; ++i) std::free(dyna->files->paths[i]);
    std::free(dyna->files->paths);
  }
  std::free(dyna->files);
  if (dyna->other_parts) std::free(dyna->other_parts->records);
  std::free(dyna->other_parts);
  for (int i = 0; dyna->part_sets && i < dyna->part_sets->count; ++i) std::free(dyna->part_sets->records[i].values);
  if (dyna->part_sets) std::free(dyna->part_sets->records);
  std::free(dyna->part_sets);
  if (dyna->spcs) std::free(dyna->spcs->records);
  std::free(dyna->spcs);
  DestroyMeshTable(dyna->node_table);
  DestroyMeshTable(dyna->element_table);
  DestroyPartList(dyna->part_list);
  DestroyPartList(dyna->blank_parts);
  DestroyIdTable(dyna->sections);
  DestroyIdTable(dyna->materials);
  if (dyna->mat_keywords) std::free(dyna->mat_keywords->records);
  std::free(dyna->mat_keywords);
  if (dyna->curves) {
    // Must come before DestroyIdTable, which frees the records as one block and knows nothing of
    // the x and y arrays in them.
    for (int i = 0; i < dyna->curves->count; ++i) DestroyCurve(&dyna->curves->records[i]);
  }
  DestroyIdTable(dyna->curves);
  if (dyna->contacts) std::free(dyna->contacts->records);
  std::free(dyna->contacts);
  if (dyna->drawbeads) std::free(dyna->drawbeads->records);
  std::free(dyna->drawbeads);
  if (dyna->node_sets) {
    for (int i = 0; i < dyna->node_sets->count; ++i) std::free(dyna->node_sets->records[i].node_ids);
    std::free(dyna->node_sets->records);
  }
  std::free(dyna->node_sets);
  DestroyEdgeTables(dyna->bhf);
  DestroyEdgeTables(dyna->beads);
  DestroyLockbeadTables(dyna->lockbeads);
  std::free(dyna);
  return 0;
}

// An unlisted code is no error and leaves all three factors at 1.0. Code 1 gives length 0.001,
// mass 1000 and time 1.
void SetUnitFactors(Dyna *dyna, int unitCode) {
  if (!dyna) return;
  double length = 1.0, mass = 1.0, time = 1.0;
  switch (unitCode) {
    case 1: length = 0.001; mass = 1000.0; time = 1.0; break;
    case 2: length = 0.001; mass = 0.001; time = 0.001; break;
    case 3: length = 0.001; mass = 1.0; time = 0.001; break;
    default: break;
  }
  dyna->length_factor = length;
  dyna->mass_factor = mass;
  dyna->time_factor = time;
}
