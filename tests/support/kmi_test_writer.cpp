/*
 * Produces the text of a KMI file from a TestKmi that a test can alter first. KmiGrid fills in
 * nodes, elements, control values and the remaining blocks in their empty form, and KmiQuad adapts
 * a one-cell grid. KmiText then writes the blocks in list order, generating II to V from the plain
 * data right after block I. Counts are not derived while writing, so SetCounts has to run after a
 * change of nodes, elements or materials, unless wrong counts are wanted.
 */
#include "kmi_test_writer.h"

#include <cstdio>
#include <fstream>

namespace {

const char kSeparator[] = "************************";

// The list order is the file order. Blocks II to V are left out because KmiText generates them;
// the names I, XXVI and XXIX are also looked up by the code below.
std::vector<KmiBlock> EmptyBlocks() {
  return {
      {"I", "", {"Updated Tue Dec 15 12:00:00 2026"}},
      {"VI", "Block VI Vell Boundary Condition Tables", {"0 0 0 0.0 0.0 0.0 \"\" 0", "0.0 0.0 0.0"}},
      {"VII", "block VII  Beam Tables", {}},
      {"VIII", "block VIII - Nodal Displacement Tables", {}},
      {"IX", "BLOCK IX PRESSURE PAD", {"-1 0"}},
      {"X", "block X Rigid Constraint Equations", {}},
      {"XI", "block XI Force Boundary Condition", {}},
      {"XII", "block XII Blankholder Force", {}},
      {"XIII", "block XIII Friction Tables", {}},
      {"XIV", "block XIV Friction Nodes", {}},
      {"XV", "block XV - Bendline Tables", {"0 0 0"}},
      {"XVII", "block XVII - Drawbead Tables", {"0 0 0"}},
      {"XVIII", "block XVIII - Lockbead Tables", {"0 0 0"}},
      {"XIX", "block XIX - Neutral Surfaces", {}},
      {"XX", "block XX - Tailor Welded Blank Tables", {"0 0 0"}},
      {"XXI", "block XXI", {}},
      {"XXII", "block XXII", {}},
      {"XXVI", "block XXVI:  User Defined Stress-Strain Curves", {}},
      {"XXVII", "block XXVII:  User Defined Forming Limit Curves", {}},
      {"XXVIII", "block XXVIII: Integration Point Information ", {"0  0  0  0  0"}},
      {"XXIX", "block XXIX: Friction Table ", {"0.15  0  0"}},
      {"XXX", "block XXX: Development Table ", {"1  1", "0  0  0  0  0  0  0  0  0  0", "0  0  0  0  0  0  0  0  0  0"}},
      {"XXXI", "block XXXI: Form Design 3D Table ", {}},
      {"XXXII", "block XXXII: Boundary Condition Line Tables ", {}},
      {"XXXIII", "BLOCK XXXIII: Transformation Matrix ",
       {"1.0  0.0  0.0  0.0", "0.0  1.0  0.0  0.0", "0.0  0.0  1.0  0.0", "0.0  0.0  0.0  1.0", "0    0.0  0.0  0.0"}},
  };
}

void Put(std::string &out, const std::string &line) { out += line + "\n"; }

// The separator closes the block even when it has no lines; an empty title writes no title line at
// all.
void Block(std::string &out, const KmiBlock &b) {
  if (!b.title.empty()) Put(out, b.title);
  for (const std::string &l : b.lines) Put(out, l);
  Put(out, kSeparator);
}

std::string Control(const TestKmi &k) {
  std::string s;
  for (int v : k.control) s += std::to_string(v) + " ";
  s += "\n";
  for (const auto &c : k.continuation) {
    for (int v : c) s += std::to_string(v) + " ";
    s += "\n";
  }
  return s;
}

// Six decimals: 0.5 becomes 0.500000, and anything below half a millionth is written as zero.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

// Writes count + 1 records of three lines each, the last being the extra material with its own
// values. A count of 1 gives materials 1 and 2, matching the materials + 1 that SetCounts stores.
void Materials(std::string &out, int count) {
  for (int m = 1; m <= count + 1; ++m) {
    bool extra = m == count + 1;
    Put(out, std::to_string(m) + (extra ? " 30000000.000000 0.300000 0.000000 35000.000000 0.236000 1.000000 80.000000 "
                                        : " 30000000.000000 0.300000 0.000000 33000.000000 0.210000 1.400000 85000.000000 "));
    Put(out, extra ? "0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 " : "0 0.0 0.0 0.0 0.0 0.030000 0.0 0.0 ");
    Put(out, "0 0.0 0.0 0.0 0.0 0.0 0.000283 0.0 ");
  }
}

}  // namespace

// An unknown name is appended at the end of the list with the name as its title. That can move the
// vector's storage, so references from earlier calls may no longer be valid.
KmiBlock &TestKmi::Block(const std::string &name) {
  for (KmiBlock &b : blocks)
    if (b.name == name) return b;
  blocks.push_back({name, name, {}});
  return blocks.back();
}

// Overwrites the first four control values, so a deliberately wrong count must be set afterwards.
// The lines of block XXVI are rebuilt too, one for each material except the extra one.
void TestKmi::SetCounts() {
  control[0] = static_cast<int>(nodes.size());
  control[1] = static_cast<int>(elements.size());
  control[2] = materials + 1;
  control[3] = materials;
  KmiBlock &curves = Block("XXVI");
  curves.lines.clear();
  for (int m = 1; m <= materials; ++m)
    curves.lines.push_back(std::to_string(m) + " 0 0 0 0 0.000000 0.000000 \"mat-" + std::to_string(m) +
                           "\" \"no description\"");
}

TestKmi KmiGrid(int nx, int ny) {
  TestKmi k;
  k.blocks = EmptyBlocks();
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      k.nodes.push_back({j * (nx + 1) + i + 1, static_cast<double>(i), static_cast<double>(j), 0.0});
  int label = 1;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Lower-left node of the cell. With nx = 2, the first cell of the second row has a = 4 and
      // the nodes 4 5 8 7, counter-clockwise.
      int a = j * (nx + 1) + i + 1;
      k.elements.push_back({label++, 1, 1, 0, 1, {a, a + 1, a + nx + 2, a + nx + 1}});
    }
  k.control = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, -2, 0, 0, 0, 1};
  // The second line holds the node count at this moment, so the nodes must already be filled in;
  // SetCounts does not refresh it.
  k.continuation = {{4, 3, 3, 19940513, 2, 1}, {static_cast<int>(k.nodes.size()), 0, 0, 0, 0, 1},
                    {22, 0, 0, 0, 1, 1},       {0, 0, 0, 0, 0, 1},
                    {0, 0, 0, 0, 7, 1},        {0, 0, 0, 0, 0, 0}};
  k.SetCounts();
  return k;
}

TestKmi KmiQuad() {
  TestKmi k = KmiGrid(1, 1);
  // Only the labels change. The element still lists 1 2 4 3, which are positions in the node list,
  // and these now carry the labels 101 to 104 in turn round the cell.
  const int labels[4] = {101, 102, 104, 103};
  for (int n = 0; n < 4; ++n) k.nodes[static_cast<std::size_t>(n)].label = labels[n];
  // Lifts the y = 1 edge, so the cell is tilted but still plane.
  k.nodes[2].z = 0.5;
  k.nodes[3].z = 0.5;
  k.elements[0].label = 7;
  return k;
}

std::string KmiText(const TestKmi &k) {
  std::string out;
  for (const KmiBlock &b : k.blocks) {
    // Stops before the block is written, so the text ends with the separator of the block before
    // it.
    if (b.name == "XXIX" && k.end_before_block29) break;
    Block(out, b);
    // Blocks II to V hang on block I: a list without it yields none of them.
    if (b.name != "I") continue;
    out += "block II  Control Line \n" + Control(k) + kSeparator + "\n";
    Put(out, "block III Nodal Coordinates");
    for (const KmiNode &n : k.nodes)
      Put(out, std::to_string(n.label) + " " + Number(n.x) + " " + Number(n.y) + " " + Number(n.z) + " ");
    Put(out, kSeparator);
    Put(out, "block IV  Element Connectivities");
    for (const KmiElement &e : k.elements) {
      std::string l = std::to_string(e.label) + " " + std::to_string(e.material) + " " + std::to_string(e.flag) +
                      " " + std::to_string(e.contact) + " " + std::to_string(e.type) + " ";
      for (int n : e.nodes) l += std::to_string(n) + " ";
      Put(out, l);
    }
    Put(out, kSeparator);
    Put(out, "block V  Material Properties");
    Materials(out, k.materials);
    Put(out, kSeparator);
  }
  return out;
}

std::string WriteKmi(const std::string &path, const TestKmi &k) {
  // Binary mode keeps the line ends as plain newlines on Windows as well.
  std::ofstream f(path, std::ios::binary);
  f << KmiText(k);
  return path;
}
