// Load blocks of the converter's KMI writer: blankholder-force edges,
// drawbeads and lockbeads in the solver's numbering.
#include <cmath>
#include <cstdio>
#include <vector>

#include "dyna_kmi.h"

namespace {

// Writes the blankholder-force, drawbead and lockbead blocks from the model's tables. Each block
// prints its table headers first and the single edges or nodes of the tables after them. Ids are
// turned into the numbers that blocks III and IV assigned, so both must have run, and an id
// without a number ends the block with an error code. Edges not marked unique are passed over in
// the lengths, the printed items and the dropped-edge count. EdgeLength works in model units and
// gives 0 when an end node is unknown.
double EdgeLength(const Dyna *d, int a, int b) {
  const DynaNode *p = KmiNode(d, a), *q = KmiNode(d, b);
  if (!p || !q) return 0.0;
  return std::sqrt((p->x - q->x) * (p->x - q->x) + (p->y - q->y) * (p->y - q->y) + (p->z - q->z) * (p->z - q->z));
}

// The blank-holder force as the solver uses it, a stress: the normal force
// per bead length over the sheet thickness of the edge's element (psi).
double EdgeStress(const KmiWriter *w, const BeadEdgeTable &t, int edge) {
  const DynaElement *e = KmiElement(w->dyna, t.element_ids[edge]);
  // An unknown element falls back to group 1, which exists because KmiCollectGroups adds at least
  // one group.
  const int group = e ? KmiElementGroup(w, e) : 1;
  const double thickness = KmiSheetThickness(w->groups[static_cast<std::size_t>(group - 1)].section) * w->units.length;
  // Pound-force per inch over inches gives psi: 100 per inch on a 0.05 inch sheet is 2000. A
  // thickness of 0 gives stress 0 instead of a division by zero.
  return thickness > 0.0 ? t.normal_force * w->units.force_per_length / thickness : 0.0;
}

double UniqueLength(const Dyna *d, const BeadEdgeTable &t) {
  double length = 0.0;
  for (int j = 0; j < t.edge_count; ++j)
    if (t.unique[j]) length += EdgeLength(d, t.low_ids[j], t.high_ids[j]);
  return length;
}

int WriteBhfEdges(KmiWriter *w, const BeadEdgeTable &t) {
  for (int j = 0; j < t.edge_count; ++j) {
    if (!t.unique[j]) continue;
    const int e = KmiElementNumber(w->dyna, t.element_ids[j]);
    const int a = KmiNodeNumber(w->dyna, t.low_ids[j]), b = KmiNodeNumber(w->dyna, t.high_ids[j]);
    if (!e || !a || !b) return DYNA_ELEMENT_NODE_NOT_FOUND;
    const double s = EdgeStress(w, t, j);
    std::fprintf(w->out, "%d %d 0 %d\n", e, a, b);
    std::fprintf(w->out, "0.0 %f 0.0 %f\n", s, s);
  }
  return 0;
}

// Natural coordinates of a 0-based place in a triangle or quadrilateral.
bool Natural(int corners, int place, double *r, double *s) {
  static const double kTri[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
  static const double kQuad[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
  // The valid range depends on the shape: place 3 is accepted for a quadrilateral and refused for
  // a triangle, whose table has three rows.
  if (place < 0 || place >= corners) return false;
  *r = corners == 3 ? kTri[place][0] : kQuad[place][0];
  *s = corners == 3 ? kTri[place][1] : kQuad[place][1];
  return true;
}

int WriteBeadItems(KmiWriter *w, const BeadEdgeTable &t) {
  for (int j = 0; j < t.edge_count; ++j) {
    if (!t.unique[j]) continue;
    const DynaElement *el = KmiElement(w->dyna, t.element_ids[j]);
    const int e = KmiElementNumber(w->dyna, t.element_ids[j]);
    if (!el || !e) return DYNA_ELEMENT_NODE_NOT_FOUND;
    const int corners = el->node_count == 3 ? 3 : 4;
    double r1 = 0, s1 = 0, r2 = 0, s2 = 0;
    // Places 1 and 2 of a quadrilateral give (1, -1) and (1, 1), its side at r = 1; in a triangle
    // they give (1, 0) and (0, 1).
    if (!Natural(corners, t.first_local[j], &r1, &s1) || !Natural(corners, t.second_local[j], &r2, &s2))
      return DYNA_WRONG_LOCAL_NODE_ID;
    // The last value is a strain offset to the solver: none.
    std::fprintf(w->out, "%d 1 %f %f %f %f %f %f\n", e, r1, s1, r2, s2, t.force * w->units.force_per_length,
                 0.0);
  }
  return 0;
}

}  // namespace

int WriteBlockXII(KmiWriter *w) {
  const BeadEdgeTables *bhf = w->dyna->bhf;
  KmiTitle(w, "block XII Blankholder Force Tables\n");
  const int n = bhf ? bhf->count : 0;
  for (int k = 0; k < n; ++k) {
    const BeadEdgeTable &t = bhf->tables[k];
    const double friction = t.contact ? t.contact->static_friction : 0.0;
    // The last value is 1 while another table follows, so three tables end in 1, 1 and 0.
    // UniqueLength sums in model units, hence the scaling here.
    std::fprintf(w->out, "%d %d %f 1 %f %f 1 0 0 0.00000 %d\n", k + 1, t.unique_count,
                 t.normal_force * w->units.force, friction, UniqueLength(w->dyna, t) * w->units.length,
                 k + 1 < n ? 1 : 0);
  }
  for (int k = 0; k < n; ++k) {
    const int rc = WriteBhfEdges(w, bhf->tables[k]);
    if (rc) return rc;
  }
  KmiSeparator(w);
  KmiEmptyBlock(w, "block XIII Friction Tables\n");
  KmiEmptyBlock(w, "block XIV Friction Nodes\n");
  KmiTitle(w, "block XV Bendline Tables\n");
  std::fputs("0 0 0\n", w->out);
  KmiSeparator(w);
  return 0;
}

int WriteBlockXVII(KmiWriter *w) {
  const BeadEdgeTables *beads = w->dyna->beads;
  KmiTitle(w, "block XVII Drawbead Tables\n");
  int tables = 0;
  // Tables without a unique edge are not counted and get no header below. A null beads ends the
  // loop at once and leaves the count at 0.
  for (int k = 0; beads && k < beads->count; ++k)
    if (beads->tables[k].unique_count > 0) ++tables;
  if (tables == 0) {
    std::fputs("0 0 0\n", w->out);
    KmiSeparator(w);
    return 0;
  }
  std::fprintf(w->out, "%d %d %d\n", tables, beads->total_unique, beads->total_unique);
  // From here on beads is not null, because a null pointer took the return above.
  for (int k = 0; k < beads->count; ++k) {
    const BeadEdgeTable &t = beads->tables[k];
    if (t.unique_count > 0)
      std::fprintf(w->out, "%d 1 %d %f %f 0\n", k + 1, t.unique_count, t.force * w->units.force_per_length,
                   t.normal_force);
  }
  for (int k = 0; k < beads->count; ++k) {
    const int rc = WriteBeadItems(w, beads->tables[k]);
    if (rc) return rc;
  }
  KmiSeparator(w);
  return 0;
}

int WriteBlockXVIII(KmiWriter *w) {
  const LockbeadTables *lb = w->dyna->lockbeads;
  KmiTitle(w, "block XVIII Lockbead Tables\n");
  if (!lb || lb->count == 0) {
    std::fputs("0 0 0\n", w->out);
    KmiSeparator(w);
    return 0;
  }
  std::fprintf(w->out, "%d %d %d\n", lb->count, lb->total_nodes, lb->total_nodes);
  for (int k = 0; k < lb->count; ++k) std::fprintf(w->out, "%d 1 %d 0\n", k + 1, lb->tables[k].node_count);
  for (int k = 0; k < lb->count; ++k)
    for (int j = 0; j < lb->tables[k].node_count; ++j) {
      const int n = KmiNodeNumber(w->dyna, lb->tables[k].node_ids[j]);
      // One lockbead node outside the selected mesh fails the block, and WriteKmiFile passes the
      // code on.
      if (!n) return DYNA_ELEMENT_NODE_NOT_FOUND;
      std::fprintf(w->out, "%d 1\n", n);
    }
  KmiSeparator(w);
  return 0;
}

int KmiDroppedEdges(const KmiWriter *w) {
  const BeadEdgeTables *bhf = w->dyna->bhf;
  if (!bhf) return 0;
  // Element numbers run from 1 to selected_count, so one extra slot lets them index directly; slot
  // 0 stays unused.
  std::vector<int> per_element(static_cast<std::size_t>(w->dyna->element_table->selected_count) + 1, 0);
  int dropped = 0;
  for (int k = 0; k < bhf->count; ++k) {
    const BeadEdgeTable &t = bhf->tables[k];
    for (int j = 0; j < t.edge_count; ++j) {
      const int e = t.unique[j] ? KmiElementNumber(w->dyna, t.element_ids[j]) : 0;
      if (e <= 0 || static_cast<std::size_t>(e) >= per_element.size()) continue;
      // The count runs across all tables: an element with two edges in one table and two in
      // another adds 2 to dropped.
      if (++per_element[static_cast<std::size_t>(e)] > 2) ++dropped;
    }
  }
  return dropped;
}
