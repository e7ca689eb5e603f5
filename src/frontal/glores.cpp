// Nodal results: element values of file 12 to nodal values, the slave
// degrees of freedom of the constraint rows, displacements_correction.
#include <algorithm>
#include <string>
#include <vector>

#include "frontal.h"

namespace {

struct Arrays {
  SolverArray<double> table, row, element, nodal;
};

void Release(solver_run *run, Arrays &a) {
  frontal_release(run, a.row);
  frontal_release(run, a.table);
  frontal_release(run, a.nodal);
  frontal_release(run, a.element);
}

}  // namespace

// Runs after resol, with the result file still open. Element values are scattered to nodes first
// and slave values are rebuilt from their masters afterwards, since a master may belong to any
// element.
int glores(solver_run *run, FrontalWork *w) {
  FrontalState &fs = run->frontal;
  solver_geometry_data &g = run->geometry_data;
  const int nmpc = w->nmpc, lrow = 4 * FRONTAL_NMASTER + 4, npoin = run->commons.npoin, ndof = fs.ndof;
  Arrays a{};
  const auto release = frontal_on_exit([&] { Release(run, a); });
  int rc = 0;
  if (nmpc != 0) {
    rc = frontal_create(run, 844, a.table, {nmpc, lrow});
    if (!rc) rc = frontal_create(run, 845, a.row, {lrow});
  }
  if (!rc) rc = frontal_create(run, 846, a.element, {std::max(run->commons.ntotv, 18 * FRONTAL_NRHS)});
  if (!rc) rc = frontal_create(run, 848, a.nodal, {npoin, ndof, FRONTAL_NRHS});
  if (rc) {
    frontal_block(run, "ERROR IN MEMORY ALLOCATION IN GLORES - 1 -", rc, true);
    return rc;
  }
  if (nmpc != 0)
    if (int bad = frontal_read_constraints(run, a.table, a.row, nmpc, lrow))
      rc = frontal_bad_record(run, "GLORES", bad);
  std::vector<int> rec(static_cast<size_t>(std::max(fs.lrecmpc, 4)));
  // Elements are visited in frontal order, so for a shared node the value of the last element
  // holding it remains.
  for (int k = 1; k <= fs.nelem && rc == 0; ++k) {
    const int e = g.ipoint(k);
    int n = 0;
    const int *nodes = nullptr;
    if (w->mpcflag(k) == -1) {
      if (!lsda(run, CH_MPC1, e, rec.data(), fs.lrecmpc)) {
        rc = FRONTAL_TRANSFER;
        break;
      }
      // The node count is capped at what the record can hold: with lrecmpc 26 that is 11 nodes,
      // listed after the 4 header words.
      n = std::min(rec[1], (fs.lrecmpc - 4) / 2);
      nodes = rec.data() + 4;
    } else {
      n = g.number_of_nodes(e);
      // Never shorter than lrecmpc, so the next constraint element can read its record into the
      // same buffer.
      rec.assign(static_cast<size_t>(std::max(n, fs.lrecmpc)) + 4, 0);
      for (int i = 1; i <= n; ++i) rec[i - 1] = g.lnods2(e, i);
      nodes = rec.data();
    }
    if (n * ndof > a.element.count || !xlsda(run, CH_RESULTS, e, &a.element(1), n * ndof * FRONTAL_NRHS)) {
      rc = FRONTAL_TRANSFER;
      break;
    }
    for (int i = 1; i <= n; ++i) {
      const int v = nodes[i - 1];
      if (v < 1 || v > npoin) continue;
      // Element values are stored degree by degree: with n = 4, node 3 in degree 2 is entry 7.
      for (int d = 1; d <= ndof; ++d) a.nodal(v, d, 1) = a.element((d - 1) * n + i);
    }
  }
  for (int m = 1; m <= nmpc && rc == 0; ++m) {
    const int s = static_cast<int>(a.table(m, 1)), q = static_cast<int>(a.table(m, 2));
    const int masters = std::min(static_cast<int>(a.table(m, 3)), static_cast<int>(FRONTAL_NMASTER));
    if (s < 1 || s > npoin || q < 1 || q > ndof) continue;
    // The constant follows the last master term: with 2 masters, columns 4 to 11 hold the terms
    // and column 12 the constant.
    double value = a.table(m, 4 * masters + 4);
    for (int t = 1; t <= masters; ++t) {
      const int node = static_cast<int>(a.table(m, 4 * t)), d = static_cast<int>(a.table(m, 4 * t + 1));
      if (node >= 1 && node <= npoin && d >= 1 && d <= ndof) value += a.table(m, 4 * t + 3) * a.nodal(node, d, 1);
    }
    // Replaces what the elements gave for the slave, whose rows and columns mpc wrote as zeros.
    a.nodal(s, q, 1) = value;
  }
  if (rc == 0)
    for (int i = 1; i <= npoin; ++i)
      for (int d = 1; d <= 2; ++d) run->finite_elements.displacements_correction(d, i) = a.nodal(i, d, 1);
  return rc;
}
