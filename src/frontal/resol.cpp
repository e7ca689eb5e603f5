// Right-hand side and back-substitution: the element loads reduced with the
// stored equations in elimination order, then the equations solved in
// reverse order and every element's values written to file 12.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fortfmt.h"
#include "frontal.h"

// Splits the work buffer into element values, front, reduced values and equation area, in that
// order. The end of one area serves as the base of the next, as the buffer is 1-based. It needs
// maxpa and nvabz from prefr, and lbuf and blokl set by resol.
int optbuf(solver_run *run, int nrhs) {
  FrontalState *fs = &run->frontal;
  const long long blokl = fs->blokl;
  const long long ne = static_cast<long long>(fs->nnode) * fs->ndof;
  const long long lelem = ne * nrhs;
  const long long s = lelem + static_cast<long long>(fs->maxpa) * nrhs;
  const long long m = fs->lbuf > s ? (fs->lbuf - s) / blokl : 0;
  // The equation area must hold the longest equation wherever it starts in
  // a block; the reduced values take the rest and spill to file 10.
  const long long emin = (fs->maxpa + 2) / blokl + 2;
  const long long x = static_cast<long long>(fs->nvabz) * nrhs;
  long long lrsbbl = 0, lhsbbl = 0;
  // If the reduced values cannot all stay in memory, the blocks are halved: 11 give 5 for reduced
  // values and 6 for equations. Otherwise they get just the blocks they fill, 101 values in blocks
  // of 50 taking 3, and the equations take the rest.
  if (x > blokl * m) {
    lrsbbl = (m - 1) / 2;
    lhsbbl = lrsbbl + 1;
  } else {
    lrsbbl = x > 0 ? (x - 1) / blokl + 1 : 1;
    lhsbbl = m - lrsbbl;
  }
  // With blokl = 50 and maxpa = 100, emin is 4: an equation of 102 reals that starts at the last
  // real of a block touches four blocks.
  if (lhsbbl < emin) {
    lhsbbl = emin;
    lrsbbl = m - emin;
  }
  if (lrsbbl < 1 || blokl * lrsbbl < nrhs) {
    frontal_line(run, " *** ERROR IN RESOL:");
    frontal_line(run, " BUFFER SPACE ECCEEDED ; NEED" + FortI(5, static_cast<long>(s + blokl * (emin + 1))) +
                          " AVAIL." + FortI(5, fs->lbuf));
    return FRONTAL_OPTBUF;
  }
  fs->lrsbbl = static_cast<int>(lrsbbl);
  fs->lhsbbl = static_cast<int>(lhsbbl);
  fs->lrsbuf = static_cast<int>(blokl * lrsbbl);
  fs->lhsbuf = static_cast<int>(blokl * lhsbbl);
  fs->lelem = static_cast<int>(lelem);
  fs->lfront = static_cast<int>(s);
  fs->lredend = fs->lfront + fs->lrsbuf;
  fs->leqend = fs->lredend + fs->lhsbuf;
  // Rounded down to whole groups of nrhs so that no group straddles two chunks: 100 reals with
  // nrhs = 3 are filled up to 99.
  fs->lredlast = fs->lfront + (fs->lrsbuf / nrhs) * nrhs;
  return 0;
}

namespace {

struct Substitution {
  solver_run *run;
  FrontalState &fs;
  FrontalWork *w;
  double *a;   // work buffer, 1-based
  int *code;   // front code table, 1-based
  // equation stream window: blocks first_block .. first_block + blocks - 1
  long long first_block = 0, blocks = 0;
  // reduced values: pointer, chunks written to file 10
  long long R = 0, chunks = 0;
  std::vector<double> presc;  // prescribed values of a constraint element

  double *Front() { return a + fs.lelem; }
  double *Window() { return a + fs.lredend; }
  // Chunks lie behind the equation blocks in the same file: with neqrec = 40 and lrsbbl = 5, chunk
  // 2 starts at record 51.
  long long ReducedRecord(long long chunk) const { return fs.neqrec + 1 + chunk * fs.lrsbbl; }
};

// Brings stream reals [from, to) into the equation area: forwards the window
// starts at the block of `from`, backwards it ends at the block of to - 1.
bool Ensure(Substitution &s, long long from, long long to, bool backwards) {
  const long long blokl = s.fs.blokl;
  if (from >= s.first_block * blokl && to <= (s.first_block + s.blocks) * blokl) return true;
  long long first = from / blokl, last = (to - 1) / blokl;
  // lhsbbl is at least emin, so a window ending at the last block still reaches back to the start
  // of the longest equation.
  if (backwards) first = std::max(0LL, last - s.fs.lhsbbl + 1);
  long long count = std::min<long long>(s.fs.lhsbbl, s.fs.neqrec - first);
  if (first < 0 || count <= 0 || last >= first + count) return false;
  if (!blkio(s.run, 1, CH_EQUATIONS, first + 1, static_cast<int>(count), s.Window() + 1)) return false;
  s.first_block = first;
  s.blocks = count;
  return true;
}

// start is a 0-based stream offset that the window must already cover, while the result is indexed
// from 1. The next Ensure call may replace what it points to.
double *EquationAt(Substitution &s, long long start) {
  return s.Window() + (start - s.first_block * s.fs.blokl);
}

bool ReadRecord(Substitution &s, int e) {
  int rec[FRONTAL_MAX_DEST + 2];
  if (!lsda(s.run, CH_PREFRONT, e, rec, s.fs.lrecpre)) return false;
  s.fs.lpreq = rec[0];
  s.fs.kurel = rec[1];
  if (s.fs.kurel < 0 || s.fs.kurel > FRONTAL_MAX_DEST || s.fs.kurel > s.fs.lrecpre - 2) return false;
  std::copy(rec + 2, rec + 2 + s.fs.kurel, s.fs.ldest);
  return true;
}

int Position(int dest) {
  int p = std::abs(dest);
  return dest < -FRONTAL_PRESCRIBED ? p - FRONTAL_PRESCRIBED : p;
}

// Reads element e's record and hands each live destination to on_dest;
// returns how many are negative (still on the file), -1 on a bad record.
template <class OnDest>
int ReadDestinations(Substitution &s, int e, OnDest on_dest) {
  if (!ReadRecord(s, e)) return -1;
  int pending = 0;
  for (int j = 1; j <= s.fs.kurel; ++j) {
    const int dest = s.fs.ldest[j - 1];
    if (dest == 0) continue;
    on_dest(j, dest);
    if (dest < 0) ++pending;
  }
  return pending;
}

bool ReadLoads(Substitution &s, int k, int e, int kurel) {
  const bool constraint = s.w->mpcflag(k) != 0;
  if (!xlsda(s.run, constraint ? CH_MPC3 : CH_LOAD, e, s.a + 1, kurel * FRONTAL_NRHS)) return false;
  s.presc.assign(static_cast<size_t>(kurel) + 1, 0.0);
  if (constraint && s.w->fixflag(k) == -1 && !xlsda(s.run, CH_MPC4, e, s.presc.data() + 1, kurel))
    return false;
  return true;
}

int Forward(Substitution &s, long long *stream_end) {
  FrontalState &fs = s.fs;
  solver_geometry_data &g = s.run->geometry_data;
  double *front = s.Front();
  long long E = 0;
  long long next_reduced = 0;
  int w = 0;
  s.R = fs.lfront;
  for (int k = 1; k <= fs.nelem; ++k) {
    const int e = g.ipoint(k);
    int pending = ReadDestinations(s, e, [&](int j, int dest) {
      const int p = Position(dest);
      // A prescribed variable trades its slot for its index in the element, which later finds its
      // value.
      s.code[p] = dest < -FRONTAL_PRESCRIBED ? -(FRONTAL_PRESCRIBED + j) : dest;
      w = std::max(w, p);
    });
    if (pending < 0) return frontal_bad_record(s.run, "RESOL", e);
    const int kurel = fs.kurel;
    const bool constraint = s.w->mpcflag(k) != 0;
    if (s.w->loadflag(k) < 1 || constraint) {
      if (!ReadLoads(s, k, e, kurel)) return FRONTAL_TRANSFER;
      for (int j = 1; j <= kurel; ++j) {
        const int dest = fs.ldest[j - 1];
        // For an ordinary element the entry of a prescribed variable is its prescribed value, not
        // a load, so it stays out of the front. Constraint elements keep the two in separate
        // records.
        if (dest == 0 || (dest < -FRONTAL_PRESCRIBED && !constraint)) continue;
        front[Position(dest)] += s.a[j];
      }
    }
    int p = w;
    // Positions are visited from the top down to follow the order of the stored equations; the two
    // trailing reals of each equation must agree with p and w.
    while (pending > 0 && p >= 1) {
      if (s.code[p] >= 0) {
        --p;
        continue;
      }
      if (!Ensure(s, E, E + w + 2, false)) return frontal_bad_record(s.run, "RESOL", E);
      double *eq = EquationAt(s, E);
      if (static_cast<int>(eq[w + 1]) != p || static_cast<int>(eq[w + 2]) != w)
        return frontal_bad_record(s.run, "RESOL", e);
      // A full chunk goes to file 10 and the area is refilled from its start. The last chunk stays
      // in memory, where Backward begins to take values from it.
      if (s.R + FRONTAL_NRHS > fs.lredlast) {
        if (!blkio(s.run, 2, CH_EQUATIONS, fs.neqrec + 1 + next_reduced, fs.lrsbbl, s.a + fs.lfront + 1))
          return FRONTAL_TRANSFER;
        next_reduced += fs.lrsbbl;
        ++s.chunks;
        s.R = fs.lfront;
      }
      const double d = eq[p];
      eq[p] = 0.0;
      double c = front[p];
      // Each equation pushes one value, prescribed or not, so that Backward can pop one for each.
      // It is stored undivided, as the pivot divides only after the back-substitution sum.
      s.a[++s.R] = c;
      const bool prescribed = s.code[p] < -FRONTAL_PRESCRIBED;
      if (prescribed) {
        const int j = -s.code[p] - FRONTAL_PRESCRIBED;
        c = constraint && s.w->fixflag(k) == -1 ? s.presc[j] : s.a[j];
      }
      if (c != 0.0) {
        // A free variable is turned into a factor, a prescribed one enters with its value. With
        // front[p] = 6, pivot 2 and eq[1] = 4, the factor is 3 and front[1] drops by 12.
        if (!prescribed) c /= d;
        for (int i = 1; i <= w; ++i) front[i] -= c * eq[i];
      }
      // Always cleared: a prescribed zero leaves its reaction here otherwise,
      // and the next variable at p would start from it.
      front[p] = 0.0;
      eq[p] = d;
      E += w + 2;
      s.code[p] = 0;
      --pending;
      // When the top position leaves, the width drops past the empty ones below it, as in sfront,
      // so that w matches the next stored equation. With 9, 8 and 7 empty, w goes from 9 to 6.
      if (p == w) {
        while (w >= 1 && s.code[w] == 0) --w;
        p = w;
      } else {
        --p;
      }
    }
  }
  *stream_end = E;
  return 0;
}

void MissingPrescribed(solver_run *run) {
  frontal_block(run, "ERROR IN RESOL - 2 -", 0, false);
  frontal_line(run, " ERROR IN RESOL: PRESCRIBED DISPLACEMENTINCONSISTENT,STOP!");
}

// The previous reduced value, reading earlier chunks back from file 10.
bool PreviousReduced(Substitution &s, double *value) {
  FrontalState &fs = s.fs;
  if (s.R <= fs.lfront) {
    if (s.chunks == 0) return false;
    --s.chunks;
    if (!blkio(s.run, 1, CH_EQUATIONS, s.ReducedRecord(s.chunks), fs.lrsbbl, s.a + fs.lfront + 1)) return false;
    // Written chunks were filled up to lredlast, so popping resumes there. The area can be
    // overwritten because its values are used up by now.
    s.R = fs.lredlast;
  }
  *value = s.a[s.R--];
  return true;
}

int Backward(Substitution &s, long long stream_end) {
  FrontalState &fs = s.fs;
  solver_geometry_data &g = s.run->geometry_data;
  double *x = s.Front();
  long long end = stream_end;
  // An empty window makes the first Ensure read the blocks at the end of the stream.
  s.first_block = 0;
  s.blocks = 0;
  for (int k = fs.nelem; k >= 1; --k) {
    const int e = g.ipoint(k);
    int pending = ReadDestinations(
        s, e, [&](int j, int dest) { s.code[Position(dest)] = dest < -FRONTAL_PRESCRIBED ? j : 0; });
    if (pending < 0) return frontal_bad_record(s.run, "RESOL", e);
    const int kurel = fs.kurel;
    const bool constraint = s.w->mpcflag(k) == -1;
    if (s.w->fixflag(k) != 0) {
      if (constraint) {
        s.presc.assign(static_cast<size_t>(kurel) + 1, 0.0);
        if (!xlsda(s.run, CH_MPC4, e, s.presc.data() + 1, kurel)) return FRONTAL_TRANSFER;
        std::copy(s.presc.begin() + 1, s.presc.end(), s.a + 1);
      } else if (!xlsda(s.run, CH_LOAD, e, s.a + 1, kurel * FRONTAL_NRHS)) {
        return FRONTAL_TRANSFER;
      }
    }
    for (; pending > 0; --pending) {
      if (end < 2 || !Ensure(s, end - 1, end, true)) return frontal_bad_record(s.run, "RESOL", end);
      // The last real of an equation is its width, which is what allows the stream to be walked
      // from its end: the equation starts w + 2 reals before end.
      const int w = static_cast<int>(EquationAt(s, end - 1)[1]);
      if (w < 1 || w > fs.maxpa || end < w + 2 || !Ensure(s, end - w - 2, end, true))
        return frontal_bad_record(s.run, "RESOL", end);
      double *eq = EquationAt(s, end - w - 2);
      const int p = static_cast<int>(eq[w + 1]);
      if (p < 1 || p > w) return frontal_bad_record(s.run, "RESOL", end);
      double reduced = 0.0;
      if (!PreviousReduced(s, &reduced)) return frontal_bad_record(s.run, "RESOL", s.chunks);
      if (s.code[p] == 0) {
        const double d = eq[p];
        // x[p] may still hold the value of another variable that used this slot, so a zero in
        // place of the pivot keeps it out of the sum.
        eq[p] = 0.0;
        double v = reduced;
        for (int i = 1; i <= w; ++i) v -= eq[i] * x[i];
        x[p] = v / d;
        eq[p] = d;
      } else {
        if (s.w->fixflag(k) != -1) {
          MissingPrescribed(s.run);
          return FRONTAL_PRESCRIBED_MISSING;
        }
        // The prescribed value is the solution itself. The reduced value was popped all the same,
        // to keep the values in step with the equations.
        x[p] = s.a[s.code[p]];
        s.code[p] = 0;
      }
      end -= w + 2;
    }
    // A variable solved with a later element still has its value in its slot, because only an
    // equation eliminated earlier can overwrite it. The whole element can therefore be gathered
    // here.
    for (int j = 1; j <= kurel; ++j) {
      const int dest = fs.ldest[j - 1];
      s.a[j] = dest == 0 ? 0.0 : x[Position(dest)];
    }
    if (!writefd(s.run, e, CH_RESULTS, s.a + 1, kurel * FRONTAL_NRHS)) return FRONTAL_TRANSFER;
  }
  return 0;
}

}  // namespace

int resol(solver_run *run, FrontalWork *w, int kfron, int lbuf) {
  FrontalState &fs = run->frontal;
  SolverArray<int> codes{};
  SolverArray<double> buffer{};
  const auto release = frontal_on_exit([&] {
    frontal_release(run, codes);
    frontal_release(run, buffer);
  });
  int rc = frontal_create(run, 840, codes, {kfron + 1});
  if (!rc) rc = frontal_create(run, 841, buffer, {lbuf + 1});
  if (rc) {
    frontal_block(run, "ERROR IN ALLOCATION OF MEMORY IN RESOL - 1 - ", rc, true);
    return rc;
  }
  fs.lbuf = lbuf;
  fs.blokl = fs.lblk;
  rc = optbuf(run, FRONTAL_NRHS);
  if (rc == 0) {
    // Both sweeps share this state: Backward continues from the R, chunks and buffered reduced
    // values that Forward leaves.
    Substitution s{run, fs, w, buffer.data, codes.data, 0, 0, 0, 0, {}};
    long long stream_end = 0;
    rc = Forward(s, &stream_end);
    if (rc == 0) rc = Backward(s, stream_end);
  }
  return rc;
}
