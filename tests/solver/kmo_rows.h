#ifndef QEN_KMO_ROWS_H
#define QEN_KMO_ROWS_H
// The numeric rows of a result file's node and element sections.

#include <string>
#include <vector>

struct KmoRows {
  std::vector<std::vector<double>> nodes, elements;  // values after the label
};

KmoRows ReadKmoRows(const std::string &text);

#endif
