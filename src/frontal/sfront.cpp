// Frontal assembly and elimination: elements assembled in elimination order,
// every variable eliminated after its last element, the eliminated equations
// streamed to file 10 and front partitions moved to file 11.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fortfmt.h"
#include "frontal.h"
#include "solver_ops.h"

int pali(int maxpa, int lrsbuf, int *bounds, int *count) {
  bounds[0] = 0;
  for (int i = 1; i <= FRONTAL_PARTITIONS; ++i) {
    const float x = static_cast<float>(2 * bounds[i - 1] + 1);
    long long c = static_cast<long long>(std::sqrt(0.25f * x * x + 2.0f * static_cast<float>(lrsbuf)) - 0.5f * x);
    // The float formula can overshoot by a column.
    while (c > 0 && c * bounds[i - 1] + c * (c + 1) / 2 > lrsbuf) --c;
    if (c < 0) c = 0;
    long long b = bounds[i - 1] + c;
    if (b >= maxpa) {
      bounds[i] = maxpa;
      *count = i;
      return 0;
    }
    bounds[i] = static_cast<int>(b);
  }
  *count = FRONTAL_PARTITIONS;
  return 1;
}

namespace {

const double kZeroPivot = static_cast<double>(1.0E-20f);

struct Elimination {
  int pos, width, code;
  long long ptr;
};

// Pivots of the resident partition whose update of the front waits. The
// panel holds their equations (1-based, columns up to `last`); an entry of a
// later pivot of the group is cleared once that pivot has left the front,
// so the flush does not update it twice.
struct Group {
  int size = 0, last = 0;
  long long ld = 0;
  // by pivot: the equation and its factors (equation / pivot), columns 0..last
  std::vector<double> panel, factor_panel;
  std::vector<double> factors, row;        // work of a column and of a row
  std::vector<const double *> rows;
  FrontUpdateWork work;
  double *Row(int m) { return panel.data() + m * ld; }
  double *Factors(int m) { return factor_panel.data() + m * ld; }
};

// Thread CPU seconds for the update accounting; the clock is read only when
// the solve is timed (a call per group costs a few per cent of a solve).
double CpuSeconds(const FrontalState &fs) {
  if (!fs.time_updates) return 0.0;
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Front {
  solver_run *run;
  FrontalState &fs;
  double *a;        // work buffer, 1-based
  int *code;        // front code table, 1-based (kfron + 1 entries)
  int b[FRONTAL_PARTITIONS + 1];
  int state[FRONTAL_PARTITIONS + 1];
  int np = 0, resident = 0;
  long long P = 0;  // equation pointer: last used position
  long long records = 0;
  bool failed = false;
  Group g;

  double &At(int r, int j) { return a[laddr(fs, j) - j + r]; }
};

void Clear(double *a, long long i1, long long i2) {
  for (long long i = i1; i <= i2; ++i) a[i] = 0.0;
}

bool Swapf(Front &f, int wanted) {
  FrontalState &fs = f.fs;
  if (wanted == f.resident) return true;
  if (f.resident != 0 && f.state[f.resident] != -1) {
    if (!blkio(f.run, 2, CH_PARTITIONS, static_cast<long long>(f.resident - 1) * fs.lrsbbl + 1, fs.lrsbbl,
               f.a + fs.frontbase + 1))
      return false;
    f.state[f.resident] = 1;
  }
  if (wanted != 0) {
    if (f.state[wanted] == 0) {
      Clear(f.a, fs.frontbase + 1, fs.eqbase);
    } else if (!blkio(f.run, 1, CH_PARTITIONS, static_cast<long long>(wanted - 1) * fs.lrsbbl + 1, fs.lrsbbl,
                      f.a + fs.frontbase + 1)) {
      return false;
    }
  }
  f.resident = wanted;
  return true;
}

void Assemb(Front &f, int c, const int *pos, int j) {
  for (int i = 1; i <= f.fs.kurel; ++i) {
    int r = pos[i];
    if (r != 0 && r <= c) f.At(r, c) += f.a[ladst(i, j)];
  }
}

void MoveColumn(Front &f, int k, long long ptr) {
  FrontalState &fs = f.fs;
  double *eq = f.a + ptr;
  for (int r = 1; r <= k; ++r) {
    double &v = f.At(r, k);
    eq[r] = v;
    v = 0.0;
  }
  for (int j = k + 1; j <= fs.partlast; ++j) {
    double &v = f.At(k, j);
    eq[j] = v;
    v = 0.0;
  }
  for (int j = std::max(k, fs.partlast) + 1; j <= fs.eql; ++j) eq[j] = 0.0;
  eq[fs.eql + 1] = k;
  eq[fs.eql + 2] = fs.eql;
}

void MoveRow(Front &f, int k, long long ptr) {
  double *eq = f.a + ptr;
  for (int j = f.fs.partfirst; j <= f.fs.partlast; ++j) {
    double &v = f.At(k, j);
    eq[j] = v;
    v = 0.0;
  }
}

// Reduces the resident partition by the equation at ptr; in mode 1 tests
// the pivot first (flag 1 zero, 2 not positive).
int Gauss(Front &f, int mode, int k, long long ptr, double *pivot) {
  FrontalState &fs = f.fs;
  double *eq = f.a + ptr;
  const double p = eq[k];
  *pivot = p;
  int flag = 0;
  if (mode == 1) {
    if (std::fabs(p) < kZeroPivot) return 1;
    if (!(p > 0.0)) flag = 2;
  }
  const double t0 = CpuSeconds(fs);
  eq[k] = 0.0;
  for (int j = fs.partfirst; j <= fs.partlast; ++j) {
    const double cj = eq[j];
    if (cj == 0.0) continue;
    const double factor = cj / p;
    double *col = f.a + (laddr(fs, j) - j);
    for (int r = 1; r <= j; ++r) col[r] -= factor * eq[r];
    fs.update_flops += 2.0 * j;
  }
  eq[k] = p;
  fs.update_seconds += CpuSeconds(fs) - t0;
  return flag;
}

// The pivot tests of Gauss without its update (flag 1 zero, 2 not positive).
int PivotTest(const double *eq, int k, double *pivot) {
  const double p = eq[k];
  *pivot = p;
  if (std::fabs(p) < kZeroPivot) return 1;
  return p > 0.0 ? 0 : 2;
}

void GroupStart(Front &f) {
  Group &g = f.g;
  g.size = 0;
  // One partition: the panel spans the whole front, so that a front growing
  // under a waiting group does not end it.
  g.last = f.np == 1 ? f.b[1] : f.fs.partlast;
  g.ld = g.last + 1;
  const size_t n = static_cast<size_t>(f.fs.group) * static_cast<size_t>(g.ld);
  if (g.panel.size() < n) {
    g.panel.resize(n);
    g.factor_panel.resize(n);
  }
  g.factors.resize(static_cast<size_t>(f.fs.group));
  g.rows.resize(static_cast<size_t>(f.fs.group));
  g.row.resize(static_cast<size_t>(g.ld));
}

// Brings column i up to date with the waiting pivots that have not reached
// it; the flush then passes it by.
void CatchUpColumn(Front &f, int i) {
  FrontalState &fs = f.fs;
  Group &g = f.g;
  int n = 0;
  for (int m = 0; m < g.size; ++m) {
    double &factor = g.Factors(m)[i];
    if (factor == 0.0) continue;
    g.rows[n] = g.Row(m);
    g.factors[n++] = factor;
    factor = 0.0;
  }
  front_update_rows(f.a + (laddr(fs, i) - i), 1, i, n, g.rows.data(), g.factors.data());
  fs.update_flops += 2.0 * n * i;
}

// Brings column i and row i (to column last) of the partition up to date
// with the waiting pivots, before the equation of i leaves the front or an
// element adds to it.
void CatchUp(Front &f, int i, int last) {
  FrontalState &fs = f.fs;
  Group &g = f.g;
  if (g.size == 0) return;
  const double t0 = CpuSeconds(fs);
  CatchUpColumn(f, i);
  const int pl = last;
  if (pl > i) {
    double *r = g.row.data();
    for (int j = i + 1; j <= pl; ++j) r[j] = f.At(i, j);
    // Row i as a column: the factors of each pivot times its entry in row i.
    int n = 0;
    for (int m = 0; m < g.size; ++m) {
      const double wi = g.Row(m)[i];
      if (wi == 0.0) continue;
      g.rows[n] = g.Factors(m);
      g.factors[n++] = wi;
    }
    front_update_rows(r, i + 1, pl, n, g.rows.data(), g.factors.data());
    fs.update_flops += 2.0 * n * (pl - i);
    for (int j = i + 1; j <= pl; ++j) f.At(i, j) = r[j];
  }
  fs.update_seconds += CpuSeconds(fs) - t0;
}

// The equation at eq of position i joins the group (with an update unless
// its variable is prescribed).
void GroupAdd(Front &f, int i, const double *eq, bool update) {
  Group &g = f.g;
  for (int m = 0; m < g.size; ++m) g.Row(m)[i] = g.Factors(m)[i] = 0.0;
  if (!update) return;
  double *w = g.Row(g.size), *fw = g.Factors(g.size);
  const int n = std::min(f.fs.eql, g.last);
  const double p = eq[i];
  for (int j = 1; j <= n; ++j) {
    w[j] = eq[j];
    fw[j] = eq[j] == 0.0 ? 0.0 : eq[j] / p;
  }
  std::fill(w + n + 1, w + g.last + 1, 0.0);
  std::fill(fw + n + 1, fw + g.last + 1, 0.0);
  w[i] = fw[i] = 0.0;
  ++g.size;
}

// The waiting pivots update the rest of the partition. A column takes every
// waiting pivot (a zero factor leaves its values as they are) unless all its
// factors are zero.
void GroupFlush(Front &f) {
  FrontalState &fs = f.fs;
  Group &g = f.g;
  if (g.size == 0) return;
  const double t0 = CpuSeconds(fs);
  const int pf = fs.partfirst;
  const FrontGroupUpdate u{f.a + (laddr(fs, pf) - pf), pf, g.last, g.size, g.Row(0), g.Factors(0), g.ld};
  front_update_group(u, FRONT_PATH_AUTO, &g.work);
  fs.update_flops += g.work.flops;
  g.size = 0;
  fs.update_seconds += CpuSeconds(fs) - t0;
}

// Before a pivot joins: a group that does not reach the partition's last
// column is flushed and started again.
void GroupReady(Front &f) {
  if (f.g.size == 0 || f.fs.partlast > f.g.last) {
    GroupFlush(f);
    GroupStart(f);
  }
}

// Before an element adds to the front: the columns of its variables take the
// waiting updates now, so that each of their entries sees the updates and
// the element in the order of one pivot at a time. Entries of its rows in
// other columns take no addition and wait for the flush.
void CatchUpElement(Front &f, const int *pos, int kurel) {
  const double t0 = CpuSeconds(f.fs);
  for (int j = 1; j <= kurel; ++j)
    if (pos[j] != 0 && pos[j] <= f.g.last) CatchUpColumn(f, pos[j]);
  f.fs.update_seconds += CpuSeconds(f.fs) - t0;
}

bool WriteFullBlocks(Front &f) {
  FrontalState &fs = f.fs;
  long long m = (f.P - fs.eqbase) / fs.blokl;
  if (m <= 0) return true;
  if (!blkio(f.run, 2, CH_EQUATIONS, f.records + 1, static_cast<int>(m), f.a + fs.eqbase + 1)) return false;
  const long long moved = m * fs.blokl;
  for (long long i = fs.eqbase + moved + 1; i <= f.P; ++i) f.a[i - moved] = f.a[i];
  f.P -= moved;
  f.records += m;
  return true;
}

// Mode 1: room for the next equation; mode 2: after an element pass.
bool Empdi(Front &f, int mode, bool *room) {
  FrontalState &fs = f.fs;
  if (mode == 1) {
    *room = (f.P - fs.eqbase) + fs.eql + 2 < fs.lhsbuf;
    if (*room || f.np > 1) return true;
    return WriteFullBlocks(f);
  }
  if (f.np == 1) return true;
  return WriteFullBlocks(f);
}

bool EmpdiLast(Front &f) {
  FrontalState &fs = f.fs;
  long long used = f.P - fs.eqbase, m = used / fs.blokl;
  Clear(f.a, f.P + 1, fs.eqbase + (m + 1) * fs.blokl);
  fs.equation_reals = f.records * fs.blokl + used;
  if (!blkio(f.run, 2, CH_EQUATIONS, f.records + 1, static_cast<int>(m + 1), f.a + fs.eqbase + 1)) return false;
  f.records += m + 1;
  return true;
}

void PivotMessage(solver_run *run, bool zero, double pivot, int element, int variable) {
  frontal_block(run, "ERROR IN SUB SFRONT - 4 - check ", 0, false);
  frontal_free(run, {"*** ERROR IN FRONT:"});
  if (zero) {
    frontal_free(run, {});
    frontal_line(run, "SINGULARITY: THE SOLUTION IS STOPPED IN SFRONT -");
    frontal_line(run, " ZERO PIVOT AT ELEMENT" + FortI(5, element) + "  VARIABLE = " + FortI(5, variable));
  } else {
    frontal_line(run, " NEGATIVE PIVOT (" + FortE(15, 3, pivot) + ") AT ELEMENT" + FortI(5, element) +
                          std::string(17, ' ') + "VARIABLE =" + FortI(5, variable));
  }
}

int BufferLayout(solver_run *run, FrontalState &fs, int lbuf) {
  const int ne = fs.nnode * fs.ndof, blokl = fs.blokl;
  fs.nelzl = ne * (ne + 1) / 2;
  const long long maxpa = fs.maxpa;
  long long lhsbuf = std::max<long long>(2LL * blokl, maxpa + 2);
  long long F = maxpa * (maxpa + 1) / 2;
  long long lrsbbl = F / blokl + 1, lrsbuf = lrsbbl * blokl, lhsbbl = 2;
  if (lbuf >= fs.nelzl + lrsbuf + lhsbuf) {
    lhsbbl = (lbuf - fs.nelzl - lrsbuf) / blokl;
    lhsbuf = lhsbbl * blokl;
  } else {
    long long x = ((lbuf - fs.nelzl) / 2) / blokl;
    lrsbbl = x;
    lhsbbl = std::max(x, 2LL);
    lrsbuf = lrsbbl * blokl;
    lhsbuf = lhsbbl * blokl;
  }
  // An equation area that cannot take one more equation after its full
  // blocks are written would repeat an element forever.
  const long long needed = fs.nelzl + lrsbuf + std::max(lhsbuf, maxpa + 2 + blokl);
  if (lbuf < fs.nelzl + lrsbuf + lhsbuf || lhsbuf < maxpa + 2 + blokl || lrsbuf <= 0) {
    frontal_block(run, "ERROR IN SUB SFRONT - 1 - check front or ifw", 0, false);
    frontal_free(run, {"*** ERROR IN FRONT:"});
    frontal_line(run, " NOT ENOUGH BUFFER SPACE ;NEEDED:" + FortI(5, static_cast<long>(needed)) + " AVAIL.:" +
                          FortI(5, lbuf));
    return FRONTAL_BUFFER;
  }
  fs.lrsbbl = static_cast<int>(lrsbbl);
  fs.lrsbuf = static_cast<int>(lrsbuf);
  fs.lhsbbl = static_cast<int>(lhsbbl);
  fs.lhsbuf = static_cast<int>(lhsbuf);
  fs.frontbase = fs.nelzl;
  fs.eqbase = fs.nelzl + fs.lrsbuf;
  return 0;
}

// One pass over the partitions of element e.
int ElementPass(Front &f, int e, const int *pos, int top, bool first_pass, int *pending,
                bool *no_room, int *count, int *negative) {
  FrontalState &fs = f.fs;
  std::vector<Elimination> pass;
  *no_room = false;
  for (int p = top; p >= 1; --p) {
    const int pf = f.b[p - 1] + 1;
    int pl = std::min(f.b[p], fs.eql);
    fs.partfirst = pf;
    fs.partlast = pl;
    if (first_pass)
      for (int j = 1; j <= fs.kurel; ++j) {
        if (pos[j] < pf || pos[j] > pl) continue;
        if (!Swapf(f, p)) return FRONTAL_TRANSFER;
        Assemb(f, pos[j], pos, j);
      }
    if (*pending == 0 && pass.empty()) continue;
    if (p < top && !pass.empty()) {
      const int saved = fs.eql;
      for (const Elimination &q : pass) {
        fs.eql = q.width;
        fs.partlast = std::min(pl, q.width);
        if (q.code < -FRONTAL_PRESCRIBED || fs.partlast < pf) continue;
        if (!Swapf(f, p)) return FRONTAL_TRANSFER;
        double pivot = 0.0;
        Gauss(f, 0, q.pos, q.ptr, &pivot);
      }
      fs.eql = saved;
      fs.partlast = pl = std::min(f.b[p], fs.eql);
    }
    if (*no_room) continue;
    int eliminated_here = 0;
    int i = pl;
    // With one partition a group waits across elements; with several, the
    // partition's pivots are flushed before the next partition comes in.
    const bool grouped = fs.group > 1, carried = grouped && f.np == 1;
    while (i >= pf && *pending > 0) {
      if (f.code[i] >= 0) {
        --i;
        continue;
      }
      bool room = true;
      if (!Empdi(f, 1, &room)) return FRONTAL_TRANSFER;
      if (!room) {
        *no_room = true;
        break;
      }
      const int code = f.code[i];
      pass.push_back({i, fs.eql, code, f.P});
      fs.eql_squares += static_cast<double>(fs.eql) * fs.eql;
      if (!Swapf(f, p)) return FRONTAL_TRANSFER;
      if (grouped) {
        GroupReady(f);
        CatchUp(f, i, fs.partlast);
      }
      MoveColumn(f, i, f.P);
      ++*count;
      if (code >= -FRONTAL_PRESCRIBED) {
        double pivot = 0.0;
        int flag = grouped ? PivotTest(f.a + f.P, i, &pivot) : Gauss(f, 1, i, f.P, &pivot);
        if (flag == 1) {
          PivotMessage(f.run, true, pivot, e, *count);
          return 829;
        }
        if (flag == 2) {
          PivotMessage(f.run, false, pivot, e, *count);
          *negative = 1;
        }
        if (fs.pivot_tap)
          for (int j = 1; j <= fs.kurel; ++j)
            if (pos[j] == i) fs.pivot_tap(fs.pivot_user, e, j, pivot);
      }
      if (grouped) {
        GroupAdd(f, i, f.a + f.P, code >= -FRONTAL_PRESCRIBED);
        if (f.g.size == fs.group) GroupFlush(f);
      }
      f.P += fs.eql + 2;
      f.code[i] = 0;
      --*pending;
      ++eliminated_here;
      if (i == fs.eql) {
        while (fs.eql >= 1 && f.code[fs.eql] == 0) --fs.eql;
        fs.partlast = pl = std::min(pl, fs.eql);
        i = fs.eql;
      } else {
        --i;
      }
    }
    if (grouped && !carried) GroupFlush(f);
    if (eliminated_here > 0) {
      bool empty = true;
      for (int c = pf; c <= f.b[p] && empty; ++c) empty = f.code[c] == 0;
      if (empty) f.state[p] = -1;
    }
  }
  if (!pass.empty() && f.np > 1) {
    const int saved = fs.eql;
    for (int q = 2; q <= top; ++q) {
      if (f.state[q] == -1) continue;
      fs.partfirst = f.b[q - 1] + 1;
      for (const Elimination &x : pass) {
        fs.partlast = std::min(f.b[q], x.width);
        if (x.pos >= fs.partfirst || fs.partlast < fs.partfirst) continue;
        fs.eql = x.width;
        if (!Swapf(f, q)) return FRONTAL_TRANSFER;
        MoveRow(f, x.pos, x.ptr);
        double pivot = 0.0;
        if (x.code >= -FRONTAL_PRESCRIBED) Gauss(f, 0, x.pos, x.ptr, &pivot);
      }
    }
    fs.eql = saved;
  }
  for (int p = 1; p <= f.np; ++p)
    if (f.state[p] == -1) f.state[p] = 0;
  bool room = true;
  return Empdi(f, 2, &room) ? 0 : FRONTAL_TRANSFER;
}

int Eliminate(Front &f, FrontalWork *w, int kfron) {
  FrontalState &fs = f.fs;
  solver_geometry_data &g = f.run->geometry_data;
  std::vector<int> rec(FRONTAL_MAX_DEST + 2), pos(FRONTAL_MAX_DEST + 1);
  int negative = 0;
  for (int k = 1; k <= fs.nelem; ++k) {
    if (f.run->thickmod_build) dscrn(f.run, k);
    const int e = g.ipoint(k);
    if (!lsda(f.run, CH_PREFRONT, e, rec.data(), fs.lrecpre)) return FRONTAL_TRANSFER;
    fs.lpreq = rec[0];
    fs.kurel = rec[1];
    if (fs.kurel < 0 || fs.kurel > fs.lrecpre - 2 || fs.kurel > FRONTAL_MAX_DEST)
      return frontal_bad_record(f.run, "SFRONT", e);
    std::copy(rec.begin() + 2, rec.begin() + 2 + fs.kurel, fs.ldest);
    const int nk = fs.kurel * (fs.kurel + 1) / 2 * fs.int_words * fs.idp;
    if (!xlsda(f.run, w->mpcflag(k) != 0 ? CH_MPC2 : CH_STIFFNESS, e, f.a + 1, nk)) return FRONTAL_TRANSFER;
    int pending = 0;
    for (int j = 1; j <= fs.kurel; ++j) {
      const int dest = fs.ldest[j - 1];
      if (dest == 0) {
        pos[j] = 0;
        continue;
      }
      int p = std::abs(dest);
      if (dest < -FRONTAL_PRESCRIBED) p -= FRONTAL_PRESCRIBED;
      if (dest < 0) ++pending;
      if (p > kfron || p > fs.maxpa) {
        frontal_block(f.run, "ERROR IN SUB SFRONT - 3 - check ", 0, false);
        frontal_free(f.run, {"*** ERROR IN FRONT:"});
        frontal_line(f.run, " FRONT WIDTH (" + FortI(5, p) + ") EXCEEDS ALLOWABLE (" + FortI(5, kfron) + ")");
        return FRONTAL_WIDTH;
      }
      pos[j] = p;
      fs.eql = std::max(fs.eql, p);
      f.code[p] = dest;
    }
    if (f.g.size > 0) CatchUpElement(f, pos.data(), fs.kurel);
    int top = 1;
    for (int p = 1; p <= f.np; ++p)
      if (f.b[p - 1] + 1 <= fs.eql) top = p;
    bool first_pass = true, no_room = false;
    int count = 0;
    for (;;) {
      int rc = ElementPass(f, e, pos.data(), top, first_pass, &pending, &no_room, &count, &negative);
      if (rc) return rc;
      first_pass = false;
      if (pending == 0 || !no_room) break;
    }
  }
  GroupFlush(f);
  if (!EmpdiLast(f)) return FRONTAL_TRANSFER;
  fs.neqrec = static_cast<int>(f.records);
  return negative ? 830 : 0;
}

}  // namespace

int sfront(solver_run *run, FrontalWork *w, int kfron, int lbuf) {
  FrontalState &fs = run->frontal;
  fs.blokl = fs.lblk;
  fs.lbuf = lbuf;
  SolverArray<int> codes{};
  SolverArray<double> buffer{};
  const auto release = frontal_on_exit([&] {
    frontal_release(run, codes);
    frontal_release(run, buffer);
  });
  int rc = frontal_create(run, 827, codes, {kfron + 1});
  if (!rc) rc = frontal_create(run, 828, buffer, {lbuf + 1});
  if (rc) {
    frontal_block(run, "ERROR IN DATA ALLOCATION IN SFRONT - 0 -", rc, true);
    return rc;
  }
  rc = BufferLayout(run, fs, lbuf);
  Front f{run, fs, buffer.data, codes.data, {}, {}, 0, 0, 0, 0, false, {}};
  if (rc == 0 && pali(fs.maxpa, fs.lrsbuf, f.b, &f.np)) {
    frontal_block(run, "ERROR IN SUB SFRONT - 2 - check ", 0, false);
    frontal_free(run, {"*** ERROR IN FRONT:"});
    frontal_line(run, " MAX NUMBER OF PARTITIONS" + FortI(5, FRONTAL_PARTITIONS) + " EXCEEDED");
    rc = FRONTAL_PARTITIONS_EXCEEDED;
  }
  if (rc == 0) {
    for (int p = 0; p <= FRONTAL_PARTITIONS; ++p) f.state[p] = 0;
    f.resident = 1;
    fs.eql = 0;
    f.P = fs.eqbase;
    f.records = 0;
    rc = Eliminate(f, w, kfron);
  }
  return rc;
}
