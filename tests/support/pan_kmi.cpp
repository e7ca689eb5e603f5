/*
 * Scales the mesh generator's counts, builds the part, and puts its nodes and quads into a
 * one-cell grid KMI in place of that grid's own.
 */
#include "pan_kmi.h"

#include <algorithm>
#include <cmath>

meshgen::Mesh ScaledPan(double factor) {
  meshgen::Options o;
  // Rounds to the nearest count but never below 1: 4 at factor 0.1 gives 1, not 0.
  auto scale = [&](int n) { return std::max(1, static_cast<int>(std::lround(n * factor))); };
  o.nx = scale(36), o.ny = scale(20), o.nz = scale(10), o.nfillet = scale(4), o.nring = scale(4);
  o.ncorner = 2 * scale(5);
  return meshgen::BuildPart(o);
}

TestKmi PanKmi(const meshgen::Mesh &m, int steps) {
  TestKmi k = KmiGrid(1, 1);
  k.nodes.clear();
  k.elements.clear();
  for (std::size_t i = 0; i < m.nodes.size(); ++i)
    k.nodes.push_back({static_cast<int>(i) + 1, m.nodes[i].x, m.nodes[i].y, m.nodes[i].z});
  int label = 1;
  for (const auto &q : m.quads) k.elements.push_back({label++, 1, 1, 0, 1, {q[0] + 1, q[1] + 1, q[2] + 1, q[3] + 1}});
  k.continuation[1][0] = static_cast<int>(k.nodes.size());
  k.SetCounts();
  k.control[25] = steps - 3;
  return k;
}
