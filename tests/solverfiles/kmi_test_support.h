#ifndef QEN_KMI_TEST_SUPPORT_H
#define QEN_KMI_TEST_SUPPORT_H
// Helpers of the KMI writer tests: models as the run driver prepares them and
// the blocks of a written file.

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"

struct Model;

// Destroys its model.
struct ModelHolder {
  Model *m;
  explicit ModelHolder(Model *model) : m(model) {}
  ~ModelHolder();
  ModelHolder(const ModelHolder &) = delete;
  ModelHolder &operator=(const ModelHolder &) = delete;
};

// The 2x2 patch read from its NASTRAN file under the fixed clock, with the
// run's material (thickness 0.031, n 0.22, r 1.6, K 78000, yield 26000).
Model *LoadPatchModel(int kind);

// Text a block writer produces for the model.
std::string BlockText(int (*writer)(Model *, std::FILE *), Model *model);

// The blocks of a file: each one's lines without its separator.
std::vector<std::vector<std::string>> SplitBlocks(const std::string &text);

// Number of separator lines of a text.
int SeparatorCount(const std::string &text);

// Golden file text under tests/data/kmi.
std::string Golden(const std::string &name);

#endif
