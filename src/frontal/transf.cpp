// Element pass: element records in the frontal variable order, prescribed
// values in the load record of each restrained node's last element, the
// restraint codes of the element nodes and the active constraint equations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "frontal.h"
#include "fortfmt.h"
#include "solver_ops.h"

namespace {

// Work tables that the steps of one transf call share. fixcode and fixval are indexed by the
// position in nofix, and nceq_status by the original equation number. nsn, nst, nmmmn, nmd, nmc,
// cm, cst and nsssd are indexed by the packed number of a surviving equation. fixloc(element,
// local node) holds a nofix position, with 0 meaning that no prescribed value is carried there.
struct Tables {
  SolverArray<double> packed, record, eload, fixval, cm, cst;
  SolverArray<int> fixcode, neld_temp, nsn, nst, nmmmn, nmd, nmc, nsssd, nceq_status, fixloc;
};

template <class F>
void EachTable(Tables &t, F f) {
  f(t.packed); f(t.fixcode); f(t.fixval); f(t.neld_temp); f(t.nsn); f(t.nst);
  f(t.nmmmn); f(t.nmd); f(t.cm); f(t.cst); f(t.nmc); f(t.nsssd); f(t.nceq_status); f(t.fixloc);
  f(t.record); f(t.eload);
}

int CreateTables(solver_run *run, Tables &t, int nmpc) {
  const int nelem = run->commons.nelem, nvfix = run->commons.nvfix, ne = 18;
  int rc = 0;
  // Every table is tried; the status is the code of the last that failed.
  auto keep = [&](int code) {
    if (code) rc = code;
  };
  keep(frontal_create(run, 900, t.packed, {FRONTAL_PACKED}));
  keep(frontal_create(run, 901, t.fixcode, {nvfix}));
  keep(frontal_create(run, 902, t.fixval, {nvfix, 6 * FRONTAL_NRHS}));
  keep(frontal_create(run, 9011, t.neld_temp, {nelem}));
  // Without equations these tables are not created, so code that reads them must be guarded by
  // nmpc or loop up to it. EachTable still hands them to the release.
  if (nmpc != 0) {
    keep(frontal_create(run, 903, t.nsn, {nmpc}));
    keep(frontal_create(run, 904, t.nst, {nmpc}));
    keep(frontal_create(run, 905, t.nmmmn, {nmpc, FRONTAL_NMASTER}));
    keep(frontal_create(run, 906, t.nmd, {nmpc, FRONTAL_NMASTER}));
    keep(frontal_create(run, 907, t.cm, {nmpc, FRONTAL_NMASTER}));
    keep(frontal_create(run, 910, t.cst, {nmpc}));
    keep(frontal_create(run, 911, t.nmc, {nmpc, FRONTAL_NMASTER}));
    keep(frontal_create(run, 912, t.nsssd, {nmpc}));
    keep(frontal_create(run, 9012, t.nceq_status, {nmpc}));
  }
  keep(frontal_create(run, 913, t.fixloc, {nelem, 9}));
  keep(frontal_create(run, 914, t.record, {ne * FRONTAL_NRHS}));
  keep(frontal_create(run, 915, t.eload, {ne * FRONTAL_NRHS}));
  return rc;
}

// Delivered (node-interleaved) position of new position m, n nodes.
int Delivered(int m, int n) { return m <= n ? 2 * m - 1 : 2 * (m - n); }

bool KnownType(int type) { return type == 1 || type == 2 || type == 4 || type == 5; }

// estif of an element of n nodes in the frontal variable order, its upper
// triangle packed by columns; the rest of the record is zero.
void PackStiffness(const SolverArray<double> &estif, int n, double *packed) {
  std::fill(packed, packed + FRONTAL_PACKED, 0.0);
  const int nv = 2 * n;
  // The reordering crosses the diagonal, so both halves of estif must be filled. With n = 3, the
  // pair i = 2, j = 3 reads estif(5, 3), but i = 3, j = 4 reads estif(2, 5).
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= j; ++i) packed[ladst(i, j) - 1] = estif(Delivered(j, n), Delivered(i, n));
}

void SettlingWarning(solver_run *run, int node) {
  frontal_line(run, "WARNING!!!");
  frontal_line(run, " TO SATISFY THE SLIDING AND PRESCRIBED BC AT NODE" + FortI(6, node));
  frontal_line(run, "   MAY CAUSE ZERO OR NEGATIVE AREA OF ELEMENTS");
}

// Step 2: a node with a prescribed value and a constraint equation becomes
// fully prescribed and the equation is dropped.
void Settle(solver_run *run, Tables &t, int nmpc) {
  // Works directly on the run's iffix, pres_disp and constrained_equation, so the changes outlive
  // this call. The equation reads u_a = c * u_other + k, where a is column 2, c column 6 and k
  // column 8.
  solver_geometry_data &g = run->geometry_data;
  const int npoin = run->commons.npoin;
  // From the second step on the constant term is cleared in the run's table itself, so
  // ActiveEquations later copies the zero into cst too.
  if (run->commons.istep >= 2)
    for (int j = 1; j <= nmpc; ++j) g.constrained_equation(j, 8) = 0.0;
  std::vector<int> first_row(static_cast<size_t>(npoin) + 1, 0);
  // Running downwards leaves the lowest-numbered equation of a node in first_row.
  for (int j = nmpc; j >= 1; --j) {
    int v = static_cast<int>(g.constrained_equation(j, 1));
    if (v >= 1 && v <= npoin) first_row[v] = j;
  }
  for (int i = 1; i <= run->commons.nvfix; ++i) {
    int v = g.nofix(i);
    if (v < 1 || v > npoin || first_row[v] == 0) continue;
    int &f1 = g.iffix(2 * v - 1), &f2 = g.iffix(2 * v);
    // A pure sliding node (no restraint flag) keeps its equation.
    if (f1 == 0 && f2 == 0) continue;
    int j = first_row[v];
    // The equation is marked as dropped before the remaining tests, so it also goes when both
    // directions are already prescribed or when the division below is skipped.
    t.nceq_status(j) = -1;
    if (f1 == 1 && f2 == 1) continue;
    int a = static_cast<int>(g.constrained_equation(j, 2));
    double c = g.constrained_equation(j, 6), k = g.constrained_equation(j, 8);
    double &p1 = g.pres_disp(1, i), &p2 = g.pres_disp(2, i);
    // True when the known direction is the equation's own direction a, so the equation has to be
    // inverted. With a = 1, c = 0.5, k = 2 and p1 = 3, p2 becomes 6 - 4 = 2. Otherwise the known
    // value is inserted directly.
    bool solve_for_other = (f1 == 1) == (a == 1);
    if (solve_for_other) {
      // A coefficient this small cannot be divided by; the other direction then stays free and
      // keeps its value. From 1e-5 up to 0.01 the value is computed, but with a warning.
      if (std::fabs(c) < 1e-5) continue;
      if (f1 == 1)
        p2 = p1 / c - k / c;
      else
        p1 = p2 / c - k / c;
      if (std::fabs(c) < 0.01) SettlingWarning(run, v);
    } else if (f1 == 1) {
      p2 = k + p1 * c;
    } else {
      p1 = k + p2 * c;
    }
    f1 = 1;
    f2 = 1;
  }
}

// Step 5: the carrier of each entry is the last element in frontal order
// that holds its node, at the node's first local position there.
void Carriers(solver_run *run, Tables &t, FrontalWork *w) {
  solver_geometry_data &g = run->geometry_data;
  const int nelem = run->commons.nelem, npoin = run->commons.npoin;
  std::vector<int> last_elem(static_cast<size_t>(npoin) + 1, 0), last_pos(static_cast<size_t>(npoin) + 1, 0);
  // Walks the elements in frontal order, so a later element overwrites an earlier one. The test
  // against e keeps the first position when an element lists a node twice.
  for (int k = 1; k <= nelem; ++k) {
    int e = g.ipoint(k);
    for (int p = 1; p <= 9; ++p) {
      int v = g.lnods2(e, p);
      if (v < 1 || v > npoin || last_elem[v] == e) continue;
      last_elem[v] = e;
      last_pos[v] = p;
    }
  }
  for (int i = 1; i <= run->commons.nvfix; ++i) {
    int v = g.nofix(i);
    if (v < 1 || v > npoin || last_elem[v] == 0) continue;
    int e = last_elem[v];
    w->fixflag(e) = -1;
    w->loadflag(e) = -1;
    // Flags and fixloc are indexed by element number, not frontal position, which is how
    // ElementRecords looks them up. If nofix names a node twice, the later entry wins.
    t.fixloc(e, last_pos[v]) = i;
  }
}

// Restraint flag of entry i in direction d, 1 or 2. The two flags lead the six-digit code: flags 1
// and 0 are stored as 100000.
int FixDigit(const Tables &t, int i, int d) {
  int digits[6], code = t.fixcode(i);
  dcoden(digits, &code);
  return digits[d - 1];
}

// Step 6 for element k.
int ElementRecords(solver_run *run, Tables &t, FrontalWork *w, int k) {
  solver_geometry_data &g = run->geometry_data;
  const int type = g.ntype(k);
  if (!KnownType(type)) return FRONTAL_BAD_TYPE;
  int status = 0;
  // A provider, when set, replaces stifrm. Either way the results are taken from the shared estif
  // and from rload, so they must be packed and copied before the next element is computed.
  if (run->provider.element)
    run->provider.element(run, k, &status, run->provider.user);
  else
    stifrm(run, k, &status);
  if (status) return status;
  if (run->provider.tap) run->provider.tap(run, k, run->provider.tap_user);
  const int n = ntype_to_nodes_number(type), nv = 2 * n;
  SolverArray<double> &rload = run->boundary_conditions.rload;
  for (int m = 1; m <= nv; ++m) t.eload(m) = rload(Delivered(m, n), k);
  PackStiffness(g.estif, n, &t.packed(1));
  // The record's tail is zeros, as the channel pads a shorter record.
  if (!writefd(run, k, CH_STIFFNESS, &t.packed(1), nv * (nv + 1) / 2)) return FRONTAL_TRANSFER;
  for (int m = 1; m <= nv; ++m) t.record(m) = t.eload(m);
  // Both flags are -1 just for the carriers, since transf starts fixflag at 0. A prescribed value
  // replaces the load in the record instead of being added to it. For n = 4, local node 3 in
  // direction 2 lands at 3 + 4 = 7.
  if (w->fixflag(k) == -1 && w->loadflag(k) == -1)
    for (int p = 1; p <= n; ++p) {
      int i = t.fixloc(k, p);
      if (i == 0) continue;
      for (int d = 1; d <= 2; ++d)
        if (FixDigit(t, i, d) != 0) t.record(p + n * (d - 1)) = t.fixval(i, d);
    }
  return writefd(run, k, CH_LOAD, &t.record(1), nv * FRONTAL_NRHS) ? 0 : FRONTAL_TRANSFER;
}

// Steps 7 to 9: active equations, element-node codes, master codes, file 4.
int ActiveEquations(solver_run *run, Tables &t, FrontalWork *w, int nmpc) {
  solver_geometry_data &g = run->geometry_data;
  const int nelem = run->commons.nelem, npoin = run->commons.npoin;
  int active = 0;
  for (int j = 1; j <= nmpc; ++j) {
    // Survivors are packed to the front: if equation 2 of 3 is dropped, equation 3 takes slot 2.
    // From here on the tables use the packed number.
    if (t.nceq_status(j) == -1) continue;
    ++active;
    t.nsn(active) = static_cast<int>(g.constrained_equation(j, 1));
    t.nsssd(active) = static_cast<int>(g.constrained_equation(j, 2));
    int nst = static_cast<int>(g.constrained_equation(j, 3));
    // Clamped to the number of master columns the tables have, which also bounds the loops over
    // masters below.
    t.nst(active) = nst < 0 ? 0 : (nst > FRONTAL_NMASTER ? FRONTAL_NMASTER : nst);
    t.cst(active) = g.constrained_equation(j, 8);
    for (int m = 1; m <= t.nst(active); ++m) {
      t.nmmmn(active, m) = static_cast<int>(g.constrained_equation(j, 4));
      t.nmd(active, m) = static_cast<int>(g.constrained_equation(j, 5));
      t.cm(active, m) = g.constrained_equation(j, 6);
    }
  }
  // Node-indexed: the last table entry of a node, the active equations of a
  // slave node (chained), the code of a node at its first occurrence.
  std::vector<int> entry_of(static_cast<size_t>(npoin) + 1, 0), head(static_cast<size_t>(npoin) + 1, 0),
      next(static_cast<size_t>(active) + 1, 0), first_code(static_cast<size_t>(npoin) + 1, 0);
  for (int i = 1; i <= run->commons.nvfix; ++i) {
    int v = g.nofix(i);
    if (v >= 1 && v <= npoin) entry_of[v] = i;
  }
  // Inserting at the head from the last equation down leaves each node's chain in ascending order.
  for (int m = active; m >= 1; --m) {
    int v = t.nsn(m);
    if (v < 1 || v > npoin) continue;
    next[m] = head[v];
    head[v] = m;
  }
  std::vector<char> seen(static_cast<size_t>(npoin) + 1, 0);
  for (int e = 1; e <= nelem; ++e)
    for (int p = 1; p <= g.number_of_nodes(e) && p <= 9; ++p) {
      int v = g.lnods2(e, p);
      int code = 11;
      if (v >= 1 && v <= npoin) {
        if (entry_of[v]) {
          int digits[6], fc = t.fixcode(entry_of[v]);
          dcoden(digits, &fc);
          code = 0;
          // Two-digit code, direction 1 in the tens: flag 0 becomes 1 and flag 1 becomes 2, so
          // flags 1 and 0 give 21. A node without an entry keeps 11.
          for (int d = 1; d <= 2; ++d) code = 10 * code + (digits[d - 1] == 0 ? 1 : digits[d - 1] == 1 ? 2 : digits[d - 1]);
        }
        for (int m = head[v]; m != 0; m = next[m]) {
          int digits[2], c = code, q = t.nsssd(m);
          dcode(2, digits, &c);
          // Takes the slave direction's digit out of the code: 11 with direction 2 becomes 10. The
          // digits are split afresh for each equation, so a second one on the same direction
          // subtracts 0.
          if (q >= 1 && q <= 2) code -= digits[q - 1] * (q == 1 ? 10 : 1);
        }
        // A separate mark is needed because 0 is a possible code, reached when equations remove
        // both directions of a node.
        if (!seen[v]) {
          seen[v] = 1;
          first_code[v] = code;
        }
      }
      w->ncode(e, p) = code;
    }
  // Has to follow the element loop, which fills first_code. A master node that occurs in no
  // element gets code 0.
  for (int m = 1; m <= active; ++m) {
    std::string line = " " + std::to_string(t.nsn(m)) + " " + std::to_string(t.nsssd(m)) + " " +
                       std::to_string(t.nst(m));
    char buf[40];
    for (int s = 1; s <= t.nst(m); ++s) {
      int v = t.nmmmn(m, s);
      t.nmc(m, s) = v >= 1 && v <= npoin ? first_code[v] : 0;
      // Seventeen significant digits, enough for a double to be read back unchanged.
      std::snprintf(buf, sizeof buf, "%.16E", t.cm(m, s));
      line += " " + std::to_string(v) + " " + std::to_string(t.nmd(m, s)) + " " + std::to_string(t.nmc(m, s)) +
              " " + buf;
    }
    std::snprintf(buf, sizeof buf, "%.16E", t.cst(m));
    line += std::string(" ") + buf;
    // Four zeros for each absent master, matching the four values written per master, so all lines
    // have 4 + 4 * FRONTAL_NMASTER values. The constant stands before this padding.
    for (int z = 0; z < 4 * (FRONTAL_NMASTER - t.nst(m)); ++z) line += " 0";
    chan_write_line(run, CH_CONSTRAINTS, line);
  }
  return active;
}

}  // namespace

int transf(solver_run *run, FrontalWork *w) {
  solver_geometry_data &g = run->geometry_data;
  const int nelem = run->commons.nelem, nvfix = run->commons.nvfix;
  // Count on entry; w->nmpc is replaced by the surviving count at the end.
  const int nmpc = w->nmpc;
  Tables t{};
  // Set up before the tables are created, so that those already made are released when a later one
  // fails.
  const auto release = frontal_on_exit([&] { EachTable(t, [&](auto &a) { frontal_release(run, a); }); });
  int status = CreateTables(run, t, nmpc);
  if (status) {
    frontal_free(run, {});
    frontal_free(run, {"ERROR IN ALLOCATION OF MEMORY IN SOLVER - TRANSF"});
    frontal_free(run, {"MERROR =", status});
    frontal_free(run, {});
  } else {
    // Must precede the loop below, which copies the flags and values that Settle may have
    // completed.
    if (nmpc != 0) Settle(run, t, nmpc);
    for (int i = 1; i <= nvfix; ++i) {
      int v = g.nofix(i);
      bool ok = v >= 1 && v <= run->commons.npoin;
      // An entry with a node out of range gets code 0, no restraint, without indexing iffix.
      t.fixcode(i) = ok ? (10 * g.iffix(2 * v - 1) + g.iffix(2 * v)) * 10000 : 0;
      t.fixval(i, 1) = g.pres_disp(1, i);
      t.fixval(i, 2) = g.pres_disp(2, i);
    }
    // Both fills must come before Carriers, or they would wipe out its marks.
    solver_array_fill(w->fixflag, 0);
    solver_array_fill(w->loadflag, -1);
    Carriers(run, t, w);
    // Runs in element number order and stops at the first failure; the equations are then not
    // processed and w->nmpc stays as it was.
    for (int k = 1; k <= nelem && status == 0; ++k) status = ElementRecords(run, t, w, k);
    if (status == 0) {
      int active = ActiveEquations(run, t, w, nmpc);
      if (active == 0)
        for (SolverArray<int> *flags : {&w->fixflag, &w->loadflag}) {
          // With no active equation the flags change from element number to frontal position. The
          // copy is needed because writing in place would overwrite flags still to be read: with
          // ipoint 3, 1, 2, position 2 needs the old flag of element 1.
          for (int k = 1; k <= nelem; ++k) t.neld_temp(k) = (*flags)(g.ipoint(k));
          for (int k = 1; k <= nelem; ++k) (*flags)(k) = t.neld_temp(k);
        }
      w->nmpc = active;
    }
  }
  return status;
}

// Packed stiffness of one element, computed by stifrm even when a provider is set, and overwriting
// the shared estif. The buffer must hold FRONTAL_PACKED doubles because the tail is zeroed too; on
// an error status it is left untouched.
int getelementstiffness(solver_run *run, int element, double *packed) {
  const int n = run->geometry_data.number_of_nodes(element);
  if (n != 3 && n != 4 && n != 6 && n != 9) return FRONTAL_BAD_TYPE;
  int status = 0;
  stifrm(run, element, &status);
  if (status) return status;
  PackStiffness(run->geometry_data.estif, n, packed);
  return 0;
}
