#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "kmi_test_support.h"
#include "kmi_writer.h"
#include "model.h"
#include "qalloc.h"

namespace {

struct PointSpec {
  float x, y, z;
  bool automatic;
};

BCLine *AddLine(Model *m, int id, int not_on_part, const std::vector<PointSpec> &points = {}) {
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
  LineBoundaryCondition *bc = QenNew<LineBoundaryCondition>();
  bc->kind = kind;
  bc->active = 1;
  bc->line = line;
  bc->line_id = line ? line->id : 0;
  LineBoundaryCondition *tail = m->line_bcs;
  while (tail && tail->next) tail = tail->next;
  bc->prev = tail;
  if (tail) tail->next = bc;
  else m->line_bcs = bc;
  return bc;
}

BCNodeCell *NodeList(const std::vector<std::array<float, 4>> &cells) {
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
  bc->displacement = QenNew<BCDisplacementData>();
  bc->direction = QenNew<BCDirectionData>();
  (kind == 5 ? bc->displacement->nodes : bc->direction->nodes) = nodes;
  return bc;
}

BoundaryCondition *AddSolverForm(Model *m, int kind, int inactive, uint32_t w, const std::vector<int> &numbers) {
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
  a->displacement->symmetry = 1;
  a->displacement->point_mode = 2;
  for (int k = 0; k < 6; ++k) a->displacement->restraint[k] = k < 2 ? 1 : 0;
  a->displacement->values[0].value = 0.5;
  LineBoundaryCondition *b = AddDisplacement(m, 5, l5, NodeList({{4, 0.6f, 0.8f, 0}}));
  b->displacement->edge_normal_mode = 1;
  b->displacement->restraint[2] = 2;
  b->displacement->values[3].value = 9.0;
  b->direction->normal_magnitude.value = 1.0;
  b->active = 0;
  LineBoundaryCondition *c = AddDisplacement(m, 11, l8, NodeList({{6, 3, 4, 0}}));
  c->direction->angle_magnitude.value = 0.25;
  c->direction->angle.value = 1.5;
  LineBoundaryCondition *d = AddDisplacement(m, 11, l5, NodeList({{9, 0, 2, 0}}));
  d->direction->mode = 1;
  d->direction->normal_magnitude.value = 1.0;
  // Left out of block and counts: no direction block, an off-part line, no line.
  LineBoundaryCondition *e = AddCondition(m, 5, l5);
  e->displacement = QenNew<BCDisplacementData>();
  e->displacement->nodes = NodeList({{3, 0, 0, 0}});
  AddDisplacement(m, 5, AddLine(m, 9, 1), NodeList({{3, 0, 0, 0}}));
  AddDisplacement(m, 5, nullptr, NodeList({{3, 0, 0, 0}}));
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
  const std::string block = BlockText(SaveKMIBlockVIII, m);
  // The whole file announces exactly the tables and nodes block VIII holds.
  TempDir t;
  ASSERT_EQ(SaveKMIFile(t.Path("d.kmi").c_str(), m), 0);
  std::vector<std::vector<std::string>> file = SplitBlocks(t.Read("d.kmi"));
  ASSERT_EQ(file.size(), 29u);
  EXPECT_EQ(file[1][1].substr(0, 16), "9 4 1 0 0 5 0 0 ");
  EXPECT_EQ(file[1][3], "9 0 0 4 0 1 ");
  EXPECT_NE(t.Read("d.kmi").find(block), std::string::npos);
  // Below the magnitude limit the edge-normal values are zero.
  b->direction->normal_magnitude.value = 1e-7;
  d->direction->normal_magnitude.value = -1e-7;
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

TEST(KMIConditionBlocks, SolverFormTables) {
  ModelHolder h(BuildGrid(1, 1));
  Model *m = h.m;
  BoundaryCondition *force = AddSolverForm(m, 1, 0, 0x05000000u, {3, 4});
  for (BCElement *e = force->first; e; e = e->next)
    for (int k = 1; k <= 6; ++k) e->values[k] = BCFloatWord(0.5f * k);
  // Nodes while bits 27-26 are below 2: numbers outside the mesh are left out.
  BoundaryCondition *fr = AddSolverForm(m, 4, 1, 0x45000000u, {2, 9, 0, 4});
  fr->values[2] = BCFloatWord(0.1f);
  fr->values[3] = BCFloatWord(0.25f);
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
  bc->first = bc->first->next->next;
  UpdateNumBconde(bc);
  EXPECT_EQ(bc->first->number, 1);
  EXPECT_EQ(bc->num_bconde, 3);
  bc->num_bconde = 2;
  EXPECT_DEATH(UpdateNumBconde(bc), "p->num_bconde==count");
}
