/*
 * Checks the boundary-condition blocks of a KMI file: a model is built by hand, a block writer
 * runs on it and the text is compared character by character. Two sources feed the blocks: line
 * conditions with their data blocks, and the solver form under m->bc with its packed word.
 * Conditions on off-part lines or without data must be missing from the tables and from the counts
 * alike. The helpers append to linked lists, so the order of calls is the order of the tables. The
 * last tests hand the text to the block readers and compare the fields with what was written.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "kmi_test_support.h"
#include "kmi_writer.h"
#include "line_conditions.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"

namespace {

struct PointSpec {
  float x, y, z;
  // Becomes flag 0x21 instead of 0x01; block XXXII then writes the point number negated and leaves
  // out the view direction.
  bool automatic;
};

BCLine *AddLine(Model *m, int id, int not_on_part, const std::vector<PointSpec> &points = {}) {
  // The set is created with the first line. Lines are appended, so list order is call order
  // whatever the ids are, and points are numbered from 1 within their line.
  if (!m->line_state) m->line_state = CreateBCLineState();
  BCLineState *set = m->line_state;
  BCLine *line = QenNew<BCLine>();
  line->id = id;
  line->not_on_part = not_on_part;
  line->state = set;
  line->prev = set->last;
  if (set->last) set->last->next = line;
  else set->first = line;
  set->last = line;
  ++set->count;
  for (const PointSpec &s : points) {
    BCPoint *p = QenNew<BCPoint>();
    p->pos[0] = s.x;
    p->pos[1] = s.y;
    p->pos[2] = s.z;
    p->view_dir[2] = 1.0;
    p->flag = s.automatic ? 0x21 : 0x01;
    p->line = line;
    p->point_num = ++line->count;
    p->prev = line->last;
    if (line->last) line->last->next = p;
    else line->first = p;
    line->last = p;
  }
  return line;
}

LineBoundaryCondition *AddCondition(Model *m, int kind, BCLine *line) {
  // The leading :: reaches the global function, which takes the id of the line; the pointer is set
  // afterwards. Without a line the id is 0 and the pointer null, a case DisplacementTables uses.
  LineBoundaryCondition *bc = ::AddCondition(m, kind, line ? line->id : 0);
  bc->line = line;
  return bc;
}

BCNodeCell *NodeList(const std::vector<std::array<float, 4>> &cells) {
  // Each entry is a node number, held as a float, followed by a vector. An empty list gives null,
  // and the caller hangs the returned head into a data block.
  BCNodeCell *head = nullptr, *tail = nullptr;
  for (const auto &c : cells) {
    BCNodeCell *cell = QenNew<BCNodeCell>();
    cell->node = static_cast<int>(c[0]);
    for (int k = 0; k < 3; ++k) cell->vec[k] = c[1 + k];
    cell->prev = tail;
    if (tail) tail->next = cell;
    else head = cell;
    tail = cell;
  }
  return head;
}

// A displacement condition with both its data blocks.
LineBoundaryCondition *AddDisplacement(Model *m, int kind, BCLine *line, BCNodeCell *nodes) {
  LineBoundaryCondition *bc = AddCondition(m, kind, line);
  // Both blocks are created whatever the kind, but the nodes go into one of them: the displacement
  // block for kind 5, the direction block otherwise.
  bc->displacement = QenNew<BCDisplacementData>();
  bc->direction = QenNew<BCDirectionData>();
  (kind == 5 ? bc->displacement->nodes : bc->direction->nodes) = nodes;
  return bc;
}

// Takes the address of the head so that the first cell of an empty list can be stored there; later
// cells go behind the tail and stay in call order. Works for cell types with prev and next.
template <class Cell>
Cell *AppendCell(Cell **head) {
  Cell *cell = QenNew<Cell>();
  Cell *tail = *head;
  while (tail && tail->next) tail = tail->next;
  cell->prev = tail;
  if (tail) tail->next = cell;
  else *head = cell;
  return cell;
}

LineSegment *AddSegment(LineSegment **head, int elem, double r0, double s0, double r1, double s1) {
  LineSegment *seg = AppendCell(head);
  seg->elem = elem;
  seg->entry_r = r0;
  seg->entry_s = s0;
  seg->exit_r = r1;
  seg->exit_s = s1;
  return seg;
}

// Header lines of block VIII (six values) with their node counts; the title
// comes first.
std::pair<int, int> DisplacementHeaders(const std::vector<std::string> &block) {
  // A node row has nine values and a header six, so the number of values tells them apart. The
  // header 2 1 4 -4 0 1, for instance, counts as one table and adds one node.
  int tables = 0, nodes = 0;
  for (std::size_t i = 1; i < block.size(); ++i) {
    std::istringstream in(block[i]);
    std::vector<int> v;
    for (std::string tok; in >> tok;) v.push_back(std::atoi(tok.c_str()));
    if (v.size() != 6) continue;
    ++tables;
    nodes += v[1];
  }
  return {tables, nodes};
}

BoundaryCondition *AddSolverForm(Model *m, int kind, int inactive, uint32_t w, const std::vector<int> &numbers) {
  // The new condition goes behind the tail; for an empty list the head must be set here as well.
  // num_bconde has to equal the length of the entry list, which UpdateNumBconde asserts.
  BoundaryCondition *tail = m->bc->first;
  while (tail && tail->next) tail = tail->next;
  BoundaryCondition *bc = CreateBoundaryCondition(tail, kind, 1);
  if (!m->bc->first) m->bc->first = bc;
  bc->inactive = inactive;
  bc->values[0] = w;
  BCElement *last = nullptr;
  for (int n : numbers) {
    last = CreateBCElement(last, kind, 1);
    last->number = n;
    if (!bc->first) bc->first = last;
  }
  bc->num_bconde = static_cast<int>(numbers.size());
  return bc;
}

}  // namespace

// Without conditions a writer still puts out its title and the separator, so each block keeps its
// position in the file. WholeFileCountsMatchItsTables relies on such positions when it picks block
// VIII by index.
TEST(KMIConditionBlocks, EmptyModel) {
  ModelHolder h(BuildGrid(1, 1));
  const struct {
    int (*writer)(Model *, std::FILE *);
    const char *text;
  } rows[] = {
      {SaveKMIBlockVIII, "block VIII - Nodal Displacement Tables\n"},
      {SaveKMIBlockIX, "BLOCK IX PRESSURE PAD\n-1 0\n"},
      {SaveKMIBlockXI, "block XI Force Boundary Condition\n"},
      {SaveKMIBlockXII, "block XII Blankholder Force\n"},
      {SaveKMIBlockXIII, "block XIII Friction Tables\n"},
      {SaveKMIBlockXIV, "block XIV Friction Nodes\n"},
      {SaveKMIBlockXV, "block XV - Bendline Tables\n0 0 0\n"},
      {SaveKMIBlockXVII, "block XVII - Drawbead Tables\n0 0 0\n"},
      {SaveKMIBlockXVIII, "block XVIII - Lockbead Tables\n0 0 0\n"},
      {SaveKMIBlockXX, "block XX - Tailor Welded Blank Tables\n0 0 0\n"},
      {SaveKMIBlockXXI, "block XXI\n"},
      {SaveKMIBlockXXII, "block XXII\n"},
      {SaveKMIBlockXXXII, "block XXXII: Boundary Condition Line Tables \n"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(BlockText(row.writer, h.m), std::string(row.text) + "************************\n");
    // Nothing at all without a model.
    EXPECT_EQ(BlockText(row.writer, nullptr), "");
  }
}

TEST(KMIConditionBlocks, DisplacementTables) {
  ModelHolder h(BuildGrid(2, 2));
  Model *m = h.m;
  BCLine *off = AddLine(m, 3, 1);
  BCLine *l5 = AddLine(m, 5, 0);
  BCLine *l7 = AddLine(m, 7, 0);
  BCLine *l8 = AddLine(m, 8, 0);
  AddCondition(m, 0, off);  // the off-part line shifts the numbers of later lines
  LineBoundaryCondition *a = AddDisplacement(m, 5, l7, NodeList({{1, 0, 0, 0}, {2, 0, 0, 0}}));
  // With these settings the fourth header value is -12006: 1 for the symmetry, 2 for the point
  // mode and 006 for the line, negated.
  a->displacement->symmetry = 1;
  a->displacement->point_mode = 2;
  for (int k = 0; k < 6; ++k) a->displacement->restraint[k] = k < 2 ? 1 : 0;
  a->displacement->values[0].value = 0.5;
  LineBoundaryCondition *b = AddDisplacement(m, 5, l5, NodeList({{4, 0.6f, 0.8f, 0}}));
  b->displacement->edge_normal_mode = 1;
  // The six restraints are written as six digits, so a 2 in the third place reads 002000.
  b->displacement->restraint[2] = 2;
  b->displacement->values[3].value = 9.0;
  b->direction->normal_magnitude.value = 1.0;
  b->active = 0;
  LineBoundaryCondition *c = AddDisplacement(m, 11, l8, NodeList({{6, 3, 4, 0}}));
  // In this mode the magnitude and the angle are written as given, 0.25 and 1.5; the node's vector
  // (3, 4, 0) leaves no trace in the row.
  c->direction->angle_magnitude.value = 0.25;
  c->direction->angle.value = 1.5;
  LineBoundaryCondition *d = AddDisplacement(m, 11, l5, NodeList({{9, 0, 2, 0}}));
  // With mode 1 the node's vector counts: (0, 2, 0) has length 2, which times the magnitude 1.0
  // gives 2, and its direction is 1.5708, a quarter turn.
  d->direction->mode = 1;
  d->direction->normal_magnitude.value = 1.0;
  // Left out of block and counts: no direction block, an off-part line, no line.
  LineBoundaryCondition *e = AddCondition(m, 5, l5);
  e->displacement = QenNew<BCDisplacementData>();
  e->displacement->nodes = NodeList({{3, 0, 0, 0}});
  AddDisplacement(m, 5, AddLine(m, 9, 1), NodeList({{3, 0, 0, 0}}));
  AddDisplacement(m, 5, nullptr, NodeList({{3, 0, 0, 0}}));
  // The fifth header value is the active flag, 0 for the second table. The sixth says whether
  // another table follows, so it is 0 only in the last one.
  EXPECT_EQ(BlockText(SaveKMIBlockVIII, m),
            "block VIII - Nodal Displacement Tables\n"
            "1 2 0 -12006 1 1\n"
            "2 1 4 -4 0 1\n"
            "3 1 8 -7 1 1\n"
            "4 1 12 -4 1 0\n"
            "1 110000 0.5 0 0 0 0 0 0\n"
            "2 110000 0.5 0 0 0 0 0 0\n"
            "4 002000 0.6 0.8 0 9 0 0 0\n"
            "6 000000 0.25 0 0 0 0 1.5 0\n"
            "9 000000 2 0 0 0 0 1.5708 0\n"
            "************************\n");
  UpdateKMIControlBlock(m);
  // Five node rows, 2 + 1 + 1 + 1, in four tables; the conditions left out add to neither number.
  EXPECT_EQ(*KMILineValue(m->control, 6), 5);
  EXPECT_EQ(*KMIContValue(m->control, 2, 4), 4);
  // Below the magnitude limit the edge-normal values are zero.
  b->direction->normal_magnitude.value = 1e-7;
  d->direction->normal_magnitude.value = -1e-7;
  // Index 7 is node 4, after the title, four headers and two rows. Its row loses even the value 9,
  // while node 9 loses its magnitude but keeps the angle.
  std::vector<std::vector<std::string>> lines = SplitBlocks(BlockText(SaveKMIBlockVIII, m));
  EXPECT_EQ(lines[0][7], "4 002000 0 0 0 0 0 0 0");
  EXPECT_EQ(lines[0][9], "9 000000 0 0 0 0 0 1.5708 0");
}

TEST(KMIConditionBlocks, LineNumbering) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  EXPECT_EQ(FindBCLineNum(nullptr, 4), 0);
  LineBoundaryCondition *a = AddCondition(m, 0, AddLine(m, 1, 0));
  AddCondition(m, 0, AddLine(m, 2, 1));
  AddCondition(m, 0, AddLine(m, 3, 0));
  AddCondition(m, 0, AddLine(m, 4, 1));
  LineBoundaryCondition *e = AddCondition(m, 0, AddLine(m, 5, 0));
  EXPECT_EQ(FindBCLineNum(a, 1), 1);
  // One off-part line comes before id 3 and two before id 5: 3 - 1 = 2 and 5 - 2 = 3.
  EXPECT_EQ(FindBCLineNum(a, 3), 2);
  EXPECT_EQ(FindBCLineNum(e, 5), 3);  // from any condition of the list
}

TEST(KMIConditionBlocks, LinesOnThePart) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  AddLine(m, 1, 0, {{0, 0, 0, false}, {1, 0, 0, true}, {1, 1, 0.5f, false}});
  AddLine(m, 2, 1, {{0, 0, 0, false}});
  BCLine *third = AddLine(m, 3, 0, {{0.25f, 0, 0, false}, {0.5f, 0, 0, false}});
  third->closed = 1;
  third->type = 4;
  m->line_state->display = 3;
  EXPECT_EQ(BlockText(SaveKMIBlockXXXII, m),
            "block XXXII: Boundary Condition Line Tables \n"
            "2  0  0\n"
            "1  3  0  0  0\n"
            "2  2  1  0  4\n"
            "1  1  0  0  0  0  0  1\n"
            "1  -2  1  0  0\n"
            "1  3  1  1  0.5  0  0  1\n"
            "2  1  0.25  0  0  0  0  1\n"
            "2  2  0.5  0  0  0  0  1\n"
            "************************\n");
  BCLineState *copy = GetLinesOnPartOnly(m, m->line_state);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->count, 2);
  EXPECT_EQ(copy->display, 3);
  EXPECT_EQ(copy->current, nullptr);
  EXPECT_EQ(copy->last->id, 2);
  EXPECT_EQ(copy->last->first, third->first);  // shared points
  EXPECT_EQ(copy->last->state, copy);
  // The caller frees the copy's records only; the source keeps its points.
  for (BCLine *l = copy->first; l;) {
    BCLine *next = l->next;
    std::free(l);
    l = next;
  }
  std::free(copy);
  EXPECT_EQ(GetLinesOnPartOnly(m, nullptr), nullptr);
  EXPECT_EQ(third->first->pos[0], 0.25f);
}

TEST(KMIConditionBlocks, OffPartLinesAtBothEndsStayOutOfTheCopy) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  // Off-part lines stand first and last, where links taken over from the source would lead out of
  // the copy.
  AddLine(m, 1, 1, {{9, 9, 9, false}});
  AddLine(m, 2, 0, {{0, 0, 0, false}});
  AddLine(m, 3, 0, {{0.5f, 0, 0, false}});
  AddLine(m, 4, 1, {{7, 7, 7, false}});
  BCLineState *copy = GetLinesOnPartOnly(m, m->line_state);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->count, 2);
  EXPECT_EQ(copy->first->prev, nullptr);
  EXPECT_EQ(copy->first->next, copy->last);
  EXPECT_EQ(copy->last->prev, copy->first);
  // An ASSERT, since the loop below would otherwise go on to free a line the model still owns.
  ASSERT_EQ(copy->last->next, nullptr);  // not the source's off-part line
  for (BCLine *l = copy->first; l;) {
    BCLine *next = l->next;
    std::free(l);
    l = next;
  }
  std::free(copy);
  EXPECT_EQ(BlockText(SaveKMIBlockXXXII, m),
            "block XXXII: Boundary Condition Line Tables \n"
            "2  0  0\n"
            "1  1  0  0  0\n"
            "2  1  0  0  0\n"
            "1  1  0  0  0  0  0  1\n"
            "2  1  0.5  0  0  0  0  1\n"
            "************************\n");
}

TEST(KMIConditionBlocks, SolverFormTables) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  BoundaryCondition *force = AddSolverForm(m, 1, 0, 0x05000000u, {3, 4});
  for (BCElement *e = force->first; e; e = e->next)
    for (int k = 1; k <= 6; ++k) e->values[k] = BCFloatWord(0.5f * k);
  // Nodes while bits 27-26 are below 2: numbers outside the mesh are left out.
  BoundaryCondition *fr = AddSolverForm(m, 4, 1, 0x45000000u, {2, 9, 0, 4});
  // The header writes values[3] before values[2], so 0.25 stands ahead of 0.1.
  fr->values[2] = BCFloatWord(0.1f);
  fr->values[3] = BCFloatWord(0.25f);
  // 0x98000000 has 2 in bits 27-26, so its numbers are not checked against the nodes: 7 is kept,
  // and its row shows its own values 1.5 and -2.
  BoundaryCondition *fr5 = AddSolverForm(m, 5, 0, 0x98000000u, {7});
  fr5->first->values[0] = BCFloatWord(1.5f);
  fr5->first->values[2] = BCFloatWord(-2.0f);
  AddSolverForm(m, 11, 0, 0x26A40000u, {1, 4});
  AddSolverForm(m, 2, 0, 0, {1});  // a kind none of these blocks takes
  EXPECT_EQ(BlockText(SaveKMIBlockXI, m),
            "block XI Force Boundary Condition\n0 2 1 5 0.000000 0 \n"
            "3 0.500000 1.000000 1.500000 2.000000 2.500000 3.000000 \n"
            "4 0.500000 1.000000 1.500000 2.000000 2.500000 3.000000 \n************************\n");
  EXPECT_EQ(BlockText(SaveKMIBlockXIII, m),
            "block XIII Friction Tables\n1 4 0 -1 2 0.250000 0.100000 0 1 1 0 \n"
            "2 1 0 1 1 0.000000 0.100000 1 2 0 0 \n************************\n");
  EXPECT_EQ(BlockText(SaveKMIBlockXIV, m),
            "block XIV Friction Nodes\n2 1.000000 0.000000 0.000000 \n4 1.000000 1.000000 0.000000 \n"
            "7 1.500000 0.000000 -2.000000 \n************************\n");
  EXPECT_EQ(BlockText(SaveKMIBlockXXI, m),
            "block XXI\n1 2 1 2 1 1 10 2 1 0.000000 0\n************************\n");
  EXPECT_EQ(BlockText(SaveKMIBlockXXII, m),
            "block XXII\n0 0.000000 0.000000 0.000000 \n1 1.000000 1.000000 0.000000 \n************************\n");
}

TEST(KMIConditionBlocks, RecountEntries) {
  ModelHolder h(BuildGrid(1, 1));
  BoundaryCondition *bc = AddSolverForm(h.m, 1, 0, 0, {1, 2, 3});
  // The head now points at the third entry. UpdateNumBconde has to walk back over prev to the
  // first one and count three from there.
  bc->first = bc->first->next->next;
  UpdateNumBconde(bc);
  EXPECT_EQ(bc->first->number, 1);
  EXPECT_EQ(bc->num_bconde, 3);
  // A wrong count is not corrected but ends the process. EXPECT_DEATH runs the call in a child, so
  // the model here stays intact.
  bc->num_bconde = 2;
  EXPECT_DEATH(UpdateNumBconde(bc), "p->num_bconde==count");
}

TEST(KMIConditionBlocks, LineConditionTables) {
  ModelHolder h(BuildGrid(2, 1));
  Model *m = h.m;
  BCLine *off = AddLine(m, 1, 1);
  BCLine *l2 = AddLine(m, 2, 0);
  BCLine *l3 = AddLine(m, 3, 0);
  AddCondition(m, 0, off);
  // Pressure pad.
  LineBoundaryCondition *pad = AddCondition(m, 12, l2);
  pad->pressure_pad = QenNew<BCPressurePadData>();
  pad->pressure_pad->pressure.value = 150.0;
  BCElementCell *cell = AppendCell(&pad->pressure_pad->elements);
  cell->elem = 2;
  for (int k = 0; k < 4; ++k) cell->inside[k] = k % 2;
  AddCondition(m, 12, l3);  // no pad block: not written, not counted
  // Blank holder.
  LineBoundaryCondition *bh = AddCondition(m, 4, l3);
  bh->blankholder = QenNew<BCBlankholderData>();
  // The header takes these in another order, 1200 first and then 0.25 and 0.5; 3.5 appears three
  // times in the row that closes the table.
  const double d[4] = {0.5, 0.25, 1200.0, 3.5};
  for (int k = 0; k < 4; ++k) bh->blankholder->values[k].value = d[k];
  BCEdgeEntry *edge = AppendCell(&bh->blankholder->edges);
  edge->elem = 1;
  edge->low = 1;
  edge->mid = -1;
  edge->high = 2;
  // Bend line and drawbead, one of them inactive.
  LineBoundaryCondition *bend = AddCondition(m, 3, l2);
  bend->bendline = QenNew<BCBendlineData>();
  // The values 1, 2 and 3 are written as 3 1 2, both in the header and at the end of each segment
  // row.
  for (int k = 0; k < 3; ++k) bend->bendline->values[k].value = k + 1;
  AddSegment(&bend->bendline->segments, 1, -1, 0, 1, 0.5);
  AddSegment(&bend->bendline->segments, 2, -1, 0.5, 1, 0);
  LineBoundaryCondition *bead = AddCondition(m, 1, l3);
  // Inactive conditions are written but counted apart: the drawbead's count line reads 1 1 0, one
  // condition with one segment and none that is active, while the bend line gives 1 2 2.
  bead->active = 0;
  bead->drawbead = QenNew<BCDrawbeadData>();
  bead->drawbead->values[0].value = 0.75;
  bead->drawbead->values[1].value = 40.0;
  AddSegment(&bead->drawbead->segments, 2, 0, -1, 0, 1);
  // Locked bead and tailor blank.
  LineBoundaryCondition *lock = AddCondition(m, 2, l2);
  lock->lockbead = QenNew<BCLockbeadData>();
  lock->lockbead->nodes = NodeList({{2, 0, 0, 0}, {5, 0, 0, 0}});
  LineBoundaryCondition *tw = AddCondition(m, 7, l3);
  tw->tailor = QenNew<BCTailorBlankData>();
  tw->tailor->material = 2;
  tw->tailor->value = 9;
  tw->tailor->side = 1;
  // Has a data block but lies on an off-part line, so block XX still counts one table.
  LineBoundaryCondition *tw_off = AddCondition(m, 6, AddLine(m, 4, 1));
  tw_off->tailor = QenNew<BCTailorBlankData>();
  const std::string sep = "************************\n";
  EXPECT_EQ(BlockText(SaveKMIBlockIX, m),
            "BLOCK IX PRESSURE PAD\n-1 1\n1 1 150 1 1\n2 1 150 0 1 0 1 0 0 0 0 0\n" + sep);
  EXPECT_EQ(BlockText(SaveKMIBlockXII, m),
            "block XII Blankholder Force\n1 1 1200 2 0.25 0.5 1 2 0 0 0\n1 1 -1 2 \n0 3.5 0 3.5 0 3.5 \n" + sep);
  EXPECT_EQ(BlockText(SaveKMIBlockXV, m),
            "block XV - Bendline Tables\n1 2 2\n1 1 2 3 1 2 1\n1 1 -1 0 1 0.5 3 1 2\n2 1 -1 0.5 1 0 3 1 2\n" + sep);
  EXPECT_EQ(BlockText(SaveKMIBlockXVII, m),
            "block XVII - Drawbead Tables\n1 1 0\n1 2 1 40 0.75 0\n2 0 0 -1 0 1 40 0.75\n" + sep);
  EXPECT_EQ(BlockText(SaveKMIBlockXVIII, m), "block XVIII - Lockbead Tables\n1 2 2\n1 1 2 1\n2 1\n5 1\n" + sep);
  EXPECT_EQ(BlockText(SaveKMIBlockXX, m), "block XX - Tailor Welded Blank Tables\n1 0 0\n1 2 2 9 1 1\n" + sep);
  UpdateKMIControlBlock(m);
  EXPECT_EQ(*KMILineValue(m->control, 12), 1);
  EXPECT_EQ(*KMILineValue(m->control, 28), 1);
  // A second blank holder: the more-tables flags read 1, then 0.
  LineBoundaryCondition *bh2 = AddCondition(m, 4, l2);
  bh2->blankholder = QenNew<BCBlankholderData>();
  std::vector<std::vector<std::string>> xii = SplitBlocks(BlockText(SaveKMIBlockXII, m));
  EXPECT_EQ(xii[0][1].substr(xii[0][1].size() - 2), " 1");
  EXPECT_EQ(xii[0][2], "2 0 0 2 0 0 1 1 0 0 0");
}

TEST(KMIConditionBlocks, SubtypesOfDesignAndMinimumPartLines) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  EXPECT_EQ(GetCapmxSubtype(nullptr, 1), 0);
  EXPECT_EQ(GetCapmxSubtype(m, 1), 0);
  BCLine *design = AddLine(m, 1, 0);
  design->type = 13;
  BCLine *minimum = AddLine(m, 2, 0);
  minimum->type = 9;
  BCLine *plain = AddLine(m, 3, 0);
  plain->type = 9;  // its condition has no data block
  LineBoundaryCondition *a = AddCondition(m, 13, design);
  a->capmx = QenNew<BCCapmxData>();
  a->capmx->kind = 4;
  LineBoundaryCondition *b = AddCondition(m, 9, minimum);
  b->minimum_part = QenNew<BCMinimumPartData>();
  b->minimum_part->subtype = 1;
  AddCondition(m, 9, plain);
  EXPECT_EQ(GetCapmxSubtype(m, 1), 4);
  EXPECT_EQ(GetCapmxSubtype(m, 2), 1);
  EXPECT_EQ(GetCapmxSubtype(m, 3), 0);
  std::vector<std::vector<std::string>> b32 = SplitBlocks(BlockText(SaveKMIBlockXXXII, m));
  EXPECT_EQ(b32[0], (std::vector<std::string>{"block XXXII: Boundary Condition Line Tables ", "3  0  0",
                                              "1  0  0  4  13", "2  0  0  1  9", "3  0  0  0  9"}));
}

TEST(KMIConditionBlocks, WholeFileCountsMatchItsTables) {
  ModelHolder h(BuildGrid(2, 2));
  Model *m = h.m;
  BCLine *line = AddLine(m, 1, 0, {{0.1f, 0.1f, 0, false}, {1.9f, 0.1f, 0, false}});
  LineBoundaryCondition *a = AddDisplacement(m, 5, line, nullptr);
  a->displacement->point_mode = 1;
  AddDisplacement(m, 11, line, nullptr)->direction->angle_magnitude.value = 0.5;
  AddCondition(m, 5, line);  // no data blocks
  TempDir t;
  ASSERT_EQ(SaveKMIFile(t.Path("w.kmi").c_str(), m), 0);
  std::vector<std::vector<std::string>> file = SplitBlocks(t.Read("w.kmi"));
  ASSERT_EQ(file.size(), 29u);
  // Block VIII is the eighth block, index 7. Its size must be the title plus the headers plus the
  // nodes these announce, and the control block must hold the same two numbers.
  std::pair<int, int> headers = DisplacementHeaders(file[7]);
  EXPECT_EQ(headers.first, 2);
  EXPECT_EQ(file[7].size(), static_cast<std::size_t>(1 + headers.first + headers.second));
  EXPECT_EQ(*KMILineValue(m->control, 6), headers.second);
  EXPECT_EQ(*KMIContValue(m->control, 2, 4), headers.first);
  EXPECT_EQ(line->type, 5);  // the last update's kind
}

#include "kmi_reader.h"

namespace {

// The block text read into a fresh model by the block's reader, which must
// stop after the separator; the model's conditions in read order.
const LineBoundaryCondition *ReadBlock(int (*reader)(Model *, std::FILE *, int), const std::string &text,
                                       ModelHolder *back) {
  // The extra line shows how far the reader went: reading one line too many would swallow it.
  File f = TextStream(text + "next\n");
  EXPECT_EQ(reader(back->m, f.get(), 1), 0);
  EXPECT_EQ(NextLine(f.get()), "next\n");
  // The list belongs to the model in back, so the pointer is good only while that holder lives.
  return back->m->line_bcs;
}

}  // namespace

TEST(KMIConditionBlocks, WeldedBlankFieldsWriteAndReadBack) {
  ModelHolder h(BuildGrid(2, 1));
  Model *m = h.m;
  // The ids 2, 5 and 8 have gaps but no off-part line among them, so they are written unchanged.
  // The second case writes value 6 next to material 0, and the 6 does not come back.
  struct Case {
    int kind, line, material, value, side, active;
    int read_kind, read_value;  // a material of 0 reads back as the second kind with no value
  } cases[] = {{LBC_TAILOR_BLANK, 2, 7, 9, 1, 1, LBC_TAILOR_BLANK, 9},
               {LBC_TAILOR_BLANK2, 5, 0, 6, 2, 0, LBC_TAILOR_BLANK2, 0},
               {LBC_TAILOR_BLANK, 8, 3, 4, 0, 1, LBC_TAILOR_BLANK, 4}};
  for (const Case &c : cases) {
    LineBoundaryCondition *bc = AddCondition(m, c.kind, AddLine(m, c.line, 0));
    bc->active = c.active;
    bc->tailor = QenNew<BCTailorBlankData>();
    bc->tailor->material = c.material;
    bc->tailor->value = c.value;
    bc->tailor->side = c.side;
  }
  const std::string text = BlockText(SaveKMIBlockXX, m);
  EXPECT_EQ(text, "block XX - Tailor Welded Blank Tables\n3 0 0\n1 2 7 9 1 1\n2 5 0 6 2 0\n3 8 3 4 0 1\n"
                  "************************\n");
  ModelHolder back(CreateModel(nullptr, 0, 0, 0));
  const LineBoundaryCondition *bc = ReadBlock(LoadKMIBlockXX, text, &back);
  // Cases and conditions advance together: a missing condition stops at the ASSERT, and a surplus
  // one shows at the null check after the loop.
  for (const Case &c : cases) {
    ASSERT_NE(bc, nullptr) << c.line;
    EXPECT_EQ(bc->kind, c.read_kind) << c.line;
    EXPECT_EQ(bc->line_id, c.line);
    EXPECT_EQ(bc->active, c.active) << c.line;
    ASSERT_NE(bc->tailor, nullptr);
    EXPECT_EQ(bc->tailor->material, c.material) << c.line;
    EXPECT_EQ(bc->tailor->value, c.read_value) << c.line;
    EXPECT_EQ(bc->tailor->side, c.side) << c.line;
    bc = bc->next;
  }
  EXPECT_EQ(bc, nullptr);
}

TEST(KMIConditionBlocks, LockedBeadFieldsWriteAndReadBack) {
  ModelHolder h(BuildGrid(2, 1));
  Model *m = h.m;
  // The first case is active with three nodes, the second inactive with one. The count line is
  // therefore 2 4 3: two conditions, 3 + 1 nodes, three of them in active conditions.
  struct Case {
    int line, active;
    std::vector<std::array<float, 4>> nodes;
  } cases[] = {{4, 1, {{2, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}}}, {7, 0, {{3, 0, 0, 0}}}};
  for (const Case &c : cases) {
    LineBoundaryCondition *bc = AddCondition(m, LBC_LOCKBEAD, AddLine(m, c.line, 0));
    bc->active = c.active;
    bc->lockbead = QenNew<BCLockbeadData>();
    bc->lockbead->nodes = NodeList(c.nodes);
  }
  // Count line: conditions, node cells, node cells of active conditions.
  const std::string text = BlockText(SaveKMIBlockXVIII, m);
  EXPECT_EQ(text, "block XVIII - Lockbead Tables\n2 4 3\n1 4 3 1\n2 7 1 0\n2 1\n5 1\n6 1\n3 0\n"
                  "************************\n");
  ModelHolder back(CreateModel(nullptr, 0, 0, 0));
  const LineBoundaryCondition *bc = ReadBlock(LoadKMIBlockXVIII, text, &back);
  for (const Case &c : cases) {
    ASSERT_NE(bc, nullptr) << c.line;
    EXPECT_EQ(bc->kind, LBC_LOCKBEAD);
    EXPECT_EQ(bc->line_id, c.line);
    EXPECT_EQ(bc->active, c.active) << c.line;
    ASSERT_NE(bc->lockbead, nullptr);
    std::vector<int> nodes, expected;
    for (const BCNodeCell *n = bc->lockbead->nodes; n; n = n->next) nodes.push_back(n->node);
    for (const auto &n : c.nodes) expected.push_back(static_cast<int>(n[0]));
    EXPECT_EQ(nodes, expected) << c.line;
    bc = bc->next;
  }
  EXPECT_EQ(bc, nullptr);
}
