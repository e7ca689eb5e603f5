/*
 * Checks the text the converter writes for a small model, block by block and mostly as exact
 * records. A test alters a DynaSpec, and Write builds the model, converts it and releases it,
 * leaving a KmiOut with the return code, the whole text and its lines split into blocks. Tests
 * that also need the fault message or the printed warning hold the model themselves, because the
 * message has to be read before the model is destroyed. Expected values are in the solver's units,
 * while the specs are in N, mm and MPa.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dyna_fixture.h"
#include "fixtures.h"
#include "kmi_text.h"

namespace {

// Sole owner of the model, which is destroyed on every way out of the scope. A copy would destroy
// it a second time.
struct Job {
  Dyna *dyna;
  explicit Job(const DynaSpec &s) : dyna(MakeDyna(s)) {}
  ~Job() { DestroyDyna(dyna); }
  Job(const Job &) = delete;
  Job &operator=(const Job &) = delete;
};

// The model is gone when this returns, so a KmiOut must hold its own text and never point into the
// Dyna.
KmiOut Write(const DynaSpec &s) {
  Job j(s);
  return WriteKmiText(j.dyna);
}

}  // namespace

TEST(KmiWriter, HeadControlAndMeshInSolverUnits) {
  // The clock must be set before writing, since the date appears both in the head and as 20261215
  // in block II.
  SetFakeClock(2026, 12, 15, 12, 0, 0);
  const KmiOut k = Write(SmallSpec());
  ASSERT_EQ(0, k.rc);
  ASSERT_EQ(29u, k.blocks.size());  // 28 blocks and the empty rest after the last separator
  EXPECT_EQ((std::vector<std::string>{"Input file:    QEN_blank_est.dyn", "KMI Filename:  qen.kmi",
                                      "Converted:     Tue Dec 15 12:00:00 2026"}),
            k.blocks[0]);
  // The trailing blank matters: without it the name would also fit the title of block III.
  const std::vector<std::string> &ii = k.Block("block II ");
  ASSERT_EQ(8u, ii.size());
  // Two nodes of the unselected element are left out; two groups of block V.
  EXPECT_EQ("5 2 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 1 2 0 0 0 0 0 0 1", ii[1]);
  EXPECT_EQ("4 3 3 20261215 1 1", ii[2]);
  EXPECT_EQ("5 0 0 0 0 1", ii[3]);
  EXPECT_EQ("0 0 0 0 0 0", ii[7]);
  EXPECT_EQ((std::vector<std::string>{"block III Nodal Coordinates", "1 0.000000 0.000000 0.000000",
                                      "2 1.000000 0.000000 0.000000", "3 1.000000 1.000000 0.000000",
                                      "4 0.000000 1.000000 0.000000", "5 2.000000 0.000000 0.000000"}),
            k.Block("block III "));
  // The second number is the material group and the fourth the node count, 4 for the quadrilateral
  // and 3 for the triangle; that many node numbers end the record.
  EXPECT_EQ((std::vector<std::string>{"block IV Element Connectivities", "1 1 1 4 1 1 2 3 4", "2 1 1 3 2 2 5 3"}),
            k.Block("block IV "));
}

// 210000 MPa is 210000e6 / 6895 psi; 1 mm is 1 / 25.4 in; 7.85e-9 t/mm3 is
// 7850 kg/m3 over 27700.
TEST(KmiWriter, MaterialGroupsAndTheExtraCopy) {
  const KmiOut k = Write(SmallSpec());
  // One part gives one group of three records. The copy follows under the next number, 2, and is
  // otherwise identical.
  EXPECT_EQ((std::vector<std::string>{"block V Material Properties",
                                      "1 30456852.791878 0.300000 0.000000 26105.873822 0.000000 1.600000 0.000000",
                                      "0 0.000000 0.000000 0.000000 0.000000 0.039370 0.000000 0.000000",
                                      "0 0.000000 0.000000 0.000000 0.000000 0.000000 0.283394 0.000000",
                                      "2 30456852.791878 0.300000 0.000000 26105.873822 0.000000 1.600000 0.000000",
                                      "0 0.000000 0.000000 0.000000 0.000000 0.039370 0.000000 0.000000",
                                      "0 0.000000 0.000000 0.000000 0.000000 0.000000 0.283394 0.000000"}),
            k.Block("block V "));
  // Stress in psi, strain as given; the header names the point count.
  EXPECT_EQ((std::vector<std::string>{"block XXVI: User Defined Stress-Strain Curves",
                                      "1 3 0 0 0 0.00000 0.00000 \"UDSSC\" \"TORVANEX_DATA\"",
                                      "0.000000 26105.873822", "0.100000 42059.463379", "0.500000 58013.052937"}),
            k.Block("block XXVI"));
  EXPECT_EQ((std::vector<std::string>{"block XXIX: Friction Table", "0.150000 1 1", "1 0.150000"}),
            k.Block("block XXIX"));
}

TEST(KmiWriter, TwoPartsTwoGroupsAndHeadersBeforePoints) {
  DynaSpec s = SmallSpec();
  s.parts = {{2, 1, 1}, {3, 2, 2}};
  s.part_friction = 0.125;
  // The fourth thickness of 0 takes no part: the group still gets 2 mm, 0.078740 in, where a mean
  // of all four would give 1.5 mm.
  s.sections.push_back({2, {2.0, 2.0, 2.0, 0.0}});
  s.materials.push_back({2, 7.85e-9, 70000.0, 0.33, 100.0, 0.7, 101});
  // The last four values are the strain scale, stress scale, strain offset and stress offset.
  // Strain 0 becomes (0 + 0.1) x 2 = 0.2, and 100 MPa becomes (100 + 10) x 0.5 = 55 MPa, or
  // 7976.794779 psi.
  s.curves.push_back({101, {0.0, 1.0}, {100.0, 200.0}, 2.0, 0.5, 0.1, 10.0});
  s.elements[1].part_id = 3;
  const KmiOut k = Write(s);
  ASSERT_EQ(0, k.rc);
  EXPECT_EQ("5 2 3", k.Block("block II ")[1].substr(0, 5));
  const std::vector<std::string> &iv = k.Block("block IV ");
  EXPECT_EQ("2 2 1 3 2 2 5 3", iv[2]);
  const std::vector<std::string> &v = k.Block("block V ");
  // A title and three records for each of three groups. Group 2 starts at v[4], so v[5] holds its
  // thickness, and the copy starts at v[7].
  ASSERT_EQ(10u, v.size());
  EXPECT_EQ("0 0.000000 0.000000 0.000000 0.000000 0.078740 0.000000 0.000000", v[5]);
  EXPECT_EQ("3 ", v[7].substr(0, 2));  // the extra copy of the first group
  EXPECT_EQ(v[2], v[8]);
  const std::vector<std::string> &c = k.Block("block XXVI");
  // The title, both headers, then three points of the first curve and two of the second, so the
  // second curve's points are c[6] and c[7].
  ASSERT_EQ(8u, c.size());
  EXPECT_EQ("2 2 0 0 0 0.00000 0.00000 \"UDSSC\" \"TORVANEX_DATA\"", c[2]);
  // (x + offset) x scale and (y + offset) x scale x psi.
  EXPECT_EQ("0.200000 7976.794779", c[6]);
  EXPECT_EQ("2.200000 15228.426396", c[7]);
  // The last number of the first record counts the part rows that follow; without a part list it
  // is 0 and no row is written.
  EXPECT_EQ((std::vector<std::string>{"block XXIX: Friction Table", "0.125000 1 2", "1 0.125000", "2 0.125000"}),
            k.Block("block XXIX"));
}

TEST(KmiWriter, NoPartListTakesTheFirstMaterialForEveryElement) {
  DynaSpec s = SmallSpec();
  s.parts.clear();
  const KmiOut k = Write(s);
  ASSERT_EQ(0, k.rc);
  EXPECT_EQ("1 1 1 4 1 1 2 3 4", k.Block("block IV ")[1]);
  // The title, a single group and its copy, three records each.
  EXPECT_EQ(7u, k.Block("block V ").size());
  EXPECT_EQ((std::vector<std::string>{"block XXIX: Friction Table", "0.150000 1 0"}), k.Block("block XXIX"));
}

// Each row spoils one thing in a good model, or moves a value just inside its limit. Strains must
// rise as written: 0.1 and 0.1000001 both print as 0.100000 and so count as equal. A Young's
// modulus of 1e307 MPa is finite, but times 1e6 / 6895 it overflows a double. The section with
// only its fourth thickness set counts as having none, while 0.03 in the third place is enough. A
// density of 0 is accepted, a negative one is not.
TEST(KmiWriter, MaterialFaultsStopBeforeWriting) {
  // The changes are lambdas without captures, so they convert to plain function pointers.
  struct Case {
    const char *what;
    void (*change)(DynaSpec &);
    int rc;
  } cases[] = {
      {"no curve", [](DynaSpec &s) { s.materials[0].curve_id = 0; }, DYNA_NO_HARDENING_CURVE},
      {"one point", [](DynaSpec &s) { s.curves[0] = {100, {0.1}, {200.0}}; }, DYNA_NO_HARDENING_CURVE},
      {"strains fall", [](DynaSpec &s) { s.curves[0].x = {0.0, 0.2, 0.1}; }, DYNA_NO_HARDENING_CURVE},
      {"scaled to one strain", [](DynaSpec &s) { s.curves[0].sfa = 0.0; }, DYNA_NO_HARDENING_CURVE},
      {"equal as written", [](DynaSpec &s) { s.curves[0].x = {0.0, 0.1, 0.1000001}; }, DYNA_NO_HARDENING_CURVE},
      {"no section", [](DynaSpec &s) { s.parts[0].section_id = 9; }, DYNA_NO_SECTION_OR_MATERIAL},
      {"no material", [](DynaSpec &s) { s.parts[0].material_id = 9; }, DYNA_NO_SECTION_OR_MATERIAL},
      {"E 0", [](DynaSpec &s) { s.materials[0].youngs = 0.0; }, DYNA_WRONG_MATERIAL_VALUE},
      {"E beyond psi", [](DynaSpec &s) { s.materials[0].youngs = 1e307; }, DYNA_WRONG_MATERIAL_VALUE},
      {"yield NaN", [](DynaSpec &s) { s.materials[0].yield = std::nan(""); }, DYNA_WRONG_MATERIAL_VALUE},
      {"R negative", [](DynaSpec &s) { s.materials[0].r = -1.593; }, DYNA_WRONG_MATERIAL_VALUE},
      {"Poisson 0.5", [](DynaSpec &s) { s.materials[0].poisson = 0.5; }, DYNA_WRONG_MATERIAL_VALUE},
      {"Poisson -1", [](DynaSpec &s) { s.materials[0].poisson = -1.0; }, DYNA_WRONG_MATERIAL_VALUE},
      {"Poisson NaN", [](DynaSpec &s) { s.materials[0].poisson = std::nan(""); }, DYNA_WRONG_MATERIAL_VALUE},
      {"Poisson just inside", [](DynaSpec &s) { s.materials[0].poisson = 0.4999; }, 0},
      {"Poisson negative inside", [](DynaSpec &s) { s.materials[0].poisson = -0.9999; }, 0},
      {"density negative", [](DynaSpec &s) { s.materials[0].density = -7.85e-9; }, DYNA_WRONG_MATERIAL_VALUE},
      {"density 0", [](DynaSpec &s) { s.materials[0].density = 0.0; }, 0},
      {"thickness 0", [](DynaSpec &s) { s.sections[0] = {1, {0.0, 0.0, 0.0, 1.0}}; }, DYNA_WRONG_MATERIAL_VALUE},
      {"thin but positive", [](DynaSpec &s) { s.sections[0] = {1, {0.0, 0.0, 0.03, 0.0}}; }, 0},
  };
  for (const Case &c : cases) {
    // A fresh spec for each row keeps one fault from hiding the next.
    DynaSpec s = SmallSpec();
    c.change(s);
    const KmiOut k = Write(s);
    EXPECT_EQ(c.rc, k.rc) << c.what;
    // A refused model must leave no partial text behind.
    if (c.rc) {
      EXPECT_EQ("", k.text) << c.what;
    }
  }
  // The value is named; without part list the first material and section are the ones used.
  DynaSpec s = SmallSpec();
  s.parts.clear();
  // Material 7 goes in front with an R of 0. With no part list the first material is the one used,
  // so the message has to name 7 and not the good material behind it.
  s.materials.insert(s.materials.begin(), {7, 7.85e-9, 210000.0, 0.3, 180.0, 0.0, 100});
  Dyna *d = MakeDyna(s);
  EXPECT_EQ(DYNA_WRONG_MATERIAL_VALUE, WriteKmiText(d).rc);
  EXPECT_STREQ("R of material 7 is 0 (must be finite and above 0)", d->fault.text);
  DestroyDyna(d);
  s = SmallSpec();
  s.materials[0].poisson = 0.5;
  d = MakeDyna(s);
  EXPECT_EQ(DYNA_WRONG_MATERIAL_VALUE, WriteKmiText(d).rc);
  EXPECT_STREQ("Poisson's ratio of material 1 is 0.5 (must lie between -1 and 0.5)", d->fault.text);
  DestroyDyna(d);
}

TEST(KmiWriter, ConstraintsFixXAndYOnly) {
  DynaSpec s = SmallSpec();
  // Node 16 is not in the written mesh, so three of the four constraints remain. They keep the
  // order of the spec, not of the node numbers, which puts node 3 after node 4.
  s.spcs = {{12, 1, 0}, {16, 1, 1}, {14, 0, 1}, {13, 1, 1}};
  const KmiOut k = Write(s);
  EXPECT_EQ("5 2 2 0 0 3 0 0", k.Block("block II ")[1].substr(0, 15));
  // The fourth number is 0 without constraints and turns to 1 with them.
  EXPECT_EQ("5 0 0 1 0 1", k.Block("block II ")[3]);
  EXPECT_EQ((std::vector<std::string>{"block VIII Displacment Boundary Condition", "1 3 0 0 1 0",
                                      "2 100000 0.0 0.0 0.0 0.0 0.0 0.0 0.0", "4 010000 0.0 0.0 0.0 0.0 0.0 0.0 0.0",
                                      "3 110000 0.0 0.0 0.0 0.0 0.0 0.0 0.0"}),
            k.Block("block VIII "));
}

// 100 N/mm along a 1 mm sheet is 571.02 lbf/in over 0.03937 in.
TEST(KmiWriter, BlankholderEdgesCarryTheForceAsAStress) {
  DynaSpec s = SmallSpec();
  // The third edge is the first one reversed and must be counted once.
  s.bhf = {{{{21, 11, 12}, {22, 12, 15}, {21, 12, 11}}, 0.0, 100.0, 0.2}};
  const KmiOut k = Write(s);
  ASSERT_EQ(0, k.rc);
  const std::vector<std::string> &ii = k.Block("block II ");
  // The offset counts characters: the numbers before it have one digit each, so position 16 is the
  // ninth number. A longer count in front would shift it.
  EXPECT_EQ("0 0 0 3 0 0 0 0", ii[1].substr(16, 15));
  EXPECT_EQ("0 0 0 1 0 1", ii[1].substr(ii[1].size() - 11));
  const std::vector<std::string> &b = k.Block("block XII ");
  // The title, the header and two records per edge: one with the element and its two nodes, one
  // with the values.
  ASSERT_EQ(6u, b.size());
  // Header: unique edges, force in lbf, friction, length in inches, last.
  const std::vector<double> h = Numbers(b[1]);
  ASSERT_EQ(11u, h.size());
  EXPECT_EQ(2, h[1]);
  EXPECT_NEAR(100.0 * 1000.0 * 0.001 / 4.4482, h[2], 1e-6);
  EXPECT_EQ(0.2, h[4]);
  EXPECT_EQ(2.0, h[5]);
  EXPECT_EQ(0, h[10]);
  EXPECT_EQ("1 1 0 2", b[2]);
  EXPECT_EQ("2 2 0 5", b[4]);
  const std::vector<double> t = Numbers(b[3]);
  ASSERT_EQ(4u, t.size());
  EXPECT_NEAR(14503.77, t[1], 14503.77 * 1e-4);
  EXPECT_EQ(t[1], t[3]);
  EXPECT_EQ(0.0, t[0]);
  // Both edges lie on sheet of the same thickness, so the same force per length gives the same
  // stress.
  EXPECT_EQ(b[3], b[5]);
}

TEST(KmiWriter, AnElementWithThreeLoadedEdgesIsReported) {
  DynaSpec s = SmallSpec();
  // Element 21 has two edges in each table. The limit of two holds across tables, so the first
  // table uses it up and both of the element's edges in the second are dropped. The triangle's
  // edge there stays, so the second table is still written.
  s.bhf = {{{{21, 11, 12}, {21, 12, 13}}, 0.0, 10.0}, {{{21, 13, 14}, {21, 14, 11}, {22, 15, 13}}, 0.0, 10.0}};
  Job j(s);
  // Capturing starts after the model is built, so only what the writer prints is compared.
  testing::internal::CaptureStdout();
  const KmiOut k = WriteKmiText(j.dyna);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0, k.rc);
  EXPECT_EQ(" Warning: 2 blankholder-force edge(s) dropped: the solver takes two per element\n", out);
  const std::vector<double> first = Numbers(k.Block("block XII ")[1]);
  EXPECT_EQ(1, first[10]);  // more tables follow
}

// On the quadrilateral, places 1 and 2 are the corners (1, -1) and (1, 1); on the triangle, places
// 0 and 1 are (0, 0) and (1, 0). The second item of the first bead is the same node pair seen from
// the neighbouring element, so it is left out. The empty bead gets no header, but the third keeps
// its number 3.
TEST(KmiWriter, DrawbeadItemsInNaturalCoordinates) {
  DynaSpec s = SmallSpec();
  // Quadrilateral places 1 and 2, triangle places 2 and 0.
  s.beads = {{{{21, 12, 13, 1, 2}, {22, 13, 12, 2, 0}}, 50.0, 100.0},
             {{}, 10.0, 10.0},
             {{{22, 12, 15, 0, 1}}, 20.0, 30.0}};
  const KmiOut k = Write(s);
  ASSERT_EQ(0, k.rc);
  // Only tables with edges get a header; a repeated node pair is written once.
  EXPECT_EQ((std::vector<std::string>{"block XVII Drawbead Tables", "2 2 2", "1 1 1 285.507089 100.000000 0",
                                      "3 1 1 114.202836 30.000000 0",
                                      "1 1 1.000000 -1.000000 1.000000 1.000000 285.507089 0.000000",
                                      "2 1 0.000000 0.000000 1.000000 0.000000 114.202836 0.000000"}),
            k.Block("block XVII"));
}

TEST(KmiWriter, DrawbeadPlaceOutsideItsElement) {
  DynaSpec s = SmallSpec();
  // A triangle has places 0 to 2, so 3 is refused here although a quadrilateral would have it.
  s.beads = {{{{22, 12, 13, 0, 3}}, 50.0, 100.0}};
  EXPECT_EQ(DYNA_WRONG_LOCAL_NODE_ID, Write(s).rc);
}

TEST(KmiWriter, LockbeadNodesByNumber) {
  DynaSpec s = SmallSpec();
  // Without any beads both blocks are still written, each with its title and a record of zeros.
  const KmiOut none = Write(s);
  EXPECT_EQ((std::vector<std::string>{"block XVIII Lockbead Tables", "0 0 0"}), none.Block("block XVIII"));
  EXPECT_EQ((std::vector<std::string>{"block XVII Drawbead Tables", "0 0 0"}), none.Block("block XVII"));
  // The nodes follow in list order, 15 and 11 as 5 and 1, then 13 as 3. The third number of each
  // table's header is its node count, 2 and 1.
  s.lockbeads = {{15, 11}, {13}};
  const KmiOut k = Write(s);
  EXPECT_EQ((std::vector<std::string>{"block XVIII Lockbead Tables", "2 3 3", "1 1 2 0", "2 1 1 0", "5 1", "1 1",
                                      "3 1"}),
            k.Block("block XVIII"));
}
