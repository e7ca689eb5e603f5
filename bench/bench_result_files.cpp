// The result files at 10^5 elements: the element and node rows of the KMO
// file as the solver formats them, and the loading of a whole KMO file into
// the part (LoadKMOFile with its nodal averaging and limits).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "fortfmt.h"
#include "kmo_reader.h"
#include "meshgen_lib.h"
#include "model.h"
#include "nastran.h"

namespace {

constexpr int kSide = 316;  // 316 x 316 quadrilaterals: about 10^5 elements

// Values of one integration point as a solve gives them: thickness, minor and
// major strain in percent, stress, equivalent strain, angle, true strains.
void PointValues(int k, double f[6], double d[3]) {
  // Both factors depend on k alone, so a given point formats to the same digits in every run.
  const double s = std::sin(0.37 * k), c = std::cos(0.11 * k);
  f[0] = 0.03 * (1 + 0.1 * s);
  f[1] = -8.0 * c;
  f[2] = 25.0 * s * s;
  f[3] = 26000.0 + 30000.0 * s * s;
  f[4] = 0.2 * s * s;
  f[5] = 1.5707963 * c;
  d[0] = 0.05 * s;
  d[1] = -0.013 * c;
  d[2] = 0.002 * s * c;
}

// Clears and refills the caller's string with 8 + 6 * 15 + 3 * 11 = 131 characters, which fits the
// 160 that the benchmark reserves, so growth of the string stays out of the timing.
void ElementRow(std::string *row, int label, int k) {
  double f[6], d[3];
  PointValues(k, f, d);
  row->clear();
  FortAppendI(row, 8, label);
  for (double v : f) FortAppendF(row, 15, 4, v);
  for (double v : d) FortAppendD(row, 11, 3, v);
}

void NodeRow(std::string *row, int label, int k) {
  row->clear();
  FortAppendI(row, 8, label);
  // The base climbs by 0.5 per node and starts again after kSide nodes: k = 317 gives 0.5. Columns
  // with j above 0 add the sine term, at most 0.04 in size.
  for (int j = 0; j < 5; ++j) FortAppendF(row, 15, 6, 0.5 * (k % kSide) + 0.01 * j * std::sin(0.3 * k));
  FortAppendF(row, 15, 6, 0.0);
}

void BM_KmoElementRows(benchmark::State &state) {
  const int points = 4 * kSide * kSide;
  std::string row;
  row.reserve(160);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int k = 0; k < points; ++k) {
      // Four points share a label and labels start at 1: k = 0 to 3 give 1, k = 4 gives 2.
      ElementRow(&row, k / 4 + 1, k);
      bytes += row.size();
    }
    // Using the byte total keeps the optimiser from discarding the formatting as unused work.
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_KmoElementRows)->Unit(benchmark::kMillisecond);

// A wavy sheet of n x n quadrilaterals.
meshgen::Mesh Sheet(int n) {
  meshgen::Mesh m;
  // Nodes go in row by row, n + 1 to a row, so node (i, j) has the zero-based index j * (n + 1) +
  // i that the quadrilaterals below rely on.
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) m.nodes.push_back({i * 0.5, j * 0.5, 0.25 * ((i * 7 + j * 3) % 11) / 11.0});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // The corner with the lowest i and j; the other three follow round the cell. With n = 316, i
      // = 0 and j = 1 the corners are 317, 318, 635 and 634.
      const int a = j * (n + 1) + i;
      m.quads.push_back({a, a + 1, a + n + 2, a + n + 1});
    }
  return m;
}

const char *const kTail =
    "block V  Material Properties\n"
    "1 30000000.000000 0.300000 0.000000 26000.000000 0.220000 1.600000 78000.000000\n"
    "0 0.000000 0.000000 0.000000 0.000000 0.031000 34.333038 0.000000\n"
    "0 0.000000 0.000000 0.000000 0.000000 0.100000 0.283400 22.500000\n"
    "2 30000000.000000 0.300000 0.000000 35000.000000 0.236000 1.000000 80.000000\n"
    "0 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
    "0 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
    "************************\n"
    "Block VI Vell Boundary Condition Tables\n"
    "0 0 0 0.0 0.0 0.0 \"\" 0\n"
    "0.0 0.0 0.0\n"
    "************************\n";

// The KMO file of the model: header, control copy, nodes, four points per
// element, the edge stresses of the first row of elements, energy and the
// KMI tail.
bool WriteKmo(const std::string &path, const Model *m) {
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, " comment lines\n\n Vell_3D version number:  3.2\n\n Vell_3D was run on:... 15 - 12 - 2026\n"
                  " starting at: ......... 12 H  0 Min  0 Sec\n\n 0\n************* kmo control lines\n input\n");
  // The second count has to match the four rows per element written further down.
  std::fprintf(f, "%s\n", (FortI8(m->num_nodes) + FortI8(4 * m->num_elems) + FortI8(1) + FortI8(1) + FortI8(8) +
                           FortI8(0)).c_str());
  std::fprintf(f, "*************** kmi control lines\n%d %d 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 -2 0 0 0 1\n"
                  "4 3 3 20261215 2 1\n9 0 0 0 0 1\n22 0 0 0 1 1\n0 0 0 0 0 1\n0 0 0 0 7 1\n0 0 0 0 0 0\n",
               m->num_nodes, m->num_elems);
  std::fprintf(f, "**********node x-on binder   y-on binder    z-on binder     x-on flat      y-on flat      z-on flat\n");
  std::string row;
  for (int n = 0; n < m->num_nodes; ++n) {
    NodeRow(&row, m->nodes[n]->label, n);
    std::fprintf(f, "%s\n", row.c_str());
  }
  std::fprintf(f, "**********elem thickness   minor strain   major strain equ-stress      equ-strain       theta"
                  "    eps-x     eps-y   gamma \n");
  for (int e = 0; e < m->num_elems; ++e)
    for (int p = 0; p < 4; ++p) {
      // The point number runs on across elements, so e = 2 takes points 8 to 11.
      ElementRow(&row, m->elements[e]->label, 4 * e + p);
      std::fprintf(f, "%s\n", row.c_str());
    }
  std::fprintf(f, "**********element node1 node2  edge sx    edge sy    edge sn      edge st      edge s   equ-stress\n");
  // Two rows for each of the first kSide elements, 632 in all, with the same values at both ends.
  // Nodes e and e + 1 bound the first edge of element e when both are counted from 1.
  for (int e = 1; e <= kSide; ++e)
    for (int end = 0; end < 2; ++end)
      std::fprintf(f, "       %s %s%s%s%s%s%s%s%s\n", FortI8(e).c_str(), FortI(6, e).c_str(), FortI(6, e + 1).c_str(),
                   FortD11_3(100.0 * e).c_str(), FortD11_3(-20.0 * e).c_str(), FortD11_3(3.5 * e).c_str(),
                   FortD11_3(0.25 * e).c_str(), FortD11_3(0.0).c_str(), FortD11_3(0.0).c_str());
  std::fprintf(f, "**********Total Energy & Punch Force********\n%s\n***********3d nodal forces\n"
                  "************mapped coord of user defined blank on part\n%s",
               Fort3F20_3(123.456, 0.0, 4567.891).c_str(), kTail);
  // Closing flushes what is still buffered, so a write that fails there makes the function return
  // false.
  return std::fclose(f) == 0;
}

void BM_LoadKMOFile(benchmark::State &state) {
  const std::string nas = "/tmp/qen_bench_result_sheet.nas";
  // The sheet is loaded only if it was written; a failed write leaves m null, so one check below
  // covers both steps.
  Model *m = meshgen::WriteNas(nas, {"result files", "sheet"}, Sheet(kSide)) ? LoadNASFile(nas.c_str(), nullptr)
                                                                             : nullptr;
  const std::string kmo = "/tmp/qen_bench_result_sheet.kmo";
  if (!m || !WriteKmo(kmo, m)) {
    state.SkipWithError("no model or KMO file");
    DestroyModel(m);
    return;
  }
  m->kind = 3;
  // Writing both files stays outside the timed loop. Each pass loads into the same model, so from
  // the second on it starts from what the pass before left there.
  for (auto _ : state)
    if (LoadKMOFile(kmo.c_str(), m) != 0) state.SkipWithError("the KMO file did not load");
  // Counted in elements, 99856 a pass, not in rows as in the formatting benchmark, where each
  // element counts four times.
  state.SetItemsProcessed(state.iterations() * m->num_elems);
  state.counters["elements"] = m->num_elems;
  DestroyModel(m);
  std::remove(nas.c_str());
  std::remove(kmo.c_str());
}
BENCHMARK(BM_LoadKMOFile)->Unit(benchmark::kMillisecond);

}  // namespace
