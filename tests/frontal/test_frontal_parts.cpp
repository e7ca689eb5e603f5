// The frontal passes one by one: element records, restraint codes, prefront
// records, buffer layout and the record tools.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontal_fixture.h"

namespace {

// Element matrices whose entries name their row and column.
ElementData NamedElements(const FrontalMesh &m) {
  ElementData d;
  for (size_t e = 0; e < m.conn.size(); ++e) {
    const int nv = 2 * static_cast<int>(m.conn[e].size());
    std::vector<double> k(nv * nv), f(nv);
    for (int i = 1; i <= nv; ++i) {
      f[i - 1] = i;
      for (int j = 1; j <= nv; ++j) k[(i - 1) * nv + j - 1] = 100 * std::max(i, j) + std::min(i, j);
    }
    d.k.push_back(k);
    d.f.push_back(f);
  }
  return d;
}

FrontalMesh OneOfEach() {
  FrontalMesh m;
  m.npoin = 22;
  m.types = {1, 2, 4, 5};
  m.conn = {{1, 2, 3, 4}, {5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15, 16}, {17, 18, 19, 20, 21, 22}};
  return m;
}

}  // namespace

TEST(FrontalTools, BufferLengthFactors) {
  struct Case {
    int kfron, memory, lbuf;
  };
  const Case cases[] = {{500, 16384, 20 * (125250 + 171 + 1000)}, {501, 16384, 2097152},
                        {1500, 16384, 5 * (1125750 + 171 + 3000)}, {1501, 16384, 2097152},
                        {2000, 16384, 2001000 + 171 + 4000 > 2097152 ? 2001000 + 171 + 4000 : 2097152},
                        {10, 1, 300000}};
  for (const Case &c : cases) EXPECT_EQ(c.lbuf, frontal_buffer_length(c.kfron, 18, c.memory)) << c.kfron;
}

TEST(FrontalTools, RestraintCodeDigits) {
  struct Case {
    int code, d1, d2, rest;
  };
  const Case cases[] = {{22, 2, 2, 0}, {11, 1, 1, 0}, {10, 1, 0, 0}, {1, 0, 1, 0},
                        {21, 2, 1, 0}, {0, 0, 0, 0},  {33, 2, 2, 11}};
  for (const Case &c : cases) {
    int digits[2], code = c.code;
    dcode(2, digits, &code);
    EXPECT_EQ(c.d1, digits[0]) << c.code;
    EXPECT_EQ(c.d2, digits[1]) << c.code;
    EXPECT_EQ(c.rest, code) << c.code;
  }
  int six[6], code = 110000;
  dcoden(six, &code);
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0, 0}), std::vector<int>(six, six + 6));
  EXPECT_EQ(0, code);
  EXPECT_EQ(5, ladst(2, 3));
  EXPECT_EQ(5, ladst(3, 2));
  EXPECT_EQ(171, ladst(18, 18));
}

TEST(FrontalTools, FileNamesFollowTheTrimmedBase) {
  EXPECT_EQ("/tmp/zz_a9", frontal_file_name("/tmp/zz_a" + std::string(247, ' '), 9));
  EXPECT_EQ("zz10", frontal_file_name("zz", 10));
}

TEST(FrontalTools, PartitionsFitTheirAreaAndTakeEveryColumnThatFits) {
  for (int lrsbuf : {512, 1024, 667648, 1 << 20}) {
    for (int maxpa : {1, 40, 5000, 20000}) {
      SCOPED_TRACE(std::to_string(lrsbuf) + " " + std::to_string(maxpa));
      int b[FRONTAL_PARTITIONS + 1], count = 0;
      int overflow = pali(maxpa, lrsbuf, b, &count);
      for (int i = 1; i <= count; ++i) {
        long long c = b[i] - b[i - 1], base = b[i - 1];
        EXPECT_LE(c * base + c * (c + 1) / 2, lrsbuf);
        if (i < count || overflow) {
          EXPECT_GT((c + 1) * base + (c + 1) * (c + 2) / 2, lrsbuf);
        }
      }
      if (!overflow) {
        EXPECT_EQ(maxpa, b[count]);
      }
      if (static_cast<long long>(maxpa) * (maxpa + 1) / 2 <= lrsbuf) {
        EXPECT_EQ(1, count);
      }
    }
  }
}

TEST(FrontalTools, OptbufKeepsRoomForTheLongestEquation) {
  struct Case {
    int nvabz, blocks, status, lrsbbl, lhsbbl;
  };
  // maxpa 100: an equation needs 2 blocks wherever it starts.
  const Case cases[] = {{5120, 10, 0, 8, 2},  {5121, 10, 0, 4, 5}, {100, 10, 0, 1, 9},
                        {5119, 10, 0, 8, 2},  {1024, 3, 0, 1, 2},  {1024, 2, FRONTAL_OPTBUF, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.nvabz);
    solver_run *run = create_solver_run();
    FrontalState &fs = run->frontal;
    fs.nnode = 9;
    fs.ndof = 2;
    fs.blokl = 512;
    fs.maxpa = 100;
    fs.nvabz = c.nvabz;
    fs.lbuf = 18 + 100 + 512 * c.blocks;
    EXPECT_EQ(c.status, optbuf(run, 1));
    if (c.status == 0) {
      EXPECT_EQ(c.lrsbbl, fs.lrsbbl);
      EXPECT_EQ(c.lhsbbl, fs.lhsbbl);
      EXPECT_LE(fs.leqend, fs.lbuf);
      EXPECT_EQ(118, fs.lfront);
    }
    destroy_solver_run(run);
  }
}

TEST(FrontalTransf, TypeMapsPackTheElementInFrontalOrder) {
  const FrontalMesh m = OneOfEach();
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {}, ORDER_INPUT, NamedElements(m));
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  const int lengths[4] = {36, 21, 171, 78};
  for (int e = 1; e <= 4; ++e) {
    SCOPED_TRACE(e);
    const int n = static_cast<int>(m.conn[e - 1].size()), nv = 2 * n;
    auto delivered = [n](int q) { return q <= n ? 2 * q - 1 : 2 * (q - n); };
    std::vector<double> k = d.Stiffness(e), f = d.Load(e);
    EXPECT_EQ(lengths[e - 1], std::count_if(k.begin(), k.end(), [](double v) { return v != 0.0; }));
    for (int j = 1; j <= nv; ++j) {
      EXPECT_EQ(delivered(j), f[j - 1]);
      for (int i = 1; i <= j; ++i) {
        int a = delivered(i), b = delivered(j);
        EXPECT_EQ(100 * std::max(a, b) + std::min(a, b), k[ladst(i, j) - 1]);
      }
    }
    for (int p = 1; p <= n; ++p) EXPECT_EQ(11, d.w.ncode(e, p));
  }
  EXPECT_EQ(4, fr.elements.calls);
}

TEST(FrontalTransf, TypeThreeStopsBeforeTheProvider) {
  FrontalMesh m;
  m.npoin = 4;
  m.types = {3, 1};
  m.conn = {{}, {1, 2, 3, 4}};
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {}, ORDER_INPUT, NamedElements(m));
  DirectPasses d(fr);
  EXPECT_EQ(FRONTAL_BAD_TYPE, d.Transf());
  EXPECT_EQ(0, fr.elements.calls);
}

TEST(FrontalTransf, PrescribedValuesRideOnTheLastElementInFrontalOrder) {
  const FrontalMesh m = GridQuads(3, 1);  // node 2 in elements 1, 2; node 3 in 2, 3
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {{2, 1, 1, 0.5, -0.5}, {3, 0, 1, 0.0, 2.0}}, ORDER_INPUT, NamedElements(m));
  const int order[3] = {2, 1, 3};
  for (int k = 1; k <= 3; ++k) fr.run->geometry_data.ipoint(k) = order[k - 1];
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  // Node 2 rides on element 1 (local 2), node 3 on element 3 (local 1).
  std::vector<double> f1 = d.Load(1), f2 = d.Load(2), f3 = d.Load(3);
  EXPECT_EQ(0.5, f1[1]);
  EXPECT_EQ(-0.5, f1[5]);
  EXPECT_EQ(1.0, f2[0]);
  EXPECT_EQ(1.0, f3[0]);    // x of node 3 is free: the load stays
  EXPECT_EQ(2.0, f3[4]);
  EXPECT_EQ(22, d.w.ncode(1, 2));
  EXPECT_EQ(12, d.w.ncode(2, 2));
  EXPECT_EQ(11, d.w.ncode(2, 4));
  // Flags by order position: elements 2, 1, 3.
  EXPECT_EQ(0, d.w.fixflag(1));
  EXPECT_EQ(-1, d.w.fixflag(2));
  EXPECT_EQ(-1, d.w.fixflag(3));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(-1, d.w.loadflag(k));
}

namespace {

// One quad with node 1 restrained as given and one sliding equation
// u(slave degree) = c * u(other degree of node 2) + k at node 1.
struct SlidingCase {
  FrontalMesh mesh = GridQuads(1, 1);
  FrontalRun fr;
  SlidingCase(int fx, int fy, double p1, double p2, int slave_degree, double c, double k) {
    BuildFrontalRun(&fr, mesh, {{1, 1, 1, 0.0, 0.0}}, ORDER_INPUT, NamedElements(mesh));
    solver_geometry_data &g = fr.run->geometry_data;
    g.iffix(1) = fx;
    g.iffix(2) = fy;
    g.pres_disp(1, 1) = p1;
    g.pres_disp(2, 1) = p2;
    g.number_of_mpc_points = 1;
    solver_create(fr.run, 0, g.constrained_equation, {1, 8});
    const double row[8] = {1, static_cast<double>(slave_degree), 1, 2, 1, c, 0, k};
    for (int col = 1; col <= 8; ++col) g.constrained_equation(1, col) = row[col - 1];
  }
};

}  // namespace

TEST(FrontalTransf, SettlingPrescribedSlidingNodes) {
  struct Case {
    const char *name;
    int fx, fy, slave;
    double c;
    bool settled, warning;
    double p1, p2;
  };
  // x prescribed 0.3, k = 0.1: y = (0.3 - 0.1) / c.
  const Case cases[] = {
      {"c 0.5", 1, 0, 1, 0.5, true, false, 0.3, 0.4},
      {"c 0.005", 1, 0, 1, 0.005, true, true, 0.3, (0.3 - 0.1) / 0.005},
      {"c 1e-6", 1, 0, 1, 1e-6, false, false, 0.3, 0.0},
      {"y slave", 1, 0, 2, 0.5, true, false, 0.3, 0.1 + 0.3 * 0.5},
      {"both fixed", 1, 1, 1, 0.5, true, false, 0.3, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SlidingCase s(c.fx, c.fy, 0.3, 0.0, c.slave, c.c, 0.1);
    DirectPasses d(s.fr);
    ASSERT_EQ(0, d.Transf());
    solver_geometry_data &g = s.fr.run->geometry_data;
    EXPECT_EQ(0, d.w.nmpc);  // dropped in every case
    EXPECT_EQ(c.settled ? 1 : 0, g.iffix(2));
    EXPECT_DOUBLE_EQ(c.p1, g.pres_disp(1, 1));
    EXPECT_DOUBLE_EQ(c.p2, g.pres_disp(2, 1));
    EXPECT_EQ(c.warning, s.fr.Summary().find("WARNING!!!") != std::string::npos);
    if (c.warning) {
      EXPECT_NE(std::string::npos, s.fr.Summary().find(" TO SATISFY THE SLIDING AND PRESCRIBED BC AT NODE     1"));
    }
  }
}

TEST(FrontalTransf, PureSlidingNodeKeepsItsEquation) {
  SlidingCase s(0, 0, 0.0, 0.0, 2, 0.5, 0.25);
  s.fr.run->commons.istep = 2;
  DirectPasses d(s.fr);
  ASSERT_EQ(0, d.Transf());
  EXPECT_EQ(1, d.w.nmpc);
  EXPECT_EQ(0, s.fr.run->geometry_data.iffix(1));
  EXPECT_EQ(0.0, s.fr.run->geometry_data.constrained_equation(1, 8));  // step 2 clears the constant
  EXPECT_EQ(10, d.w.ncode(1, 1));  // the slave y takes no part
  EXPECT_EQ(11, d.w.ncode(1, 2));
  chan_rewind(s.fr.run, CH_CONSTRAINTS);
  std::string line;
  ASSERT_EQ(0, chan_read_line(s.fr.run, CH_CONSTRAINTS, &line));
  EXPECT_EQ(" 1 2 1 2 1 11 5.0000000000000000E-01 0.0000000000000000E+00", line);
}

TEST(FrontalPrefront, OneQuadEliminatesEverythingAfterIt) {
  const FrontalMesh m = GridQuads(1, 1);
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {{3, 0, 1, 0.0, 1.0}}, ORDER_INPUT, NamedElements(m));
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  ASSERT_EQ(0, d.Prefr());
  // New nodes by decreasing last appearance: local 4 (node 3, y prescribed)
  // takes slots 1 and 2, local 1 slots 7 and 8.
  EXPECT_EQ((std::vector<int>{0, 8, -7, -5, -3, -1, -8, -6, -4, -10002}), d.Prefront(1));
  EXPECT_EQ(8, fr.run->frontal.maxpa);
  EXPECT_EQ(8, fr.run->frontal.nvabz);
}

TEST(FrontalPrefront, OldNodesKeepTheirSlotsAndNewOnesFillHoles) {
  FrontalMesh m;
  m.npoin = 6;
  m.types = {2, 2, 2};
  m.conn = {{1, 2, 3}, {1, 4, 5}, {2, 4, 6}};
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {{2, 1, 1, 0.0, 0.0}}, ORDER_INPUT, NamedElements(m));
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  ASSERT_EQ(0, d.Prefr());
  EXPECT_EQ((std::vector<int>{0, 6, 3, 1, -5, 4, 2, -6}), d.Prefront(1));
  EXPECT_EQ((std::vector<int>{2, 6, -3, 5, -7, -4, 6, -8}), d.Prefront(2));
  EXPECT_EQ((std::vector<int>{6, 6, -10001, -5, -3, -10002, -6, -4}), d.Prefront(3));
  EXPECT_EQ(8, fr.run->frontal.maxpa);
}

TEST(FrontalPrefront, CodesDecideWhatTakesPart) {
  const FrontalMesh m = GridQuads(2, 1);  // nodes 2 and 5 shared
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {}, ORDER_INPUT, NamedElements(m));
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  d.w.ncode(1, 1) = 0;   // node 1 takes no part
  d.w.ncode(2, 4) = 12;  // node 5: 11 in element 1, 12 in element 2
  ASSERT_EQ(0, d.Prefr());
  std::vector<int> r1 = d.Prefront(1);
  EXPECT_EQ(0, r1[2]);
  EXPECT_EQ(0, r1[6]);
  EXPECT_NE(std::string::npos,
            fr.Summary().find(" INCONSISTENT RESTRAINT CODE (   12 ) @ ELEM.    2 NODE    4"))
      << fr.Summary();
}

TEST(FrontalPrefront, FrontAndListLimits) {
  const FrontalMesh m = GridQuads(3, 3);
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {}, ORDER_INPUT, NamedElements(m));
  {
    DirectPasses d(fr);
    ASSERT_EQ(0, d.Transf());
    EXPECT_EQ(FRONTAL_PREFRONT_WIDTH, d.Prefr(9));
    EXPECT_NE(std::string::npos, fr.Summary().find("  FRONT WIDTH   10 >    9")) << fr.Summary();
  }
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  EXPECT_EQ(FRONTAL_LIST_FULL, d.Prefr(0, 12));
  EXPECT_NE(std::string::npos, fr.Summary().find(" BUFFER SPACE (   12 ) EXHAUSTED @ ELEM.    3")) << fr.Summary();
}

TEST(FrontalLinearTables, RecordsEqualThoseOfTheLiteralLoops) {
  const FrontalMesh m = Join(GridQuads(5, 3), GridTriangles(2, 2));
  const std::vector<FrontalFix> fixes = {{1, 1, 1, 0.5, 0.5}, {8, 1, 0, 0.25, 0.0}, {9, 0, 1, 0.0, -1.0},
                                         {26, 1, 1, 2.0, 3.0}, {30, 1, 0, 1.5, 0.0}};
  FrontalRun fr;
  BuildFrontalRun(&fr, m, fixes, ORDER_RANDOM, NamedElements(m), 5);
  solver_run *run = fr.run;
  solver_geometry_data &g = run->geometry_data;
  // Two sliding equations of nodes without restraint flags stay active.
  g.number_of_mpc_points = 2;
  solver_create(run, 0, g.constrained_equation, {2, 8});
  const double rows[2][8] = {{10, 2, 1, 11, 1, 0.5, 0, 0.0}, {15, 1, 1, 3, 2, 2.0, 0, 1.0}};
  for (int j = 1; j <= 2; ++j)
    for (int col = 1; col <= 8; ++col) g.constrained_equation(j, col) = rows[j - 1][col - 1];
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  ASSERT_EQ(2, d.w.nmpc);
  ASSERT_EQ(0, d.Prefr());
  const int nelem = run->commons.nelem, nvfix = run->commons.nvfix;
  auto fixcode = [&](int i) { return (10 * g.iffix(2 * g.nofix(i) - 1) + g.iffix(2 * g.nofix(i))) * 10000; };
  // Carriers: for each entry the whole walk in frontal order.
  std::vector<int> carrier_e(nvfix + 1, 0), carrier_p(nvfix + 1, 0);
  for (int i = 1; i <= nvfix; ++i)
    for (int k = 1; k <= nelem; ++k) {
      int e = g.ipoint(k);
      for (int p = 1; p <= 9; ++p)
        if (g.lnods2(e, p) == g.nofix(i)) {
          carrier_e[i] = e;
          carrier_p[i] = p;
          break;
        }
    }
  std::vector<int> fixflag(nelem + 1, 0);
  for (int i = 1; i <= nvfix; ++i) fixflag[carrier_e[i]] = -1;
  for (int e = 1; e <= nelem; ++e) EXPECT_EQ(fixflag[e], d.w.fixflag(e)) << e;
  // Codes: every entry and every equation scanned for every element node.
  for (int e = 1; e <= nelem; ++e) {
    const int n = g.number_of_nodes(e);
    std::vector<double> load = d.Load(e);
    for (int p = 1; p <= n; ++p) {
      const int v = g.lnods2(e, p);
      int code = 11;
      for (int i = 1; i <= nvfix; ++i)
        if (g.nofix(i) == v) {
          int digits[6], c = fixcode(i);
          dcoden(digits, &c);
          code = 10 * (digits[0] + 1) + digits[1] + 1;
        }
      for (int j = 1; j <= 2; ++j)
        if (static_cast<int>(rows[j - 1][0]) == v) {
          int digits[2], c = code, q = static_cast<int>(rows[j - 1][1]);
          dcode(2, digits, &c);
          code -= digits[q - 1] * (q == 1 ? 10 : 1);
        }
      EXPECT_EQ(code, d.w.ncode(e, p)) << e << " " << p;
      for (int dof = 1; dof <= 2; ++dof) {
        double expected = fr.elements.f[e - 1][2 * (p - 1) + dof - 1];
        for (int i = 1; i <= nvfix; ++i)
          if (carrier_e[i] == e && carrier_p[i] == p && g.iffix(2 * (v - 1) + dof) != 0)
            expected = g.pres_disp(dof, i);
        EXPECT_EQ(expected, load[p - 1 + n * (dof - 1)]) << e << " " << p;
      }
    }
  }
  // Prefront: the last appearance of each entry by a scan of the whole list.
  std::vector<int> nodes, codes, elem, local;
  for (int k = 1; k <= nelem; ++k) {
    int e = g.ipoint(k);
    for (int p = 1; p <= g.number_of_nodes(e); ++p) {
      codes.push_back(d.w.ncode(e, p));
      nodes.push_back(d.w.ncode(e, p) == 0 ? 0 : g.lnods2(e, p));
      elem.push_back(e);
      local.push_back(p);
    }
  }
  const size_t count = nodes.size();
  std::vector<char> last(count, 0);
  for (size_t q = 0; q < count; ++q) {
    if (nodes[q] == 0) continue;
    size_t at = q;
    for (size_t r = q + 1; r < count; ++r)
      if (nodes[r] == nodes[q]) at = r;
    last[at] = 1;
  }
  for (size_t q = 0; q < count; ++q) {
    const int e = elem[q], p = local[q], n = g.number_of_nodes(e);
    std::vector<int> rec = d.Prefront(e);
    int digits[2], c = codes[q];
    dcode(2, digits, &c);
    for (int dof = 1; dof <= 2; ++dof) {
      const int dest = rec[2 + (dof - 1) * n + p - 1];
      if (digits[dof - 1] == 0) {
        EXPECT_EQ(0, dest);
      } else {
        EXPECT_EQ(last[q] != 0, dest < 0) << e << " " << p;
        EXPECT_EQ(last[q] != 0 && digits[dof - 1] == 2, dest < -FRONTAL_PRESCRIBED) << e << " " << p;
      }
    }
  }
}

TEST(FrontalResol, PrescribedValuesMissingGive837) {
  const FrontalMesh m = GridQuads(2, 1);
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {{2, 1, 1, 0.5, 0.5}}, ORDER_INPUT, SyntheticElements(m, 4));
  DirectPasses d(fr);
  ASSERT_EQ(0, d.UpToResol(300000));
  // The carrier of node 2 is element 2 (order position 2): drop its flag.
  ASSERT_EQ(-1, d.w.fixflag(2));
  d.w.fixflag(2) = 0;
  EXPECT_EQ(FRONTAL_PRESCRIBED_MISSING, d.Resol(300000));
  EXPECT_NE(std::string::npos, fr.Summary().find(" ERROR IN RESOL: PRESCRIBED DISPLACEMENTINCONSISTENT,STOP!"));
}

TEST(FrontalTransf, TapSeesWhatTheProviderGave) {
  const FrontalMesh m = GridTriangles(1, 1);
  FrontalRun fr;
  BuildFrontalRun(&fr, m, {}, ORDER_INPUT, SyntheticElements(m, 9));
  struct Seen {
    ElementData *data;
    int elements = 0;
    bool equal = true;
  } seen{&fr.elements};
  fr.run->provider.tap_user = &seen;
  fr.run->provider.tap = [](solver_run *run, int e, void *user) {
    Seen *s = static_cast<Seen *>(user);
    ++s->elements;
    for (int i = 1; i <= 6; ++i) {
      s->equal = s->equal && run->boundary_conditions.rload(i, e) == s->data->f[e - 1][i - 1];
      for (int j = 1; j <= 6; ++j)
        s->equal = s->equal && run->geometry_data.estif(i, j) == s->data->k[e - 1][(i - 1) * 6 + j - 1];
    }
  };
  DirectPasses d(fr);
  ASSERT_EQ(0, d.Transf());
  EXPECT_EQ(2, seen.elements);
  EXPECT_TRUE(seen.equal);
}

TEST(FrontalResol, CorruptEquationRecordGives839) {
  // An equation is its coefficients, its pivot position and its width. A
  // zeroed block has neither; a moved pivot position is still in range but
  // is not the position the schedule eliminates there.
  for (bool zeroed : {true, false}) {
    SCOPED_TRACE(zeroed);
    const FrontalMesh m = GridQuads(2, 2);
    FrontalRun fr;
    BuildFrontalRun(&fr, m, {{1, 1, 1, 0.0, 0.0}}, ORDER_INPUT, SyntheticElements(m, 6));
    DirectPasses d(fr);
    ASSERT_EQ(0, d.UpToResol(300000));
    std::vector<double> block(FRONTAL_BLOCK, 0.0);
    if (!zeroed) {
      ASSERT_EQ(0, chan_read_direct(fr.run, CH_EQUATIONS, 1, block.data(), 8LL * FRONTAL_BLOCK));
      int w = 1;  // the first equation's width: entry w + 2 holds it
      while (w < 100 && static_cast<int>(block[w + 1]) != w) ++w;
      ASSERT_LT(w, 100);
      const int p = static_cast<int>(block[w]);
      ASSERT_TRUE(p >= 1 && p <= w && w >= 2) << p << " " << w;
      block[w] = p == 1 ? 2 : p - 1;
    }
    ASSERT_EQ(0, chan_write_direct(fr.run, CH_EQUATIONS, 1, block.data(), 8LL * FRONTAL_BLOCK));
    EXPECT_EQ(FRONTAL_TRANSFER, d.Resol(300000));
    EXPECT_NE(std::string::npos, fr.Summary().find(" SCRATCH RECORD INCONSISTENT IN RESOL RECORD")) << fr.Summary();
  }
}
