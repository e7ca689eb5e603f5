// The converter's KMI writer: the blocks in the order the solver counts
// them, and the numbering of the selected mesh.
#include <cstdio>
#include <string>

#include "dyna_internal.h"
#include "dyna_kmi.h"
#include "qclock.h"

namespace {

// Writes the KMI text for a model block by block and numbers the selected nodes and elements on
// the way. WriteKmiFile collects the material groups, then runs the block writers in file order on
// one shared KmiWriter and stops when a model or load block fails. Blocks III and IV store each
// selected record's place in selected_index as they print it. The lookups by id read those places
// back, so a reference can be written only after the block that numbers its target. The closing
// warnings go to standard output, not into the file.
const char kSeparator[] = "************************\n";

// The standard 24-character form of a local time, with its line end.
std::string ClockText(const struct tm &t) {
  static const char *const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  // The double modulo keeps an out-of-range weekday or month inside its array: a tm_wday of -1
  // becomes 6, so Sat. The %3d pads a one-digit day, which holds the text at 24 characters for a
  // four-digit year.
  std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[(t.tm_wday % 7 + 7) % 7],
                kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
  return buf;
}

// Gives the selected record i the next place (from 0) among the selected.
bool NumberSelected(MeshTable *t, int i, int *number) {
  if (!t->selected_index) return false;
  // Stores the place before the increment, so the caller's counter already holds the number it
  // prints: the first selected record stores 0 and prints 1.
  t->selected_index[i] = (*number)++;
  return true;
}

// Number (from 1) of a selected record, or 0.
int SelectedNumber(const MeshTable *t, int i, bool selected) {
  // NumberSelected does not fill the slots of unselected records, so the flag is tested before the
  // slot is read. A stored 2 comes back as 3, which leaves 0 free to mean not written.
  return selected && t->selected_index ? t->selected_index[i] + 1 : 0;
}

int CountNodeSpcs(const Dyna *dyna) { return dyna->spcs ? dyna->spcs->selected_count : 0; }

int TotalBhfEdges(const Dyna *dyna) { return dyna->bhf ? dyna->bhf->total_edges : 0; }

int BhfTables(const Dyna *dyna) { return dyna->bhf ? dyna->bhf->count : 0; }

}  // namespace

const DynaNode *KmiNode(const Dyna *dyna, int node_id) {
  const int i = MeshIndex(dyna->node_table, node_id);
  return i >= 0 && i < dyna->node_table->count ? &dyna->node_table->nodes[i] : nullptr;
}

const DynaElement *KmiElement(const Dyna *dyna, int element_id) {
  const int i = MeshIndex(dyna->element_table, element_id);
  return i >= 0 && i < dyna->element_table->count ? &dyna->element_table->elements[i] : nullptr;
}

int KmiNodeNumber(const Dyna *dyna, int node_id) {
  const DynaNode *n = KmiNode(dyna, node_id);
  return n ? SelectedNumber(dyna->node_table, static_cast<int>(n - dyna->node_table->nodes), n->selected) : 0;
}

int KmiElementNumber(const Dyna *dyna, int element_id) {
  const DynaElement *e = KmiElement(dyna, element_id);
  const MeshTable *t = dyna->element_table;
  return e ? SelectedNumber(t, static_cast<int>(e - t->elements), e->selected) : 0;
}

void KmiTitle(KmiWriter *w, const char *title) { std::fputs(title, w->out); }

void KmiSeparator(KmiWriter *w) { std::fputs(kSeparator, w->out); }

void KmiEmptyBlock(KmiWriter *w, const char *title) {
  KmiTitle(w, title);
  KmiSeparator(w);
}

int WriteBlockI(KmiWriter *w, const char *deckName, const char *kmiName) {
  std::fprintf(w->out, "Input file:    %s\n", deckName ? deckName : "");
  std::fprintf(w->out, "KMI Filename:  %s\n", kmiName ? kmiName : "");
  // The format has no line end because ClockText brings its own.
  std::fprintf(w->out, "Converted:     %s", ClockText(QenLocalTime()).c_str());
  KmiSeparator(w);
  return 0;
}

int WriteBlockII(KmiWriter *w) {
  const Dyna *d = w->dyna;
  const int nodes = d->node_table->selected_count, elements = d->element_table->selected_count;
  const int spcs = CountNodeSpcs(d);
  // The groups of block V and the extra last material.
  const int materials = static_cast<int>(w->groups.size()) + 1;
  // These counts are printed before the mesh lines, so selected_count must agree with the selected
  // flags that blocks III and IV test.
  const int control[30] = {nodes, elements, materials, 0, 0, spcs, 0, 0,
                           0, 0, 0, TotalBhfEdges(d), 0, 0, 0, 0,
                           0, 0, 0, 2, 0, 1, 2, 0,
                           0, 0, 0, BhfTables(d), 0, 1};
  KmiTitle(w, "block II Control Line\n");
  for (int k = 0; k < 30; ++k) std::fprintf(w->out, k == 29 ? "%d\n" : "%d ", control[k]);
  const struct tm now = QenLocalTime();
  // Packs the date into one integer: tm_year 100, tm_mon 2 and tm_mday 7 give 20000307.
  const int date = (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
  const int lines[6][6] = {{4, 3, 3, date, 1, 1},      {nodes, 0, 0, spcs > 0 ? 1 : 0, 0, 1},
                           {32, 100, 0, 0, 1, 1},      {0, 0, 0, 0, 0, 1},
                           {0, 0, 0, 0, 1, 1},         {0, 0, 0, 0, 0, 0}};
  for (const auto &l : lines) std::fprintf(w->out, "%d %d %d %d %d %d\n", l[0], l[1], l[2], l[3], l[4], l[5]);
  KmiSeparator(w);
  return 0;
}

int WriteBlockIII(KmiWriter *w) {
  MeshTable *t = w->dyna->node_table;
  KmiTitle(w, "block III Nodal Coordinates\n");
  int number = 0;
  for (int i = 0; i < t->count; ++i) {
    const DynaNode &n = t->nodes[i];
    if (!n.selected) continue;
    if (!NumberSelected(t, i, &number)) return DYNA_NO_MESH_NODE;
    const double f = w->units.length;
    std::fprintf(w->out, "%d %f %f %f\n", number, n.x * f, n.y * f, n.z * f);
  }
  KmiSeparator(w);
  return 0;
}

int WriteBlockIV(KmiWriter *w) {
  MeshTable *t = w->dyna->element_table;
  KmiTitle(w, "block IV Element Connectivities\n");
  int number = 0;
  for (int i = 0; i < t->count; ++i) {
    const DynaElement &e = t->elements[i];
    if (!e.selected) continue;
    if (!NumberSelected(t, i, &number)) return DYNA_NO_MESH_ELEMENT;
    // A node count other than 3 is read as four corners, so such an element needs four valid node
    // ids.
    const int corners = e.node_count == 3 ? 3 : 4;
    int nodes[4] = {0, 0, 0, 0};
    for (int k = 0; k < corners; ++k) {
      nodes[k] = KmiNodeNumber(w->dyna, e.nodes[k]);
      // Zero means that the corner's id is unknown or its node is not selected. Block III must
      // have run, since it assigns these numbers.
      if (nodes[k] == 0) return DYNA_ELEMENT_NODE_NOT_FOUND;
    }
    const int group = KmiElementGroup(w, &e);
    // A quadrilateral's line has nine values and a triangle's eight: the fourth value is the
    // corner count, and the absent corner is left out, not written as 0.
    if (corners == 4)
      std::fprintf(w->out, "%d %d %d %d %d %d %d %d %d\n", number, group, 1, 4, 1, nodes[0], nodes[1], nodes[2],
                   nodes[3]);
    else
      std::fprintf(w->out, "%d %d %d %d %d %d %d %d\n", number, group, 1, 3, 2, nodes[0], nodes[1], nodes[2]);
  }
  KmiSeparator(w);
  return 0;
}

int WriteBlockVIII(KmiWriter *w) {
  const Dyna *d = w->dyna;
  KmiTitle(w, "block VIII Displacment Boundary Condition\n");
  const int spcs = CountNodeSpcs(d);
  // Without selected constraints the block is only title and separator, in step with the 0 that
  // block II then writes as its constraint count and flag.
  if (spcs > 0) {
    std::fprintf(w->out, "1 %d 0 0 1 0\n", spcs);
    for (int i = 0; i < d->spcs->count; ++i) {
      const DynaSpc &c = d->spcs->records[i];
      if (!c.node || !c.node->selected) continue;
      const char code[7] = {c.dof[0] ? '1' : '0', c.dof[1] ? '1' : '0', '0', '0', '0', '0', '\0'};
      // Seven reals: the solver reads R1 to R7 on each line.
      std::fprintf(w->out, "%d %s 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n", KmiNodeNumber(d, c.node->id), code);
    }
  }
  KmiSeparator(w);
  return 0;
}

int WriteKmiFile(Dyna *dyna, std::FILE *stream, const char *deckName, const char *kmiName) {
  if (!dyna || !stream) return DYNA_NO_MEMORY;
  if (!dyna->element_table) return DYNA_NO_MESH_ELEMENT;
  if (!dyna->node_table) return DYNA_NO_MESH_NODE;
  KmiWriter w{dyna, stream, KmiUnitFactors(dyna), {}};
  // Runs before any output: block II needs the number of groups, and a bad section or material
  // leaves the stream untouched.
  int rc = KmiCollectGroups(&w);
  if (rc) return rc;
  using Step = int (*)(KmiWriter *);
  const Step model[] = {WriteBlockII, WriteBlockIII, WriteBlockIV, WriteBlockV};
  const Step loads[] = {WriteBlockXII, WriteBlockXVII, WriteBlockXVIII};
  rc = WriteBlockI(&w, deckName, kmiName);
  // After a failure the remaining steps are skipped, but lines already printed stay in the stream,
  // so a nonzero result can come with a partial file.
  for (Step s : model)
    if (!rc) rc = s(&w);
  if (rc) return rc;
  KmiTitle(&w, "block VI Geometric Shell Tables\n");
  std::fputs("1 0.030710 35000.000000 0 0.000000 0\n", stream);
  KmiSeparator(&w);
  KmiEmptyBlock(&w, "block VII Beam Tables\n");
  WriteBlockVIII(&w);
  KmiEmptyBlock(&w, "block IX General Constraint Equations\n");
  KmiEmptyBlock(&w, "block X Rigid Constraint Equations\n");
  KmiEmptyBlock(&w, "block XI Force Boundary Condition\n");
  // The first of these steps also writes blocks XIII to XV, which is why they have no calls here.
  for (Step s : loads)
    if (!rc) rc = s(&w);
  if (rc) return rc;
  KmiEmptyBlock(&w, "block XIX - Neutral Surfaces\n");
  KmiEmptyBlock(&w, "block XX Void/Hole Element Tables and Nodes\n");
  KmiEmptyBlock(&w, "block XXI \n");
  KmiEmptyBlock(&w, "block XXII \n");
  WriteBlockXXVI(&w);
  KmiTitle(&w, "block XXVII: User Defined Forming Limit Curves\n");
  std::fputs("1 0 0 0 0 0.000000 0.000000\n", stream);
  KmiSeparator(&w);
  KmiEmptyBlock(&w, "block XXVIII: Integration Point Information\n");
  WriteBlockXXIX(&w);
  KmiEmptyBlock(&w, "block XXX: Development Table\n");
  KmiEmptyBlock(&w, "block XXXI: Form Design 3D Table\n");
  KmiEmptyBlock(&w, "block XXXII: Boundary Condition Line Tables\n");
  KmiWarnBlankSheets(&w);
  WarnPunchPartsWithoutElements(w.dyna);
  WarnPartsLeftOutOfThePunch(w.dyna);
  // Relies on the element numbers from block IV. The edges it counts are still printed in block
  // XII; the count only feeds the warning.
  const int dropped = KmiDroppedEdges(&w);
  if (dropped > 0)
    std::printf(" Warning: %d blankholder-force edge(s) dropped: the solver takes two per element\n", dropped);
  return 0;
}
