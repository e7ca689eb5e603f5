/*
 * Builds small meshes and random element matrices and turns them into a run the frontal solver can
 * work on. A mesh generator gives the connectivity, SyntheticElements makes one matrix and load
 * vector per element, and BuildFrontalSystem copies mesh and restraints into the run's 1-based
 * arrays, settles the element order and sizes the front from it. The matrices are not copied:
 * Provider hands them over one element at a time from the caller's ElementData, which must outlive
 * the solve.
 */
#include "frontal_systems.h"

#include <algorithm>
#include <random>

#include "solver_ops.h"

namespace {

void Provider(solver_run *run, int element, int *status, void *user) {
  ElementData *d = static_cast<ElementData *>(user);
  ++d->calls;
  const std::vector<double> &k = d->k[element - 1], &f = d->f[element - 1];
  const int nv = static_cast<int>(f.size());
  // The whole array is cleared because an element fills only nv by nv of it: a 3-node triangle
  // writes 6 by 6 and must not keep entries of a larger element before it.
  solver_array_fill(run->geometry_data.estif, 0.0);
  for (int i = 1; i <= nv; ++i) {
    run->boundary_conditions.rload(i, element) = f[i - 1];
    for (int j = 1; j <= nv; ++j) run->geometry_data.estif(i, j) = k[(i - 1) * nv + j - 1];
  }
  *status = 0;
}

// Counts in nodes, not degrees of freedom. A node enters the front at the first element of the
// order that uses it and leaves after the last. For two quads 1 2 5 4 and 2 3 6 5 the front is 4,
// drops to 2, then rises to 4 again, so the result is 4. Node numbers index the tables directly
// and must lie in 1..npoin.
int LargestFront(const FrontalMesh &m, const std::vector<int> &order) {
  std::vector<int> first(m.npoin + 1, 0), last(m.npoin + 1, 0);
  for (size_t k = 0; k < order.size(); ++k)
    for (int v : m.conn[order[k] - 1]) {
      // Positions are stored from 1, so 0 can mean that the node has not been met yet.
      if (!first[v]) first[v] = static_cast<int>(k) + 1;
      last[v] = static_cast<int>(k) + 1;
    }
  int front = 0, largest = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    for (int v : m.conn[order[k] - 1])
      if (first[v] == static_cast<int>(k) + 1) ++front;
    // Measured before the finished nodes leave, since all nodes of the current element are in the
    // front together.
    largest = std::max(largest, front);
    for (int v : m.conn[order[k] - 1])
      if (last[v] == static_cast<int>(k) + 1) --front;
  }
  return largest;
}

// nx by ny cells of step nodes each way, nodes numbered row by row from
// first; cell adds the elements of the cell whose lower-left node is (x, y).
template <class Cell>
FrontalMesh Grid(int nx, int ny, int step, int first, Cell cell) {
  FrontalMesh m;
  // Nodes per row: two cells of step 2 share their middle column, giving 5 and not 6.
  const int w = step * nx + 1;
  m.npoin = w * (step * ny + 1);
  auto id = [&](int i, int j) { return first + j * w + i; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) cell(m, id, step * i, step * j);
  return m;
}

}  // namespace

FrontalMesh GridQuads(int nx, int ny, int first) {
  return Grid(nx, ny, 1, first, [](FrontalMesh &m, const auto &id, int x, int y) {
    m.types.push_back(1);
    m.conn.push_back({id(x, y), id(x + 1, y), id(x + 1, y + 1), id(x, y + 1)});
  });
}

FrontalMesh GridQuads9(int nx, int ny) {
  return Grid(nx, ny, 2, 1, [](FrontalMesh &m, const auto &id, int x, int y) {
    m.types.push_back(4);
    // Corners and midside nodes alternate counter-clockwise, the centre comes last: a single cell
    // gives 1 2 3 6 9 8 7 4 5.
    m.conn.push_back({id(x, y), id(x + 1, y), id(x + 2, y), id(x + 2, y + 1), id(x + 2, y + 2), id(x + 1, y + 2),
                      id(x, y + 2), id(x, y + 1), id(x + 1, y + 1)});
  });
}

FrontalMesh GridTriangles(int nx, int ny) {
  return Grid(nx, ny, 1, 1, [](FrontalMesh &m, const auto &id, int x, int y) {
    m.types.push_back(2);
    m.conn.push_back({id(x, y), id(x + 1, y), id(x + 1, y + 1)});
    m.types.push_back(2);
    m.conn.push_back({id(x, y), id(x + 1, y + 1), id(x, y + 1)});
  });
}

FrontalMesh GridTriangles6(int nx, int ny) {
  return Grid(nx, ny, 2, 1, [](FrontalMesh &m, const auto &id, int x, int y) {
    m.types.push_back(5);
    // Both triangles use the cell's centre node as the midside node of their common diagonal,
    // which keeps them connected there.
    m.conn.push_back({id(x, y), id(x + 1, y), id(x + 2, y), id(x + 2, y + 1), id(x + 2, y + 2), id(x + 1, y + 1)});
    m.types.push_back(5);
    m.conn.push_back({id(x, y), id(x + 1, y + 1), id(x + 2, y + 2), id(x + 1, y + 2), id(x, y + 2), id(x, y + 1)});
  });
}

FrontalMesh Join(const FrontalMesh &a, const FrontalMesh &b) {
  FrontalMesh m = a;
  for (size_t e = 0; e < b.conn.size(); ++e) {
    m.types.push_back(b.types[e]);
    std::vector<int> c = b.conn[e];
    // Shifting by a.npoin keeps the parts apart when a is numbered from 1: joining two single
    // quads turns the second's 1 2 4 3 into 5 6 8 7.
    for (int &v : c) v += a.npoin;
    m.conn.push_back(c);
  }
  m.npoin = a.npoin + b.npoin;
  return m;
}

ElementData SyntheticElements(const FrontalMesh &m, unsigned seed) {
  ElementData d;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (size_t e = 0; e < m.conn.size(); ++e) {
    const int nv = 2 * ntype_to_nodes_number(m.types[e]);
    std::vector<double> g(nv * nv), kv(nv * nv, 0.0), fv(nv);
    for (double &v : g) v = u(gen);
    // G^T G + 0.1 I
    for (int i = 0; i < nv; ++i)
      for (int j = 0; j < nv; ++j) {
        // G^T G alone could be singular; the 0.1 on the diagonal keeps every eigenvalue at 0.1 or
        // more.
        double s = i == j ? 0.1 : 0.0;
        for (int r = 0; r < nv; ++r) s += g[r * nv + i] * g[r * nv + j];
        kv[i * nv + j] = s;
      }
    for (double &v : fv) v = u(gen);
    d.k.push_back(kv);
    d.f.push_back(fv);
  }
  return d;
}

solver_run *BuildFrontalSystem(const FrontalMesh &m, const std::vector<FrontalFix> &fixes, FrontalOrder order,
                               ElementData *elements, unsigned seed) {
  solver_run *run = create_solver_run();
  solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  const int nelem = static_cast<int>(m.conn.size());
  c.npoin = m.npoin;
  c.nelem = nelem;
  c.ntotv = 2 * m.npoin;
  // Two degrees of freedom for each of up to 9 nodes, the same 18 that sizes estif, eload2 and
  // rload below.
  c.nevab = 18;
  c.nstep = 1;
  c.nvfix = static_cast<int>(fixes.size());
  solver_create(run, 0, g.lnods, {9, nelem});
  solver_create(run, 0, g.lnods2, {nelem, 9});
  solver_create(run, 0, g.ntype, {nelem});
  solver_create(run, 0, g.number_of_nodes, {nelem});
  solver_create(run, 0, g.ipoint, {nelem});
  solver_create(run, 0, g.iffix, {c.ntotv});
  solver_create(run, 0, g.estif, {18, 18});
  solver_create(run, 0, g.eload2, {18, nelem});
  solver_create(run, 0, run->boundary_conditions.rload, {18, nelem});
  solver_create(run, 0, run->finite_elements.displacements_correction, {2, m.npoin});
  if (c.nvfix) {
    solver_create(run, 0, g.nofix, {c.nvfix});
    solver_create(run, 0, g.pres_disp, {5, c.nvfix});
    solver_create(run, 0, g.treac, {2, c.nvfix});
  }
  for (int e = 1; e <= nelem; ++e) {
    g.ntype(e) = m.types[e - 1];
    g.number_of_nodes(e) = static_cast<int>(m.conn[e - 1].size());
    for (size_t j = 0; j < m.conn[e - 1].size(); ++j) g.lnods(static_cast<int>(j) + 1, e) = m.conn[e - 1][j];
    g.ipoint(e) = e;
  }
  for (size_t i = 0; i < fixes.size(); ++i) {
    const FrontalFix &x = fixes[i];
    int k = static_cast<int>(i) + 1;
    g.nofix(k) = x.node;
    g.pres_disp(1, k) = x.ux;
    g.pres_disp(2, k) = x.uy;
    // Node n owns degrees of freedom 2n - 1 (x) and 2n (y), so node 3 sets entries 5 and 6.
    if (x.fx) g.iffix(2 * x.node - 1) = 1;
    if (x.fy) g.iffix(2 * x.node) = 1;
  }
  int status = 0;
  preproc_disp_bc_for_frt_solver(run, &status);
  if (order == ORDER_OPTIM1) {
    int in = 0, out = 0, rc = 0;
    optim1(run, &rc, &in, &out);
    // Falls back to the input order when optim1 reports an error or its second figure exceeds the
    // first.
    if (rc || in < out)
      for (int e = 1; e <= nelem; ++e) g.ipoint(e) = e;
  } else if (order == ORDER_RANDOM) {
    std::vector<int> p(nelem);
    for (int e = 0; e < nelem; ++e) p[e] = e + 1;
    std::mt19937 gen(seed);
    std::shuffle(p.begin(), p.end(), gen);
    for (int e = 1; e <= nelem; ++e) g.ipoint(e) = p[e - 1];
  }
  std::vector<int> ord(nelem);
  for (int e = 1; e <= nelem; ++e) ord[e - 1] = g.ipoint(e);
  // Must follow the final choice of order, because another order can need a larger front. The
  // factor 2 turns nodes into degrees of freedom.
  c.kfron = 2 * LargestFront(m, ord);
  run->provider.element = Provider;
  run->provider.user = elements;
  return run;
}

