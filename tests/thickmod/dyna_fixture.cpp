/*
 * Builds a linked job record from flat lists of values, turning ids into pointers by searching the
 * tables. MakeDyna fixes the order: curves come before the materials that point to them, sections
 * and materials before parts, parts before elements, and nodes before constraints. Both kinds of
 * bead edge table take their contacts from one shared array, allocated in full before either is
 * filled. An id that matches nothing leaves its link unset and raises no error.
 */
#include "dyna_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "dyna_internal.h"
#include "qalloc.h"

namespace {

// Indexes all records by id, then numbers the selected ones from 0 in table order: flags 1, 0, 1
// give the indices 0, 0, 1 and a count of 2. An unselected record's 0 looks like the first
// selected one's, so test the flag before using the index.
template <class T>
void Selection(MeshTable *t, const T *records) {
  BuildIdIndex(records, t->count, &t->min_id, &t->max_id, &t->by_id);
  // An empty table still gets an array of one entry.
  t->selected_index = QenNew<int>(static_cast<std::size_t>(t->count > 0 ? t->count : 1));
  bool first = true;
  for (int i = 0; i < t->count; ++i) {
    if (!records[i].selected) continue;
    // As the solver-input writer leaves it; the others stay 0.
    t->selected_index[i] = t->selected_count++;
    // The first selected id sets both limits, so what they held before takes no part.
    t->min_selected_id = first ? records[i].id : std::min(t->min_selected_id, records[i].id);
    t->max_selected_id = first ? records[i].id : std::max(t->max_selected_id, records[i].id);
    first = false;
  }
}

MeshTable *Nodes(const DynaSpec &s) {
  MeshTable *t = QenNew<MeshTable>();
  t->count = static_cast<int>(s.nodes.size());
  t->nodes = QenNew<DynaNode>(s.nodes.size() + 1);
  for (int i = 0; i < t->count; ++i) {
    const FixNode &n = s.nodes[static_cast<std::size_t>(i)];
    t->nodes[i] = DynaNode{n.selected, n.id, n.x, n.y, n.z, 0.0, 0.0};
  }
  Selection(t, t->nodes);
  return t;
}

MeshTable *Elements(const DynaSpec &s, DynaPartList *parts) {
  MeshTable *t = QenNew<MeshTable>();
  t->count = static_cast<int>(s.elements.size());
  t->elements = QenNew<DynaElement>(s.elements.size() + 1);
  for (int i = 0; i < t->count; ++i) {
    const FixElement &f = s.elements[static_cast<std::size_t>(i)];
    DynaElement &e = t->elements[i];
    e.selected = f.selected;
    e.node_count = static_cast<int>(f.nodes.size());
    e.id = f.id;
    e.part_id = f.part_id;
    // A triangle leaves the fourth place as it was created; node_count tells the two shapes apart.
    for (std::size_t k = 0; k < f.nodes.size() && k < 4; ++k) e.nodes[k] = f.nodes[k];
    // The search does not stop at a match, so of two parts with the same id the later one is
    // linked. Without a part list no element gets a link.
    for (int p = 0; parts && p < parts->count; ++p)
      if (parts->parts[p].id == f.part_id) e.part = &parts->parts[p];
  }
  Selection(t, t->elements);
  return t;
}

BeadEdgeTables *Edges(const std::vector<FixEdges> &tables, DynaDrawbeadTable *contacts) {
  if (tables.empty()) return nullptr;
  BeadEdgeTables *b = QenNew<BeadEdgeTables>();
  b->count = static_cast<int>(tables.size());
  b->tables = QenNew<BeadEdgeTable>(tables.size());
  for (int k = 0; k < b->count; ++k) {
    const FixEdges &f = tables[static_cast<std::size_t>(k)];
    BeadEdgeTable &t = b->tables[k];
    const std::size_t n = f.edges.size() + 1;
    t.edge_count = static_cast<int>(f.edges.size());
    t.element_ids = QenNew<int>(n);
    t.unique = QenNew<int>(n);
    t.low_ids = QenNew<int>(n);
    t.high_ids = QenNew<int>(n);
    t.first_local = QenNew<int>(n);
    t.second_local = QenNew<int>(n);
    for (int j = 0; j < t.edge_count; ++j) {
      const std::vector<int> &e = f.edges[static_cast<std::size_t>(j)];
      t.element_ids[j] = e[0];
      // Ordering the pair makes an edge look the same from both of its elements: 13, 12 and 12, 13
      // are both stored as low 12, high 13.
      t.low_ids[j] = std::min(e[1], e[2]);
      t.high_ids[j] = std::max(e[1], e[2]);
      // The local places are stored only when the edge lists both of them, as drawbeads do.
      if (e.size() > 4) {
        t.first_local[j] = e[3];
        t.second_local[j] = e[4];
      }
      t.unique[j] = 1;
      // An edge loses its flag when an earlier one has the same pair: 12-13, 13-12, 13-14 give the
      // flags 1, 0, 1 and a unique_count of 2.
      for (int i = 0; i < j; ++i)
        if (t.low_ids[i] == t.low_ids[j] && t.high_ids[i] == t.high_ids[j]) t.unique[j] = 0;
      t.unique_count += t.unique[j];
    }
    t.force = f.force;
    t.normal_force = f.normal_force;
    // Takes the next free contact record and moves the shared count on, so the contacts of the
    // second call follow those of the first. The caller must have allocated enough for both.
    contacts->records[contacts->count].static_friction = f.friction;
    t.contact = &contacts->records[contacts->count++];
    b->total_edges += t.edge_count;
    b->total_unique += t.unique_count;
  }
  return b;
}

void Tables(Dyna *d, const DynaSpec &s) {
  d->sections = QenNew<DynaSectionTable>();
  d->sections->count = static_cast<int>(s.sections.size());
  d->sections->records = QenNew<DynaSection>(s.sections.size() + 1);
  for (std::size_t i = 0; i < s.sections.size(); ++i) {
    d->sections->records[i].id = s.sections[i].id;
    for (int k = 0; k < 4; ++k) d->sections->records[i].t[k] = s.sections[i].t[k];
  }
  d->curves = QenNew<DynaCurveTable>();
  d->curves->count = static_cast<int>(s.curves.size());
  d->curves->records = QenNew<DynaCurve>(s.curves.size() + 1);
  for (std::size_t i = 0; i < s.curves.size(); ++i) {
    const FixCurve &f = s.curves[i];
    DynaCurve &c = d->curves->records[i];
    c.id = f.id;
    // The length of x counts for both arrays, so y must hold at least as many values.
    c.point_count = static_cast<int>(f.x.size());
    c.sfa = f.sfa;
    c.sfo = f.sfo;
    c.offa = f.offa;
    c.offo = f.offo;
    c.x = QenNew<double>(f.x.size() + 1);
    c.y = QenNew<double>(f.x.size() + 1);
    for (std::size_t k = 0; k < f.x.size(); ++k) {
      c.x[k] = f.x[k];
      c.y[k] = f.y[k];
    }
  }
  d->materials = QenNew<DynaMaterialTable>();
  d->materials->count = static_cast<int>(s.materials.size());
  d->materials->records = QenNew<DynaMaterial>(s.materials.size() + 1);
  for (std::size_t i = 0; i < s.materials.size(); ++i) {
    const FixMaterial &f = s.materials[i];
    DynaMaterial &m = d->materials->records[i];
    m = DynaMaterial{f.id, f.density, f.youngs, f.poisson, f.yield, 0.0, f.r, static_cast<double>(f.curve_id),
                     nullptr};
    // Curve id 0 stands for no curve and is never looked up; the pointer then stays null, as it
    // does for an id not in the table.
    for (int c = 0; c < d->curves->count; ++c)
      if (f.curve_id && d->curves->records[c].id == f.curve_id) m.curve = &d->curves->records[c];
  }
}

DynaPartList *Parts(Dyna *d, const DynaSpec &s) {
  if (s.parts.empty()) return nullptr;
  DynaPartList *pl = QenNew<DynaPartList>();
  pl->count = static_cast<int>(s.parts.size());
  pl->parts = QenNew<DynaPart>(s.parts.size());
  // A negative friction makes no contact table, and the parts' contact links stay unset. Zero
  // still makes a contact, one without friction, which all parts share.
  if (s.part_friction >= 0.0) {
    d->contacts = QenNew<DynaContactTable>();
    d->contacts->count = 1;
    d->contacts->records = QenNew<DynaContact>(1);
    d->contacts->records[0].static_friction = s.part_friction;
    pl->contact = &d->contacts->records[0];
  }
  for (std::size_t i = 0; i < s.parts.size(); ++i) {
    DynaPart &p = pl->parts[i];
    p.id = s.parts[i].id;
    p.section_id = s.parts[i].section_id;
    p.material_id = s.parts[i].material_id;
    p.contact = pl->contact;
    for (int k = 0; k < d->sections->count; ++k)
      if (d->sections->records[k].id == p.section_id) p.section = &d->sections->records[k];
    for (int k = 0; k < d->materials->count; ++k)
      if (d->materials->records[k].id == p.material_id) p.material = &d->materials->records[k];
  }
  return pl;
}

// Reads the node table through d, so it must be set before the call. Each entry must hold three
// numbers.
void Constraints(Dyna *d, const DynaSpec &s) {
  if (s.spcs.empty()) return;
  d->spcs = QenNew<DynaSpcTable>();
  d->spcs->count = static_cast<int>(s.spcs.size());
  d->spcs->records = QenNew<DynaSpc>(s.spcs.size());
  for (std::size_t i = 0; i < s.spcs.size(); ++i) {
    DynaSpc &c = d->spcs->records[i];
    c.node_id = s.spcs[i][0];
    c.dof[0] = s.spcs[i][1];
    c.dof[1] = s.spcs[i][2];
    c.dof[2] = 1;  // never written
    c.node = nullptr;
    for (int k = 0; k < d->node_table->count; ++k)
      if (d->node_table->nodes[k].id == c.node_id) c.node = &d->node_table->nodes[k];
    // Counts a constraint only if its node was found and is selected: in SmallSpec node 11 would
    // count and node 16 would not.
    if (c.node && c.node->selected) ++d->spcs->selected_count;
  }
}

void Lockbeads(Dyna *d, const DynaSpec &s) {
  if (s.lockbeads.empty()) return;
  d->lockbeads = QenNew<LockbeadTables>();
  d->lockbeads->count = static_cast<int>(s.lockbeads.size());
  d->lockbeads->tables = QenNew<LockbeadTable>(s.lockbeads.size());
  for (std::size_t k = 0; k < s.lockbeads.size(); ++k) {
    LockbeadTable &t = d->lockbeads->tables[k];
    t.node_count = static_cast<int>(s.lockbeads[k].size());
    t.node_ids = QenNew<int>(s.lockbeads[k].size() + 1);
    for (std::size_t j = 0; j < s.lockbeads[k].size(); ++j) t.node_ids[j] = s.lockbeads[k][j];
    // Sums the table lengths, so a node listed in two tables counts twice.
    d->lockbeads->total_nodes += t.node_count;
  }
}

}  // namespace

Dyna *MakeDyna(const DynaSpec &s) {
  Dyna *d = CreateDyna();
  d->length_factor = s.length;
  d->mass_factor = s.mass;
  d->time_factor = s.time;
  if (!s.include.empty()) {
    const int file = AddDynaFile(d, s.include.c_str(), 0, 0, 0);
    d->files->records[file].mesh = 1;
  }
  Tables(d, s);
  d->part_list = Parts(d, s);
  d->node_table = Nodes(s);
  d->element_table = Elements(s, d->part_list);
  Constraints(d, s);
  d->drawbeads = QenNew<DynaDrawbeadTable>();
  // One record for each edge table of both kinds, plus a spare. The edge tables keep pointers into
  // this array, so it must not be moved once Edges has run.
  d->drawbeads->records = QenNew<DynaDrawbead>(s.bhf.size() + s.beads.size() + 1);
  // The bhf tables come first and so hold the lower contact records; with two of them, the first
  // bead table gets record 2.
  d->bhf = Edges(s.bhf, d->drawbeads);
  d->beads = Edges(s.beads, d->drawbeads);
  Lockbeads(d, s);
  return d;
}

// The square's side of 25.4 is one inch at the default length factor for mm. Nodes 11 to 15 and
// elements 21 and 22 are selected, so the selected counts are 5 of 8 and 2 of 3. Element 23 names
// part 1, which is not among the parts, so its part link stays unset.
DynaSpec SmallSpec() {
  DynaSpec s;
  s.nodes = {{11, 0, 0, 0, 1},    {12, 25.4, 0, 0, 1}, {13, 25.4, 25.4, 0, 1}, {14, 0, 25.4, 0, 1},
             {15, 50.8, 0, 0, 1}, {16, 0, 0, -5, 0},   {17, 10, 0, -5, 0},     {18, 0, 10, -5, 0}};
  s.elements = {{21, 2, {11, 12, 13, 14}, 1}, {22, 2, {12, 15, 13}, 1}, {23, 1, {16, 17, 18}, 0}};
  s.parts = {{2, 1, 1}};
  s.sections = {{1, {1.0, 1.0, 1.0, 1.0}}};
  s.materials = {{1, 7.85e-9, 210000.0, 0.3, 180.0, 1.6, 100}};
  s.curves = {{100, {0.0, 0.1, 0.5}, {180.0, 290.0, 400.0}}};
  return s;
}
