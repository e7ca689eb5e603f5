// Constraint step: every element holding the slave of an active constraint
// equation is rewritten with the slave eliminated, into files 5 to 8.
#include <algorithm>
#include <string>
#include <vector>

#include "frontal.h"
#include "mpc.h"

namespace {

// Where a variable of the rewritten element comes from: kept from the element, eliminated as a
// slave, or brought in by a master node outside the element. Bridge assigns the groups and
// NewEntry picks the matching block.
enum Group { kNone, kRetained, kSlave, kExternal };

// Active equation as the element pass listed it (one master term at most).
struct Equation {
  // States that the slave variable equals the sum of coefficient times master variable, plus the
  // constant. The first masters entries of each array are in use.
  int slave, degree, masters;
  int master[FRONTAL_NMASTER], master_degree[FRONTAL_NMASTER], master_code[FRONTAL_NMASTER];
  double coefficient[FRONTAL_NMASTER], constant;
};

struct Tables {
  SolverArray<double> list, line;  // the constraint list and one line of it
  SolverArray<int> last;           // final appearance (nelem, nnode)
};

void Release(solver_run *run, Tables &t) {
  frontal_release(run, t.last);
  frontal_release(run, t.line);
  frontal_release(run, t.list);
}

// Stops at the first failure; the guard in mpc frees whatever was created before it.
int Create(solver_run *run, Tables &t, int nmpc, int lrow) {
  FrontalState &fs = run->frontal;
  int rc = frontal_create(run, 9013, t.last, {fs.nelem, fs.nnode});
  if (!rc) rc = frontal_create(run, 800, t.list, {nmpc, lrow});
  if (!rc) rc = frontal_create(run, 801, t.line, {lrow});
  if (rc) {
    frontal_free(run, {});
    frontal_free(run, {"ERROR IN ALLOCATION OF MEMORY IN SOLVER - MPC"});
    frontal_free(run, {"MERROR =", rc});
    frontal_free(run, {});
  }
  return rc;
}

int Limit(solver_run *run, const char *first, const char *second) {
  frontal_free(run, {first, second});
  return MPC_LIMIT;
}

int BadEntry(solver_run *run, int row, const char *what) {
  frontal_free(run, {"ERROR IN PROMPC: CONSTRAINT LIST ROW", row, what});
  return MPC_LIMIT;
}

// Reads file 4 into the table and checks each row's counts, nodes and degrees.
int ReadList(solver_run *run, Tables &t, int nmpc, int lrow, std::vector<Equation> *eqs) {
  // These bounds matter later: the slave node indexes the chain heads in mpc, and the degrees
  // enter variable numbers and matrix columns unchecked.
  const int npoin = run->commons.npoin, ndof = run->frontal.ndof;
  if (int bad = frontal_read_constraints(run, t.list, t.line, nmpc, lrow)) return frontal_bad_record(run, "MPC", bad);
  // Entry 0 stays unused, so that row 0 can mark the end of a chain.
  eqs->assign(static_cast<size_t>(nmpc) + 1, Equation{});
  for (int m = 1; m <= nmpc; ++m) {
    Equation &q = (*eqs)[m];
    q.slave = static_cast<int>(t.list(m, 1));
    q.degree = static_cast<int>(t.list(m, 2));
    q.masters = static_cast<int>(t.list(m, 3));
    if (q.slave < 1 || q.slave > npoin) return BadEntry(run, m, " HAS NO VALID SLAVE NODE");
    if (q.degree < 1 || q.degree > ndof) return BadEntry(run, m, " HAS NO VALID SLAVE DEGREE");
    if (q.masters < 0 || q.masters > FRONTAL_NMASTER) return BadEntry(run, m, " HAS NO VALID MASTER COUNT");
    for (int s = 0; s < q.masters; ++s) {
      // Each master term takes four columns: node, degree, code and coefficient. Term s = 1 starts
      // at column 8.
      q.master[s] = static_cast<int>(t.list(m, 4 * s + 4));
      q.master_degree[s] = static_cast<int>(t.list(m, 4 * s + 5));
      q.master_code[s] = static_cast<int>(t.list(m, 4 * s + 6));
      q.coefficient[s] = t.list(m, 4 * s + 7);
      if (q.master[s] < 1 || q.master[s] > npoin) return BadEntry(run, m, " HAS NO VALID MASTER NODE");
      if (q.master_degree[s] < 1 || q.master_degree[s] > ndof)
        return BadEntry(run, m, " HAS NO VALID MASTER DEGREE");
    }
    q.constant = t.list(m, 4 * q.masters + 4);
  }
  return 0;
}

// Entry (e, p) is -1 when element e carries prescribed values (fixflag not
// 0) and no element later in frontal order holds its node p.
void FinalAppearance(solver_run *run, FrontalWork *w, Tables &t) {
  // The first sweep leaves in last[v] the frontal position of the final element holding node v;
  // the second marks the elements at that position. If node v is in the elements at positions 3
  // and 7, only the one at 7 can get -1. CollectRetained uses the mark to take a prescribed value
  // from one element alone.
  solver_geometry_data &g = run->geometry_data;
  const int nelem = run->frontal.nelem, npoin = run->commons.npoin, nnode = run->frontal.nnode;
  std::vector<int> last(static_cast<size_t>(npoin) + 1, 0);
  for (int k = 1; k <= nelem; ++k) {
    const int e = g.ipoint(k);
    for (int p = 1; p <= g.number_of_nodes(e) && p <= nnode; ++p) {
      const int v = g.lnods2(e, p);
      if (v >= 1 && v <= npoin) last[v] = k;
    }
  }
  solver_array_fill(t.last, 0);
  for (int k = 1; k <= nelem; ++k) {
    const int e = g.ipoint(k);
    if (w->fixflag(e) == 0) continue;
    for (int p = 1; p <= g.number_of_nodes(e) && p <= nnode; ++p) {
      const int v = g.lnods2(e, p);
      if (v >= 1 && v <= npoin && last[v] == k) t.last(e, p) = -1;
    }
  }
}

// One constraint element in hand; indices are 1-based as in the files.
struct Element {
  // Filled in order by CollectSlaves, CollectRetained and Coefficients, then read by the
  // transformation. The slave variables equal cr times the retained variables, plus cx times the
  // external ones, plus c0. Both matrices are column-major with 20 rows of storage, however few
  // slaves there are.
  int e, n, ndof;
  std::vector<int> slave_var, slave_eq;  // S: element variable and equation
  std::vector<int> plain, bearing;       // local nodes without / with a slave
  std::vector<int> retained;             // R: element variables
  std::vector<char> prescribed;          // per R entry
  std::vector<int> ext_node, ext_code;   // X nodes
  double cr[MPC_MAX_SLAVES * MPC_MAX_RETAINED], cx[MPC_MAX_SLAVES * MPC_MAX_EXTERNAL_VARS];
  double c0[MPC_MAX_SLAVES];
  // Variables run degree by degree: in a 4-node element, node 3 in degree 2 is variable 3 + 4 = 7.
  int Var(int p, int d) const { return p + n * (d - 1); }
  // The result counts from 1, so 0 is free to mean that the variable is not retained.
  int RetainedIndex(int var) const {
    for (size_t i = 0; i < retained.size(); ++i)
      if (retained[i] == var) return static_cast<int>(i) + 1;
    return 0;
  }
  bool IsSlave(int var) const { return std::find(slave_var.begin(), slave_var.end(), var) != slave_var.end(); }
};

// dcode splits the code into one digit per degree of freedom; d counts from 1 and the buffer
// allows up to 6 degrees.
int CodeDigit(int code, int ndof, int d) {
  int digits[6] = {};
  dcode(ndof, digits, &code);
  return digits[d - 1];
}

// S and the two node groups; the slave limit is checked before each store.
int CollectSlaves(solver_run *run, Element &x, const std::vector<Equation> &eqs, const std::vector<int> &head,
                  const std::vector<int> &next) {
  solver_geometry_data &g = run->geometry_data;
  std::vector<int> seen;
  for (int p = 1; p <= x.n; ++p) {
    const int v = g.lnods2(x.e, p);
    // A node listed twice is taken once, so that its equations are not added again. The group
    // sizes then no longer add up to n, which Coefficients reports as an error.
    if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
    seen.push_back(v);
    bool bears = false;
    // Walks the chain of equations whose slave is this node. A node can carry several, one slave
    // variable for each, yet it enters the bearing group once.
    for (int m = v >= 1 && v < static_cast<int>(head.size()) ? head[v] : 0; m != 0; m = next[m]) {
      if (x.slave_var.size() >= MPC_MAX_SLAVES)
        return Limit(run, "ERROR IN PROMPC: THE DEFINITION OF C IS NOT LARGE", "ENOUGH, STOP!");
      x.slave_var.push_back(x.Var(p, eqs[m].degree));
      x.slave_eq.push_back(m);
      bears = true;
    }
    (bears ? x.bearing : x.plain).push_back(p);
  }
  return 0;
}

int AddRetained(solver_run *run, Element &x, int var, bool prescribed) {
  // 60 is the leading dimension of the retained blocks, so the check comes before the store.
  if (x.retained.size() >= MPC_MAX_RETAINED)
    return Limit(run, "ERROR IN PROMPC: THE DEFINITION OF C IS NOT LARGE", "ENOUGH, STOP!");
  x.retained.push_back(var);
  x.prescribed.push_back(prescribed);
  return 0;
}

int CollectRetained(solver_run *run, FrontalWork *w, Tables &t, Element &x) {
  // A retained variable counts as prescribed when the element has prescribed values, the node's
  // code has digit 2 for that degree, and this is the node's last element. The last condition
  // keeps a shared value from being entered by several elements.
  auto here = [&](int p, int d) {
    return w->fixflag(x.e) == -1 && CodeDigit(w->ncode(x.e, p), x.ndof, d) == 2 && t.last(x.e, p) == -1;
  };
  // Plain nodes go in degree by degree, bearing nodes node by node without their slaves. With 4
  // nodes and node 2 a slave in degree 1, the order is 1, 3, 4, 5, 7, 8, then 6. Later code looks
  // the position up through RetainedIndex and does not rely on this order.
  for (int d = 1; d <= x.ndof; ++d)
    for (int p : x.plain)
      if (int rc = AddRetained(run, x, x.Var(p, d), here(p, d))) return rc;
  for (int p : x.bearing)
    for (int d = 1; d <= x.ndof; ++d)
      if (!x.IsSlave(x.Var(p, d)))
        if (int rc = AddRetained(run, x, x.Var(p, d), here(p, d))) return rc;
  return 0;
}

// C_R, C_X and c0 from the equations of the slaves.
int Coefficients(solver_run *run, Element &x, const std::vector<Equation> &eqs) {
  solver_geometry_data &g = run->geometry_data;
  std::fill(std::begin(x.cr), std::end(x.cr), 0.0);
  std::fill(std::begin(x.cx), std::end(x.cx), 0.0);
  for (size_t s = 0; s < x.slave_var.size(); ++s) {
    const Equation &q = eqs[x.slave_eq[s]];
    for (int t = 0; t < q.masters; ++t) {
      int local = 0;
      // A master node inside the element adds to cr; one outside becomes an external node and adds
      // to cx.
      for (int p = 1; p <= x.n && local == 0; ++p)
        if (g.lnods2(x.e, p) == q.master[t]) local = p;
      if (local != 0) {
        const int r = x.RetainedIndex(x.Var(local, q.master_degree[t]));
        // The master is in the element but not retained, so it is itself a slave variable here. It
        // cannot be eliminated and serve as a master at once.
        if (r == 0)
          return Limit(run, "ERROR IN PROMPC: THE MASTER VARIABLE CAN NOT BE",
                       " FUND IN GROUP {U2},OR SLAVE VARIABLE USED AS MATERE, STOP!");
        // Added, not assigned: terms of one equation that name the same master variable sum up.
        x.cr[s + (r - 1) * MPC_MAX_SLAVES] += q.coefficient[t];
        continue;
      }
      // An external node shared by several slaves is stored once and keeps the code of the first
      // term that named it.
      auto it = std::find(x.ext_node.begin(), x.ext_node.end(), q.master[t]);
      if (it == x.ext_node.end()) {
        if (x.ext_node.size() >= MPC_MAX_EXTERNAL)
          return Limit(run, "ERROR IN PROMPC: THE DEFINITION OF ARRY NODE1(20)",
                       "AND NCODE1(20) IS NOT LARGE ENOUGH");
        x.ext_node.push_back(q.master[t]);
        x.ext_code.push_back(q.master_code[t]);
        it = x.ext_node.end() - 1;
      }
      // External variables run node by node, unlike element variables: the second external node in
      // degree 1 has column 1 * 2 + 1 = 3. Bridge must number them the same way.
      const int col = static_cast<int>(it - x.ext_node.begin()) * x.ndof + q.master_degree[t];
      if (col > MPC_MAX_EXTERNAL_VARS)
        return Limit(run, "ERROR IN PROMPC: THE DEFINITION OF C31(20,60) IS", "NOT LARGE ENOUGH, STOP!");
      x.cx[s + (col - 1) * MPC_MAX_SLAVES] += q.coefficient[t];
    }
    x.c0[s] = q.constant;
  }
  if (static_cast<int>(x.ext_node.size()) * x.ndof > MPC_MAX_EXTERNAL_VARS)
    return Limit(run, "ERROR IN PROMPC: THE DEFINITION OF C31(20,60) IS", "NOT LARGE ENOUGH, STOP!");
  if (static_cast<int>(x.plain.size() + x.bearing.size()) != x.n)
    return Limit(run, "ERROR IN PROMPC: THE NODAL NUMBER IN ONE ELEMENT", "IS NOT CONSISTENT, STOP!");
  return 0;
}

// New node list: external masters, plain nodes, slave-bearing nodes.
std::vector<int> NewNodes(solver_run *run, FrontalWork *w, const Element &x, std::vector<int> *codes) {
  // Bridge relies on this same order of nodes: external, plain, bearing. The codes stay parallel
  // to the nodes, and the list has the element's nodes plus the external ones, so 2 external
  // masters turn 9 nodes into 11.
  solver_geometry_data &g = run->geometry_data;
  std::vector<int> nodes = x.ext_node;
  *codes = x.ext_code;
  for (const std::vector<int> *group : {&x.plain, &x.bearing})
    for (int p : *group) {
      nodes.push_back(g.lnods2(x.e, p));
      codes->push_back(w->ncode(x.e, p));
    }
  return nodes;
}

// The transformed blocks of one element (column-major, fixed storage).
struct Blocks {
  // In the names s, r and x stand for slave, retained and external variables, and a t marks a
  // transpose. Leading dimensions are 20 for kss and 60 for the other matrices, as the product
  // routines expect. The whole struct takes about 227 KB, so ConstraintElement keeps it on the
  // heap.
  double kss[20 * 20], krs[60 * 20], krr[60 * 60], crt[60 * 20], cxt[60 * 20];
  double a1[60 * 60], b1[60 * 20], b2[60 * 60], rx[60 * 60], rx2[60 * 60], d1[60 * 20], xx[60 * 60];
  double fs[20], fr[60], g[60], kc[60], fx[60], fr2[60], p[60];
};

// Substitutes the slave equation into the element's stiffness and load, which leaves a system in
// retained and external variables. k and f carry an unused entry 0, so 1-based positions index
// them directly.
void Transform(const Element &x, const std::vector<double> &k, const std::vector<double> &f, Blocks &b) {
  const int s = static_cast<int>(x.slave_var.size()), r = static_cast<int>(x.retained.size());
  const int nx = static_cast<int>(x.ext_node.size()) * x.ndof;
  auto K = [&](int i, int j) { return k[static_cast<size_t>(ladst(i, j))]; };
  for (int i = 0; i < s; ++i) {
    for (int j = 0; j < s; ++j) b.kss[i + 20 * j] = K(x.slave_var[i], x.slave_var[j]);
    for (int j = 0; j < r; ++j) b.krs[j + 60 * i] = K(x.retained[j], x.slave_var[i]);
    b.fs[i] = f[static_cast<size_t>(x.slave_var[i])];
  }
  for (int i = 0; i < r; ++i) {
    for (int j = 0; j < r; ++j) b.krr[i + 60 * j] = K(x.retained[i], x.retained[j]);
    // For a prescribed variable the load entry holds the given value, not a force. It goes to p
    // and leaves the force at 0, so that the two reach separate files.
    const double v = f[static_cast<size_t>(x.retained[i])];
    b.p[i] = x.prescribed[static_cast<size_t>(i)] ? v : 0.0;
    b.fr[i] = x.prescribed[static_cast<size_t>(i)] ? 0.0 : v;
  }
  for (int i = 0; i < s; ++i) {
    for (int j = 0; j < r; ++j) b.crt[j + 60 * i] = x.cr[i + 20 * j];
    for (int j = 0; j < nx; ++j) b.cxt[j + 60 * i] = x.cx[i + 20 * j];
  }
  if (r > 0) {
    mmdsd(b.krs, x.cr, b.a1, r, s, r);
    mmsdd(b.crt, b.kss, b.b1, r, s, s);
    mmsdd(b.b1, x.cr, b.b2, r, s, r);
    // Adds Krs Cr, its transpose and Cr' Kss Cr, which keeps the block symmetric. With one
    // variable of each kind, Krr = 2, Krs = -1, Kss = 3 and a coefficient of 0.5 give 2 - 0.5 -
    // 0.5 + 0.75 = 1.75.
    for (int j = 0; j < r; ++j)
      for (int i = 0; i < r; ++i) b.krr[i + 60 * j] += b.a1[i + 60 * j] + b.a1[j + 60 * i] + b.b2[i + 60 * j];
  }
  if (r > 0 && nx > 0) {
    // The retained-external block is Krs Cx + Cr' Kss Cx; b1 still holds Cr' Kss from the step
    // above, so that step has to come first.
    mmdsd(b.krs, x.cx, b.rx, r, s, nx);
    mmsdd(b.b1, x.cx, b.rx2, r, s, nx);
    for (int j = 0; j < nx; ++j)
      for (int i = 0; i < r; ++i) b.rx[i + 60 * j] += b.rx2[i + 60 * j];
  }
  if (nx > 0) {
    mmsdd(b.cxt, b.kss, b.d1, nx, s, s);
    mmsdd(b.d1, x.cx, b.xx, nx, s, nx);
  }
  // g is the slave load less the part that the constants c0 already take up, fs - Kss c0. It is
  // then passed on to the masters through the transposed coefficients.
  mmdsdl(b.kss, x.c0, b.g, s, s, 1);
  for (int i = 0; i < s; ++i) b.g[i] = b.fs[i] - b.g[i];
  if (nx > 0) mmsdd(b.cxt, b.g, b.fx, nx, s, 1);
  if (r > 0) {
    mmdsd(b.krs, x.c0, b.kc, r, s, 1);
    mmsdd(b.crt, b.g, b.fr2, r, s, 1);
    // The constants also load the retained rows through Krs. With Krs = -1, Kss = 3, a coefficient
    // of 0.5, c0 = 0.1, a slave load of 1 and no load of its own, g is 0.7 and the row gets 0.1 +
    // 0.35 = 0.45.
    for (int i = 0; i < r; ++i) b.fr[i] += -b.kc[i] + b.fr2[i];
  }
}

// Group and index of every new variable j + m(d - 1).
int Bridge(solver_run *run, const Element &x, int m, std::vector<int> *group, std::vector<int> *index) {
  // Maps each variable of the enlarged element to its block and its 1-based place there. New
  // variables run degree by degree over m nodes, while external places run node by node as in cx.
  // With m = 11, external node 2 in degree 2 is variable 13 and has place 4.
  const int nxn = static_cast<int>(x.ext_node.size());
  group->assign(static_cast<size_t>(m * x.ndof) + 1, kNone);
  index->assign(static_cast<size_t>(m * x.ndof) + 1, 0);
  std::vector<int> local;
  for (int p : x.plain) local.push_back(p);
  for (int p : x.bearing) local.push_back(p);
  for (int j = 1; j <= m; ++j)
    for (int d = 1; d <= x.ndof; ++d) {
      const size_t pos = static_cast<size_t>(j + m * (d - 1));
      if (j <= nxn) {
        (*group)[pos] = kExternal;
        (*index)[pos] = (j - 1) * x.ndof + d;
        continue;
      }
      const int var = x.Var(local[static_cast<size_t>(j - nxn - 1)], d);
      if (const int r = x.RetainedIndex(var)) {
        (*group)[pos] = kRetained;
        (*index)[pos] = r;
      } else if (x.IsSlave(var)) {
        (*group)[pos] = kSlave;
      } else {
        // Reached when a variable is in neither list, which would leave its matrix row undefined.
        frontal_free(run, {"ERROR IN PROMPC: CAN NOT BUILD BRIDGE, STOP!"});
        return MPC_LIMIT;
      }
    }
  return 0;
}

double NewEntry(const Blocks &b, int ga, int ia, int gb, int ib) {
  // Slaves keep their places in the new element, but with zero rows and columns, diagonal
  // included. glores computes their values from the masters.
  if (ga == kSlave || gb == kSlave) return 0.0;
  if (ga == kRetained && gb == kRetained) return b.krr[(ia - 1) + 60 * (ib - 1)];
  if (ga == kExternal && gb == kExternal) return b.xx[(ia - 1) + 60 * (ib - 1)];
  if (ga == kRetained) return b.rx[(ia - 1) + 60 * (ib - 1)];
  // rx is stored with retained rows and external columns, so the reversed pair reads it with the
  // indices swapped.
  return b.rx[(ib - 1) + 60 * (ia - 1)];
}

int WriteRecords(solver_run *run, FrontalWork *w, const Element &x, const Blocks &b, int m,
                 const std::vector<int> &group, const std::vector<int> &index) {
  const int nv = m * x.ndof;
  // The upper triangle is packed: 11 nodes give 22 variables and 253 values. Entry 0 is skipped
  // when writing.
  std::vector<double> packed(static_cast<size_t>(nv) * (nv + 1) / 2 + 1, 0.0);
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= j; ++i)
      packed[static_cast<size_t>(ladst(i, j))] = NewEntry(b, group[i], index[i], group[j], index[j]);
  std::vector<double> load(static_cast<size_t>(nv) + 1, 0.0), presc(static_cast<size_t>(nv) + 1, 0.0);
  for (int i = 1; i <= nv; ++i) {
    if (group[i] == kRetained) {
      load[i] = b.fr[index[i] - 1];
      presc[i] = b.p[index[i] - 1];
    } else if (group[i] == kExternal) {
      load[i] = b.fx[index[i] - 1];
    }
  }
  if (!writefd(run, x.e, CH_MPC2, packed.data() + 1, static_cast<int>(packed.size()) - 1)) return FRONTAL_TRANSFER;
  if (!writefd(run, x.e, CH_MPC3, load.data() + 1, nv * FRONTAL_NRHS)) return FRONTAL_TRANSFER;
  // Prescribed values are written only for elements with fixflag -1, so a reader must test the
  // flag before asking for this record.
  if (w->fixflag(x.e) == -1 && !writefd(run, x.e, CH_MPC4, presc.data() + 1, nv * FRONTAL_NRHS))
    return FRONTAL_TRANSFER;
  return 0;
}

int ConstraintElement(solver_run *run, FrontalWork *w, Tables &t, Element &x, const std::vector<Equation> &eqs) {
  FrontalState &fs = run->frontal;
  if (int rc = CollectRetained(run, w, t, x)) return rc;
  if (int rc = Coefficients(run, x, eqs)) return rc;
  std::vector<int> codes, nodes = NewNodes(run, w, x, &codes);
  const int m = static_cast<int>(nodes.size());
  // Four header words, then m nodes and m codes, so 4 + 2m integers. glores takes the node count
  // from the second word and the nodes from the fifth on.
  std::vector<int> rec = {1, m, 1, 1};
  rec.insert(rec.end(), nodes.begin(), nodes.end());
  rec.insert(rec.end(), codes.begin(), codes.end());
  if (!wrda(run, CH_MPC1, x.e, rec.data(), static_cast<int>(rec.size()))) return FRONTAL_TRANSFER;
  const int nv = x.n * x.ndof;
  std::vector<double> k(static_cast<size_t>(fs.ndim6) + 1, 0.0), f(static_cast<size_t>(nv) + 1, 0.0);
  // The full length is read for smaller elements too, as stiffness records are written with one
  // common size.
  if (!xlsda(run, CH_STIFFNESS, x.e, k.data() + 1, fs.ndim6)) return FRONTAL_TRANSFER;
  // Without a load record f stays zero, and the constants of the equations can still produce
  // loads.
  if (w->loadflag(x.e) == -1 && !xlsda(run, CH_LOAD, x.e, f.data() + 1, nv * FRONTAL_NRHS))
    return FRONTAL_TRANSFER;
  std::vector<Blocks> blocks(1);
  Transform(x, k, f, blocks[0]);
  std::vector<int> group, index;
  if (int rc = Bridge(run, x, m, &group, &index)) return rc;
  if (int rc = WriteRecords(run, w, x, blocks[0], m, group, index)) return rc;
  // Keeps the largest node count of the rewritten elements; Passes sizes the later records from it
  // once mpc returns.
  fs.nnode = std::max(fs.nnode, m);
  return 0;
}

}  // namespace

void mpc(solver_run *run, FrontalWork *w, int *status) {
  FrontalState &fs = run->frontal;
  solver_geometry_data &g = run->geometry_data;
  const int nmpc = w->nmpc, lrow = 4 * FRONTAL_NMASTER + 4, npoin = run->commons.npoin;
  // Taken before the loop because ConstraintElement raises fs.nnode, while the last-appearance
  // table keeps the column count it was created with.
  const int nnode_in = fs.nnode;
  Tables t{};
  const auto release = frontal_on_exit([&] { Release(run, t); });
  int rc = Create(run, t, nmpc, lrow);
  std::vector<Equation> eqs;
  if (!rc) rc = ReadList(run, t, nmpc, lrow, &eqs);
  if (!rc) {
    FinalAppearance(run, w, t);
    // The active equations of each slave node, chained in list order.
    std::vector<int> head(static_cast<size_t>(npoin) + 1, 0), next(static_cast<size_t>(nmpc) + 1, 0);
    // Going backwards leaves the lowest row at the head. If rows 2 and 5 have slave node 7,
    // head[7] is 2, next[2] is 5 and next[5] is 0.
    for (int m = nmpc; m >= 1; --m) {
      next[m] = head[eqs[m].slave];
      head[eqs[m].slave] = m;
    }
    for (int e = 1; e <= fs.nelem && rc == 0; ++e) {
      w->mpcflag(e) = 0;
      Element x{};
      x.e = e;
      x.n = std::min(g.number_of_nodes(e), nnode_in);
      x.ndof = fs.ndof;
      rc = CollectSlaves(run, x, eqs, head, next);
      // Elements without a slave keep flag 0 and get no constraint records; an error also gets
      // here and ends the loop through its condition.
      if (rc || x.slave_var.empty()) continue;
      w->mpcflag(e) = -1;
      rc = ConstraintElement(run, w, t, x, eqs);
    }
  }
  *status = rc;
}
