/*
 * Tests the linked records that hold boundary conditions: the words a new table starts with for
 * its kind, the linking and freeing of tables and entries, the packing of bit ranges, and the
 * removal of one material's tables from a model. Tables form a doubly linked list, and a table
 * reaches its own list of entries through first. The last argument of the create calls chooses the
 * side of the given neighbour, 1 for after it and 0 for before it. A state or model holds one
 * table in its own first, which need not be the head of the list.
 */
#include <gtest/gtest.h>

#include "bcond_test_util.h"

namespace {

struct KindDefaults {
  int kind;
  int kind_default;
  // Expected values[0]; words 1 to 8 must be zero except the one named by float_word.
  uint32_t w;
  int float_word;  // word holding 0.1, or -1
};

TEST(BoundaryConditionRecord, DefaultsByKind) {
  const std::vector<KindDefaults> table = {
      {SBC_NONE, -1, 0, -1},
      {SBC_NODAL_FORCE, 0, 0, -1},
      {SBC_DISPLACEMENT, 0, 0, -1},
      {SBC_EDGE_STRESS, 1, 0, -1},
      {SBC_FRICTION, 0, Bit(30) | Bit(28) | Bit(26), 2},
      {SBC_FRICTION_SEL1, 0, Bit(28) | Bit(26), 2},
      {SBC_BLANKHOLDER, 1, 0, 3},
      {SBC_BENDING, 0, Bit(30) | Bit(28), 1},
      {SBC_DRAWBEAD, 0, Bit(30) | Bit(24) | Bit(22), -1},
      {SBC_PRESSURE_PAD, 0, 0, -1},
      {SBC_MATERIAL_SET, 1, (1u << 16) | 1u, -1},
      {SBC_MAT_BOUNDARY, 0, Bit(28) | (2u << 26) | Bit(18), -1},
      {SBC_EMBOSS, 0, Bit(28), 1},
      {SBC_NEUTRAL, -1, 0, -1},
  };
  for (const KindDefaults &k : table) {
    SCOPED_TRACE(k.kind);
    BoundaryCondition *bc = CreateBoundaryCondition(nullptr, k.kind, 1);
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->kind, k.kind);
    EXPECT_EQ(bc->kind_default, k.kind_default);
    EXPECT_EQ(bc->reserved3, -1);
    EXPECT_EQ(bc->read_flag, 0);
    EXPECT_EQ(bc->values[0], k.w);
    for (int i = 1; i < 9; ++i) {
      uint32_t want = i == k.float_word ? BCFloatWord(0.1f) : 0u;
      EXPECT_EQ(bc->values[i], want) << "word " << i;
    }
    EXPECT_EQ(bc->next, nullptr);
    EXPECT_EQ(bc->prev, nullptr);
    DestroyBoundaryCondition(bc);
  }
  // 0.1f is not exactly 0.1, so the literal is the float's value widened to double; an exact match
  // shows that the round trip loses no bits.
  EXPECT_EQ(BCWordFloat(BCFloatWord(0.1f)), 0.10000000149011612);
}

TEST(BoundaryConditionRecord, LinksAndDestroyFreesEntries) {
  BoundaryCondition *a = CreateBoundaryCondition(nullptr, SBC_NODAL_FORCE, 1);
  BoundaryCondition *c = CreateBoundaryCondition(a, SBC_NODAL_FORCE, 1);
  BoundaryCondition *b = CreateBoundaryCondition(c, SBC_NODAL_FORCE, 0);  // before c
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prev, b);
  BCElement *e1 = CreateBCElement(nullptr, SBC_MATERIAL_SET, 1);
  BCElement *e2 = CreateBCElement(e1, SBC_MATERIAL_SET, 1);
  EXPECT_EQ(e1->values[0], (1u << 16) | 1u);
  BCElement *plain = CreateBCElement(nullptr, SBC_NODAL_FORCE, 1);
  EXPECT_EQ(plain->values[0], 0u);
  EXPECT_EQ(DestroyBCElement(plain, SBC_NODAL_FORCE), 0);
  b->first = e2;  // any entry of the list
  EXPECT_EQ(DestroyBoundaryCondition(b), 0);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  // Null gives 1, where a successful destroy gives 0.
  EXPECT_EQ(DestroyBoundaryCondition(nullptr), 1);
  EXPECT_EQ(DestroyBCElement(nullptr, 0), 1);
  DestroyBoundaryCondition(a);
  DestroyBoundaryCondition(c);
}

TEST(BoundaryConditionRecord, StateFreesTablesWithEntries) {
  BCState *state = CreateBCState();
  BoundaryCondition *t = CreateBoundaryCondition(nullptr, SBC_DISPLACEMENT, 1);
  state->first = CreateBoundaryCondition(t, SBC_NEUTRAL, 0);
  t->first = CreateBCElement(nullptr, SBC_DISPLACEMENT, 1);
  // This entry goes in before t->first, which then no longer points at the head.
  CreateBCElement(t->first, SBC_DISPLACEMENT, 0);
  EXPECT_EQ(DestroyBCState(state), 0);  // LeakSanitizer checks the entries
}

TEST(BoundaryConditionRecord, BitFieldsStayInTheirWidth) {
  uint32_t w = 0;
  // Four bits fit into 31 to 28, so 0x1f is cut to 0xf and must not spill over.
  BCSetBits(&w, 31, 28, 0x1f);
  BCSetBits(&w, 1, 0, 0xffffffffu);
  EXPECT_EQ(w, 0xf0000003u);
  BCSetBits(&w, 31, 28, 0);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(BCBits(0xabcd1234u, 31, 16), 0xabcdu);
  EXPECT_EQ(BCBits(0xabcd1234u, 31, 0), 0xabcd1234u);
}

BoundaryCondition *MaterialTable(BoundaryCondition *after, int id) {
  BoundaryCondition *bc = CreateBoundaryCondition(after, SBC_MATERIAL_SET, 1);
  // The id sits in the upper half of word 0 and replaces the default 1 there.
  BCSetBits(&bc->values[0], 31, 16, static_cast<uint32_t>(id));
  bc->first = CreateBCElement(nullptr, SBC_MATERIAL_SET, 1);
  return bc;
}

TEST(RemoveMatBcond, RemovesOnlyThatMaterial) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  BoundaryCondition *a = MaterialTable(nullptr, 2);
  BoundaryCondition *b = MaterialTable(a, 3);
  BoundaryCondition *c = CreateBoundaryCondition(b, SBC_NODAL_FORCE, 1);
  BCSetBits(&c->values[0], 31, 16, 2);  // not a material set
  MaterialTable(c, 2);
  m->bc->first = b;
  // No table has id 7, so all four stay, yet first still moves from b back to the head a.
  RemoveMatBcond(m, 7);
  EXPECT_EQ(Tables(m->bc).size(), 4u);
  EXPECT_EQ(m->bc->first, a);  // the first survivor of the list
  RemoveMatBcond(m, 2);
  auto left = Tables(m->bc);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], b);
  EXPECT_EQ(left[1], c);
  EXPECT_EQ(m->bc->first, b);
  RemoveMatBcond(m, 3);
  EXPECT_EQ(m->bc->first, c);
  // The last table is freed by hand, so first must be cleared before the list is used again.
  DestroyBoundaryCondition(c);
  m->bc->first = nullptr;
  RemoveMatBcond(m, 3);
  RemoveMatBcond(nullptr, 3);
  DestroyModel(m);
}

}  // namespace
