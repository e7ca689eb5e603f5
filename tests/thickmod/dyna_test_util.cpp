/*
 * Runs the deck and mesh readers on text held in memory, finds records by id, and helps to build
 * and edit such text.
 */
#include "dyna_test_util.h"

#include <gtest/gtest.h>

#include "fixtures.h"

DynaPtr ReadDeckText(const std::string &deck, int *rc, int target) {
  DynaPtr d(CreateDyna());
  File f = TextStream(deck);
  const int r = ReadDynFile(d.get(), f.get(), target);
  if (rc) *rc = r;
  return d;
}

int ReadMeshText(Dyna *dyna, const std::string &mesh) {
  File f = TextStream(mesh);
  return ReadModFile(dyna, f.get());
}

DynaPtr ReadDeckAndMesh(const std::string &deck, const std::string &mesh, int *rc) {
  DynaPtr d = ReadDeckText(deck, rc);
  // The mesh is read only after a deck result of 0, so a deck failure stays in rc, which must not
  // be null here.
  if (*rc == 0) *rc = ReadMeshText(d.get(), mesh);
  return d;
}

const DynaNode *NodeById(const Dyna *dyna, int id) {
  const int i = MeshIndex(dyna->node_table, id);
  return i < 0 ? nullptr : &dyna->node_table->nodes[i];
}

const DynaElement *ElementById(const Dyna *dyna, int id) {
  const int i = MeshIndex(dyna->element_table, id);
  return i < 0 ? nullptr : &dyna->element_table->elements[i];
}

std::string Lines(std::initializer_list<const char *> lines, const char *end) {
  std::string s;
  for (const char *l : lines) s += std::string(l) + end;
  return s;
}

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
  // The search goes on behind the inserted text, so "\n" replaced by "\r\n" is not found again.
  // The text searched for must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
