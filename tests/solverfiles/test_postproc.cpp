/*
 * Checks how results at the integration points of a model are turned into nodal averages, derived
 * values, sub-element records and overall limits. The helpers build small meshes and fill slot 0
 * with recognisable numbers, so that each expected value can be traced to the points it came from.
 * Migration replaces an element's raw points by the kept ones plus one element record, and the
 * zone update relies on that layout, so it runs after it. One test lets the memory run out in a
 * child process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fixtures.h"
#include "memory_limit.h"
#include "material.h"
#include "matrix.h"
#include "model.h"
#include "postproc.h"
#include "qalloc.h"
#include "result.h"

namespace {

struct ModelDeleter {
  void operator()(Model *m) const { DestroyModel(m); }
};
using ModelPtr = std::unique_ptr<Model, ModelDeleter>;

// Gives the element n points whose slot 0 is 1, 2, ... and whose angle is 0.
void GivePoints(Element *el, int n) {
  // Existing points are released first, so the helper can be called on an element that already has
  // some.
  std::free(el->ips);
  el->ips = QenNew<IntPoint>(static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p) el->ips[p].slot[0] = static_cast<float>(p + 1);
  // The count is stored in an unsigned char, so n must not exceed 255.
  el->num_ips = static_cast<unsigned char>(n);
  // Raw points have no element record yet, so both counts agree; after migration ip_records is one
  // more than num_ips.
  el->ip_records = n;
}

// Attaches the result record that receives the limits and hands ownership of the model to the
// caller.
ModelPtr WithResult(Model *m) {
  m->result = CreateResult();
  return ModelPtr(m);
}

// Two quads side by side: nodes 1-6, the middle column 2 and 5 shared; node 7
// lies in no element.
ModelPtr TwoQuads() {
  // The connectivity uses node ids from 1, while m->nodes is indexed from 0: id 5 is nodes[4].
  return WithResult(BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {5, 5, 0}},
                               {{ELEM_QUAD4, {1, 2, 5, 4}}, {ELEM_QUAD4, {2, 3, 6, 5}}}));
}

}  // namespace

TEST(AverageNodalResults, SharedNodesTakeTheMeanAndFreeNodesStayZero) {
  ModelPtr m = TwoQuads();
  GivePoints(m->elements[0], 4);
  GivePoints(m->elements[1], 4);
  for (int p = 0; p < 4; ++p) m->elements[1]->ips[p].slot[0] = 10.0f + p;
  // A stale value on the node outside both elements; averaging must clear it rather than leave it.
  m->nodes[6]->result[0] = 99.0f;
  AverageNodalResults(m.get());
  EXPECT_FLOAT_EQ(m->nodes[0]->result[0], 1.0f);          // point 0 of the first
  EXPECT_FLOAT_EQ(m->nodes[1]->result[0], (2.0f + 10.0f) / 2);  // point 1 and point 0
  EXPECT_FLOAT_EQ(m->nodes[4]->result[0], (3.0f + 13.0f) / 2);
  EXPECT_FLOAT_EQ(m->nodes[6]->result[0], 0.0f);
  EXPECT_FLOAT_EQ(m->nodes[6]->result[15], 0.0f);
  // The counter used for the mean is back at 0 afterwards, so a further run starts clean.
  EXPECT_FLOAT_EQ(m->nodes[0]->avg_count, 0.0f);
  // The limits include the points, not just the nodes: the highest nodal mean is 12 at node 6,
  // while 13 occurs only at a point.
  EXPECT_FLOAT_EQ(m->result->max.slot[0], 13.0f);
  EXPECT_FLOAT_EQ(m->result->min.slot[0], 1.0f);
}

TEST(AverageNodalResults, DerivedPointSlotsAndStrainsAtNodes) {
  ModelPtr m = WithResult(BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{ELEM_TRIA3, {1, 2, 3}}}));
  Element *el = m->elements[0];
  GivePoints(el, 1);
  IntPoint &ip = el->ips[0];
  // Slots 1 and 2 are strains in percent, 10 and 20; slot 4 goes in as a true strain.
  ip.slot[1] = 10.0f;
  ip.slot[2] = 20.0f;
  ip.slot[4] = 0.1f;
  for (int n = 0; n < 3; ++n) std::copy(m->nodes[n]->coord[0], m->nodes[n]->coord[0] + 3, m->nodes[n]->coord[3]);
  AverageNodalResults(m.get());
  // With constant volume the thickness changes by 1 / (1.1 * 1.2) - 1, or -24.24 percent. Slot 11
  // is the length of the strain pair, sqrt(10 * 10 + 20 * 20) = 22.36.
  EXPECT_NEAR(ip.slot[10], -24.2424f, 1e-3);
  EXPECT_NEAR(ip.slot[11], 22.3607f, 1e-3);
  EXPECT_NEAR(ip.slot[32], std::log(1.2), 1e-6);
  EXPECT_NEAR(ip.slot[33], std::log(1.1), 1e-6);
  // Slot 35 keeps the true strain 0.1 that slot 4 held, because slot 4 itself is overwritten with
  // engineering percent, about 10.517.
  EXPECT_FLOAT_EQ(ip.slot[35], 0.1f);
  EXPECT_NEAR(ip.slot[4], (std::exp(0.1) - 1) * 100, 1e-4);
  EXPECT_FLOAT_EQ(ip.slot[9], 1.0f);  // the element's material
  // Angle 0 along the first side (x axis): x holds the major strain.
  EXPECT_NEAR(ip.slot[28], std::log(1.2), 1e-6);
  EXPECT_NEAR(ip.slot[29], std::log(1.1), 1e-6);
  // The node recovers the principal strains in percent.
  EXPECT_NEAR(m->nodes[0]->result[2], 20.0f, 1e-3);
  EXPECT_NEAR(m->nodes[0]->result[1], 10.0f, 1e-3);
}

TEST(AverageNodalResults, DisplacementSlotsWithCurvedBinderGap) {
  ModelPtr m = WithResult(BuildModel({{3, 4, 0}, {4, 4, 0}, {4, 5, 0}}, {{ELEM_TRIA3, {1, 2, 3}}}));
  GivePoints(m->elements[0], 1);
  m->binder_level[0] = 0.5f;
  float cur[3] = {2, 4, -1};
  std::copy(cur, cur + 3, m->nodes[0]->coord[1]);
  AverageNodalResults(m.get());
  const float *s = m->nodes[0]->result;
  // The node starts at (3, 4, 0), which is 5 from the origin, and moves to (2, 4, -1). The x
  // change is 1 and the y change 0; of the drop of 1 in z the binder level takes 0.5. The in-plane
  // length is therefore 1 and the full one sqrt(1 + 0.25) = 1.118.
  EXPECT_FLOAT_EQ(s[15], 3.0f);
  EXPECT_FLOAT_EQ(s[18], 5.0f);
  EXPECT_FLOAT_EQ(s[19], 1.0f);
  EXPECT_FLOAT_EQ(s[20], 0.0f);
  EXPECT_FLOAT_EQ(s[21], 0.5f);
  EXPECT_FLOAT_EQ(s[22], 1.0f);
  EXPECT_NEAR(s[23], 1.118034f, 1e-6);
}

TEST(AverageNodalResults, RValuesByMaterialAndWeldedBlankPoints) {
  ModelPtr m = TwoQuads();
  MatPrp *a = CreateMaterial(m->materials, 1);
  MatPrp *b = CreateMaterial(m->materials, 2);
  ASSERT_TRUE(a && b);
  a->r = 1.5f;
  b->r = 2.5f;
  Element *weld = m->elements[0];
  Element *plain = m->elements[1];
  GivePoints(weld, 4);
  GivePoints(plain, 4);
  // A material of -1 makes each point use its own id from ip_material. An id of 0 there gives an
  // r-value of 0.
  weld->material = -1;
  weld->ip_material[0] = 1;
  weld->ip_material[1] = 2;
  weld->ip_material[2] = 0;
  weld->ip_material[3] = 7;  // above the largest id: the first entry
  plain->material = 2;
  AverageNodalResults(m.get());
  EXPECT_FLOAT_EQ(weld->ips[0].slot[31], 1.5f);
  EXPECT_FLOAT_EQ(weld->ips[1].slot[31], 2.5f);
  EXPECT_FLOAT_EQ(weld->ips[2].slot[31], 0.0f);
  EXPECT_FLOAT_EQ(weld->ips[3].slot[31], 1.5f);
  EXPECT_FLOAT_EQ(plain->ips[0].slot[31], 2.5f);
}

TEST(AverageNodalResults, SkipsElementsWithShortConnectivity) {
  ModelPtr m = TwoQuads();
  GivePoints(m->elements[0], 4);
  m->elements[0]->nodes = 2;  // a short connectivity adds nothing
  AverageNodalResults(m.get());
  // Node 1 belongs to this element alone, so a contribution from it would show up as 1.
  EXPECT_FLOAT_EQ(m->nodes[0]->result[0], 0.0f);
}

TEST(MigrateIntegrationPoints, RecordsKeptPerPointCount) {
  struct Case {
    int kind;
    std::vector<int> conn;
    int points;
    std::vector<float> kept;  // slot 0 of the new records, element record last
  };
  // With four points the element record is their mean, (1 + 2 + 3 + 4) / 4 = 2.5, and with one it
  // repeats that point. Seven points keep 1, 2, 3 and 7, with 7 again as the element record; nine
  // keep 1, 3, 7 and 9, with 5 as the record. Three points on a six-node triangle match no scheme,
  // so the element loses its points and no limits can be formed.
  const std::vector<Case> cases = {
      {ELEM_QUAD4, {1, 2, 5, 4}, 1, {1, 1}},
      {ELEM_QUAD4, {1, 2, 5, 4}, 4, {1, 2, 3, 4, 2.5f}},
      {ELEM_TRIA6, {1, 2, 3, 4, 5, 6}, 2, {1, 2, 1.5f}},
      {ELEM_TRIA6, {1, 2, 3, 4, 5, 6}, 7, {1, 2, 3, 7, 7}},
      {ELEM_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, {1, 3, 7, 9, 5}},
      {ELEM_TRIA6, {1, 2, 3, 4, 5, 6}, 3, {}},
  };
  std::vector<std::array<float, 3>> xyz;
  for (int k = 0; k < 9; ++k) xyz.push_back({float(k % 3), float(k / 3), 0});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.points);
    ModelPtr m = WithResult(BuildModel(xyz, {{c.kind, c.conn}}));
    Element *el = m->elements[0];
    GivePoints(el, c.points);
    MigrateIntegrationPoints(m.get());
    if (c.kept.empty()) {
      EXPECT_EQ(el->ips, nullptr);
      EXPECT_EQ(el->sub_results, nullptr);
      EXPECT_EQ(el->num_ips, 0);
      EXPECT_EQ(el->ip_records, 0);
      EXPECT_EQ(GenerateResultLimits(m.get()), 1);
      continue;
    }
    ASSERT_EQ(el->ip_records, static_cast<int>(c.kept.size()));
    EXPECT_EQ(el->num_ips, c.kept.size() - 1);
    ASSERT_NE(el->sub_results, nullptr);
    for (std::size_t r = 0; r < c.kept.size(); ++r) EXPECT_FLOAT_EQ(el->ips[r].slot[0], c.kept[r]) << r;
    // The limits read the element record too.
    el->ips[el->num_ips].slot[3] = 77.0f;
    EXPECT_EQ(GenerateResultLimits(m.get()), 0);
    EXPECT_FLOAT_EQ(m->result->max.slot[3], 77.0f);
  }
}

TEST(MigrateIntegrationPoints, SecondMigrationFreesTheFormerBlock) {
  ModelPtr m = TwoQuads();
  GivePoints(m->elements[0], 4);
  MigrateIntegrationPoints(m.get());
  MigrateIntegrationPoints(m.get());  // 4 points again: leak-free under the sanitizer
  // Four points plus the element record again: the record of the first run must not be counted as
  // a fifth point.
  EXPECT_EQ(m->elements[0]->ip_records, 5);
}

TEST(MigrateIntegrationPoints, SubElementPlaces) {
  ModelPtr m = WithResult(BuildModel({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}));
  GivePoints(m->elements[0], 4);
  MigrateIntegrationPoints(m.get());
  const IntPoint *ips = m->elements[0]->ips;
  // Point 0 uses nodes 0, 1 and 3; the element record all four.
  EXPECT_FLOAT_EQ(ips[0].slot[15], 2.0f / 3);
  EXPECT_FLOAT_EQ(ips[0].slot[16], 2.0f / 3);
  EXPECT_FLOAT_EQ(ips[4].slot[15], 1.0f);
  EXPECT_FLOAT_EQ(ips[4].slot[16], 1.0f);
}

TEST(UpdateZones, ElementRecordRoundsTheMeanHalfUp) {
  ModelPtr m = TwoQuads();
  GivePoints(m->elements[0], 2);
  m->elements[0]->ips[0].islot[0] = 1;
  m->elements[0]->ips[1].islot[0] = 2;
  m->elements[0]->ips[1].slot[36] = 3.7f;
  // Must come before the zone update, since the element record at index 2 exists only after
  // migration.
  MigrateIntegrationPoints(m.get());
  UpdateSubelemZones(m.get());
  const IntPoint &rec = m->elements[0]->ips[2];
  // The mean (1 + 2) / 2 stays 1.5 in slot 13, while the integer zone is rounded up to 2.
  EXPECT_FLOAT_EQ(rec.slot[13], 1.5f);
  EXPECT_EQ(rec.islot[0], 2);
  EXPECT_EQ(rec.islot[2], 3);
  m->nodes[0]->iresult[1] = 4;
  UpdateNodeZones(m.get());
  // The node's integer zone is copied into its float results, where it can be read like the other
  // slots.
  EXPECT_FLOAT_EQ(m->nodes[0]->result[14], 4.0f);
}

TEST(ColorOfTWB, TableAndClampedArguments) {
  unsigned char r = 0, g = 0, b = 0;
  EXPECT_EQ(ColorOfTWB(2, 3, &r, &g, &b), 5);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 235);
  EXPECT_EQ(ColorOfTWB(1, 0, &r, &g, &b), 5);    // n below 1 counts as 1
  EXPECT_EQ(ColorOfTWB(12, 12, &r, &g, &b), 9);  // both taken as 10
  EXPECT_EQ(b, 255);
  EXPECT_EQ(ColorOfTWB(7, 4, &r, &g, &b), 0);    // past the row's materials
}

// Memory that runs out part-way through the migration is reported, and the
// element it could not migrate keeps the points it had, so that the load
// ends for memory instead of going on with an element without results.
TEST(MigrateIntegrationPoints, MemoryThatRunsOutIsReported) {
  if (!kMemoryLimitWorks) GTEST_SKIP() << "the sanitizers reserve address space beyond any limit";
  ModelPtr m = WithResult(BuildGrid(200, 100));
  for (int e = 0; e < m->num_elems; ++e) GivePoints(m->elements[e], 4);
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(stdout);
  // The limit is set in a child, so the test program itself keeps its full memory.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Room for a few hundred of the twenty thousand new point arrays.
    long pages = 0;
    // The first number in statm is the size of the process's address space in pages, the quantity
    // RLIMIT_AS restricts.
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
    const struct rlimit limit = {room, room};
    // Exit code 2 separates a limit that could not be set up from 1, a wrong result. _exit leaves
    // without running the parent's exit handlers in the child.
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const int rc = MigrateIntegrationPoints(m.get());
    const Element *last = m->elements[m->num_elems - 1];
    // The last element lies far past the point where memory ends, so it must still have its four
    // raw points; a migrated one would have five records.
    const bool kept = last->ip_records == 4 && last->num_ips == 4 && last->ips[3].slot[0] == 4.0f;
    _exit(rc == 1 && kept ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child that crashed on a failed allocation ends by a signal and is caught here, before its
  // exit code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
