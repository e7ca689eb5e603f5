#ifndef QEN_TEST_KMO_VARIANTS_H
#define QEN_TEST_KMO_VARIANTS_H
// The KMO file of the 2x2 part and variants of it made by line edits.

#include <string>
#include <vector>

// Line numbers (1-based) of the fixture tests/data/kmo/patch2x2_part.kmo.
enum KmoLine {
  KMO_CONTROL = 11,
  KMO_FIRST_NODE = 21,
  KMO_FIRST_ELEMENT = 31,
  KMO_FIRST_EDGE = 48,
  KMO_NODAL_FORCES = 54,   // its separator
  KMO_BLOCK_VI_DATA = 65,
  KMO_BLOCK_VI_STRAINS = 66
};

struct KmoEdit {
  int line;          // 1-based line of the original file
  enum Op { REPLACE, REMOVE, INSERT_AFTER } op;
  std::string text;  // without the line end
};

// The fixture with the edits applied (line numbers refer to the original).
std::string KmoVariant(const std::vector<KmoEdit> &edits = {});

#endif
