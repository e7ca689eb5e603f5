#ifndef QEN_FUZZ_KMI_INPUT_H
#define QEN_FUZZ_KMI_INPUT_H
// Inputs of the KMI and KMO reader fuzz targets, shared with the tests that
// replay their corpora. Each input is the whole file text.

#include <cstdint>
#include <cstdio>

#include "kmi_reader.h"
#include "kmo_reader.h"
#include "model.h"
#include "postproc.h"
#include "qalloc.h"
#include "result.h"
#include "topology.h"

namespace kmi_fuzz {

inline std::FILE *Stage(const std::uint8_t *data, std::size_t size) {
  std::FILE *f = std::tmpfile();
  if (!f) return nullptr;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::rewind(f);
  return f;
}

// The reader's status, or -1 when the input could not be staged.
inline int RunKmi(const std::uint8_t *data, std::size_t size) {
  std::FILE *f = Stage(data, size);
  if (!f) return -1;
  Model *m = CreateModel(nullptr, 0, 0, 0);
  int result = -1;
  if (m) {
    result = LoadKMI(m, f);
    EdgeFormation(m);
    DestroyModel(m);
  }
  std::fclose(f);
  return result;
}

// The 2x2 part of the fixtures: nodes 1-9 row by row, four quadrilaterals.
inline Model *GridPart() {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  if (!m) return nullptr;
  m->kind = 3;
  m->nodes = QenNew<Node *>(9);
  m->elements = QenNew<Element *>(4);
  if (!m->nodes || !m->elements) return m;
  for (int n = 0; n < 9; ++n) {
    m->nodes[n] = QenNew<Node>();
    if (!m->nodes[n]) return m;
    m->nodes[n]->label = n + 1;
    m->nodes[n]->coord[0][0] = static_cast<float>(n % 3);
    m->nodes[n]->coord[0][1] = static_cast<float>(n / 3);
    ++m->num_nodes;
  }
  for (int e = 0; e < 4; ++e) {
    Element *el = CreateElementRecord(ELEM_QUAD4, 4);
    if (!el) return m;
    int first = 1 + e % 2 + 3 * (e / 2);
    const int conn[4] = {first, first + 1, first + 4, first + 3};
    for (int k = 0; k < 4; ++k) el->conn[k] = conn[k];
    el->label = e + 1;
    m->elements[e] = el;
    ++m->num_elems;
  }
  EdgeFormation(m);
  return m;
}

// LoadKMO and the post-processing of a successful load, twice on one model.
inline int RunKmo(const std::uint8_t *data, std::size_t size) {
  Model *m = GridPart();
  if (!m) return -1;
  int result = -1;
  for (int pass = 0; pass < 2; ++pass) {
    std::FILE *f = Stage(data, size);
    if (!f) break;
    result = LoadKMO(m, f);
    std::fclose(f);
    if (result == 0) {
      AverageNodalResults(m);
      MigrateIntegrationPoints(m);
      UpdateSubelemZones(m);
      UpdateNodeZones(m);
      GenerateResultLimits(m);
    }
  }
  DestroyModel(m);
  return result;
}

}  // namespace kmi_fuzz

#endif
