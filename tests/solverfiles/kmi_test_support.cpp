/*
 * Loads the patch model and turns the output of block writers into text the tests can compare.
 * BlockText sends a writer's output through a temporary file and reads it back; SplitBlocks then
 * cuts such text into lines per block.
 */
#include "kmi_test_support.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "material.h"
#include "model.h"
#include "nastran.h"

ModelHolder::~ModelHolder() { DestroyModel(m); }

Model *LoadPatchModel(int kind) {
  SetFakeClock(2026, 12, 15);
  Model *m = LoadNASFile(DataPath("nastran/patch2x2.nas").c_str(), nullptr);
  if (!m) return nullptr;
  m->kind = kind;
  MatPrp *mat = CreateMaterial(m->materials, 1);
  if (mat) {
    mat->thickness = 0.031f;
    mat->n = 0.22f;
    mat->r = 1.6f;
    mat->K = 78000.0f;
    mat->yield = 26000.0f;
  }
  return m;
}

std::string BlockText(int (*writer)(Model *, std::FILE *), Model *model) {
  File f(std::tmpfile());
  writer(model, f.get());
  return ReadAll(f.get());
}

std::vector<std::vector<std::string>> SplitBlocks(const std::string &text) {
  std::vector<std::vector<std::string>> blocks(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A leading asterisk is enough to close a block, whereas SeparatorCount wants the exact line.
    if (!line.empty() && line[0] == '*') {
      blocks.emplace_back();
      continue;
    }
    blocks.back().push_back(line);
  }
  // Text behind the last separator is dropped, and text with no separator yields no block at all.
  blocks.pop_back();  // after the last separator
  return blocks;
}

int SeparatorCount(const std::string &text) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line == "************************";
  return n;
}

std::string Golden(const std::string &name) {
  std::ifstream in(DataPath("kmi/" + name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
