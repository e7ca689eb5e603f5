#ifndef QEN_KMI_TEST_WRITER_H
#define QEN_KMI_TEST_WRITER_H
// A KMI file written from plain data, for solver input the model side does
// not make (bad counts, restraints, pads, sliding entries...).

#include <array>
#include <string>
#include <vector>

struct KmiNode {
  int label;
  double x, y, z;
};

struct KmiElement {
  int label, material, flag, contact, type;
  std::vector<int> nodes;
};

struct KmiBlock {
  std::string name;   // "I", "II", ... as in the file's block order
  std::string title;  // empty for block I
  std::vector<std::string> lines;
};

struct TestKmi {
  std::array<int, 30> control{};              // block II line 1
  std::vector<std::array<int, 6>> continuation;  // block II continuation lines
  std::vector<KmiNode> nodes;
  std::vector<KmiElement> elements;
  int materials = 1;                          // materials written before the extra one
  std::vector<KmiBlock> blocks;               // every other block, in file order
  bool end_before_block29 = false;            // the file ends after block XXVIII

  KmiBlock &Block(const std::string &name);
  // Counts of line 1 from the nodes, elements and materials.
  void SetCounts();
};

// A flat unit quadrilateral (labels 101-104, element 7) with one material and
// every block in its empty form, as the profile program writes it.
TestKmi KmiQuad();
// An nx by ny grid of unit quadrilaterals numbered row by row.
TestKmi KmiGrid(int nx, int ny);
std::string KmiText(const TestKmi &k);
// Writes the file and returns its path.
std::string WriteKmi(const std::string &path, const TestKmi &k);

#endif
