#ifndef QEN_KMI_TEXT_H
#define QEN_KMI_TEXT_H
// The converter's KMI text of a job record, split into blocks.

#include <string>
#include <vector>

#include "dyna.h"

struct KmiOut {
  int rc = -1;
  std::string text;
  std::vector<std::vector<std::string>> blocks;  // lines of each block, separator excluded
  // Lines of the block whose title starts with the text ("block XII ").
  const std::vector<std::string> &Block(const std::string &title) const;
};

KmiOut WriteKmiText(Dyna *dyna, const char *deck = "QEN_blank_est.dyn", const char *kmi = "qen.kmi");
// A file's text split into its blocks.
KmiOut SplitKmi(const std::string &text);

// Whitespace-separated numbers of a line.
std::vector<double> Numbers(const std::string &line);

#endif
