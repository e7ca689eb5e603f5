// Readers of the user stress-strain curves (block XXVI) and of the material
// of each integration point of a welded blank (block XXVIII).
#include <cstring>
#include <string>

#include "solver_hardening.h"
#include "solver_ops.h"

namespace {

// Loads two kinds of tabular material data from the input channel: stress-strain curves, and the
// material number at integration points of welded blanks. udssc_input reads the raw points into
// the shared eps and sigma tables, samples them through equ_stress into work tables, then
// re-creates the shared tables at grid size and copies the samples in. The point count kept per
// material tells later code whether a user curve exists, 0 meaning none. twb_input relies on
// element types and material numbers already stored in the run, since they size and complete its
// table. Both readers move forward through the input to find their block.
constexpr double kFirstGridStrain = 0.02;
constexpr double kGridStep = 0.005;

// A work table released when it goes out of scope.
template <class T>
struct WorkTable {
  SolverArray<T> a{};
  WorkTable() = default;
  // A copy would bring a second destructor call to solver_array_release for the table, so the
  // deleted copies keep one owner.
  WorkTable(const WorkTable &) = delete;
  WorkTable &operator=(const WorkTable &) = delete;
  ~WorkTable() { solver_array_release(a); }
};

// Columns count from 1. The comparison covers the length of text alone, so a longer block number
// with the same beginning matches too.
bool Columns(const char *line, int from, const char *text) {
  return std::strncmp(line + from - 1, text, std::strlen(text)) == 0;
}

// Finds the next title line and returns it in line; false at the end of
// the input.
bool NextTitle(solver_run *run, char *line) {
  const int in = run->input_channel;
  for (;;) {
    int c = 0;
    // The first character is peeked before rdline consumes the line, so c still tells whether the
    // line just read starts with '*' and is to be skipped.
    if (chan_peek_char(run, in, &c)) return false;
    rdline(run, in, run->message_channel, 0, line, 0);
    if (run->file_io_numbers.ios) return false;
    if (c != '*') return true;
  }
}

// The title of block XXVI; false at the end of the input or at block XXVII
// or a later one.
bool FindCurveBlock(solver_run *run) {
  char line[SOLVER_RECORD + 1];
  while (NextTitle(run, line)) {
    // "XXVI" is also the beginning of "XXVII" and "XXVIII", so a match needs the second, longer
    // test: "XXVII" passes the first and is turned down by the second.
    if (Columns(line, 7, "XXVI")) return !Columns(line, 7, "XXVII");
    // Mode 1 moves on to the end of the current block, so that the next NextTitle call meets a
    // title and not block data.
    rdline(run, run->input_channel, run->message_channel, 1, line, 0);
  }
  return false;
}

bool FindWeldBlock(solver_run *run) {
  char line[SOLVER_RECORD + 1];
  while (NextTitle(run, line)) {
    // On success the channel stands just behind the title, where twb_input reads the header next.
    if (Columns(line, 7, "XXVIII")) return true;
    rdline(run, run->input_channel, run->message_channel, 1, line, 0);
  }
  return false;
}

void MemoryLines(solver_run *run, const char *title, const char *tag, int code, const char *what) {
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {title});
  chan_write_free(run, SOLVER_SUMMARY, {tag, code, what});
  chan_write_free(run, SOLVER_SUMMARY, {});
}

void CurveMemory(solver_run *run, int code) {
  // Codes 41 and 42 are passed for the count and id tables, 43 and 44 for the tables of strains
  // and stresses. The two titles differ only in spacing.
  const char *title = code <= 42 ? "*** ERROR in input block # 26 : dealing with UDSSC"
                                 : "***ERROR in input block #26 : dealing with UDSSC";
  MemoryLines(run, title, "merror = ", code, "memory was not allocated for the tables");
}

// Reads the headers; returns the largest point count, or -1 on bad input.
int ReadHeaders(solver_run *run, int *status, int materials, SolverArray<int> &ids, int *ncurves) {
  SolverArray<int> &np = run->stress_strain_curve.number_interpolation_points;
  int largest = 0;
  for (int i = 1; i <= materials; ++i) {
    int id = 0, points = 0, a = 0, b = 0, c = 0;
    double x = 0, y = 0;
    char name[SOLVER_TEXT + 1];
    if (chan_read_free(run, run->input_channel,
                       {&id, &points, &a, &b, &c, &x, &y, solver_item(name, SOLVER_TEXT)})) {
      solver_input_error(run, status, "XXVI", i, "curve header cannot be read");
      return -1;
    }
    // Zero points is valid and means that the material has no user curve. One point is refused
    // because interpolation needs a segment between two points.
    if (points < 0 || points == 1) {
      solver_input_error(run, status, "XXVI", i,
                         "a curve needs at least two points, not " + std::to_string(points));
      return -1;
    }
    ids(i) = id;
    // The count is stored under the header's position i, not under the id it carries, so the order
    // of the headers assigns curves to materials.
    np(i) = points;
    // Counts of 5, 0 and 12 give *ncurves = 2 and a largest count of 12, which later sizes the raw
    // tables.
    if (points > 0) ++*ncurves;
    if (points > largest) largest = points;
  }
  return largest;
}

// Reads the raw points of every curve; the strains must rise.
bool ReadPoints(solver_run *run, int *status, int materials) {
  solver_stress_strain_curve &s = run->stress_strain_curve;
  // Points follow curve by curve in header order with nothing between them, and a material with
  // count 0 contributes no lines.
  for (int i = 1; i <= materials; ++i)
    for (int j = 1; j <= s.number_interpolation_points(i); ++j) {
      double e = 0, sg = 0;
      if (chan_read_free(run, run->input_channel, {&e, &sg})) {
        solver_input_error(run, status, "XXVI", j, "curve point cannot be read");
        return false;
      }
      // The negated comparison refuses equal strains and NaN as well as falling ones. deriv_linear
      // divides by the strain difference of neighbouring points, so equal strains would give a
      // zero divisor.
      if (j > 1 && !(e > s.eps(j - 1, i))) {
        solver_input_error(run, status, "XXVI", j, "curve strains do not rise");
        return false;
      }
      s.eps(j, i) = e;
      s.sigma(j, i) = sg;
    }
  return true;
}

// Resamples every curve to the 200-point grid in the work tables.
void Resample(solver_run *run, int materials, SolverArray<double> &x, SolverArray<double> &y) {
  solver_stress_strain_curve &s = run->stress_strain_curve;
  for (int i = 1; i <= materials; ++i) {
    // The grid runs 0, 0.02, 0.025, 0.03 and so on; with 200 points the last strain is 0.02 + 198
    // * 0.005 = 1.01.
    x(1, i) = 0;
    x(2, i) = kFirstGridStrain;
    for (int j = 3; j <= SOLVER_CURVE_POINTS; ++j) x(j, i) = x(j - 1, i) + kGridStep;
    if (s.number_interpolation_points(i) == 0) continue;
    // Selecting curve i makes equ_stress take its user-curve branch, which ignores K and n; that
    // is why zeros can be passed for them.
    s.udssc_material_number = i;
    // The first stress is set to 0 and not interpolated, so the sampled curve starts at the
    // origin. Raw points (0, 200) and (0.1, 300) give 0 at strain 0 and 220 at strain 0.02.
    y(1, i) = 0;
    for (int j = 2; j <= SOLVER_CURVE_POINTS; ++j) y(j, i) = equ_stress(run, 0, x(j, i), 0);
  }
  // Clearing the selection returns the evaluation functions to the power law until
  // solver_select_curve picks a curve.
  s.udssc_material_number = 0;
}

}  // namespace

void udssc_input(solver_run *run, int *status, int *ncurves) {
  solver_stress_strain_curve &s = run->stress_strain_curve;
  // Materials run from 1 to nmats - 1, the same upper limit that ReadElement sets for an element's
  // material.
  const int materials = run->commons.nmats - 1;
  *ncurves = 0;
  *status = 0;
  int code = solver_create_bounds(run, 41, s.number_interpolation_points, {{0, materials}});
  int largest = 0;
  {
    // The inner scope releases the id table before the larger tables are created.
    WorkTable<int> ids;
    if (!code) code = solver_create(run, 42, ids.a, {materials});
    if (code) {
      *status = code;
      CurveMemory(run, code);
      return;
    }
    // A missing block is not an error: the status and the curve count both stay 0.
    if (!FindCurveBlock(run)) return;
    largest = ReadHeaders(run, status, materials, ids.a, ncurves);
  }
  // Covers both -1, where ReadHeaders has already set the status, and 0, where no material has a
  // curve and there are no points to read.
  if (largest <= 0) return;
  WorkTable<double> xt, yt;
  SolverArray<double> &x = xt.a, &y = yt.a;
  // The bitwise or runs both creations even if the first fails; with results of 0 or 43 the
  // combined code is again 0 or 43.
  code = solver_create(run, 43, x, {SOLVER_CURVE_POINTS, materials}) |
         solver_create(run, 43, y, {SOLVER_CURVE_POINTS, materials});
  if (!code) code = solver_create(run, 43, s.eps, {largest, materials});
  if (!code) code = solver_create(run, 44, s.sigma, {largest, materials});
  // When ReadPoints fails, code stays 0, so the block at the end leaves the status that
  // solver_input_error set.
  if (!code && ReadPoints(run, status, materials)) {
    Resample(run, materials, x, y);
    // Resample must be finished before this, because equ_stress reads the raw tables that are
    // re-created here at grid size.
    code = solver_create(run, 45, s.eps, {SOLVER_CURVE_POINTS, materials});
    if (!code) code = solver_create(run, 45, s.sigma, {SOLVER_CURVE_POINTS, materials});
    if (!code) {
      for (int i = 1; i <= materials; ++i) {
        // Materials without a curve keep count 0, which is how solver_select_curve knows to stay
        // with the power law.
        if (s.number_interpolation_points(i) == 0) continue;
        s.number_interpolation_points(i) = SOLVER_CURVE_POINTS;
        for (int j = 1; j <= SOLVER_CURVE_POINTS; ++j) {
          s.eps(j, i) = x(j, i);
          s.sigma(j, i) = y(j, i);
        }
      }
    }
  }
  if (code) {
    // Code 45 reaches the caller through the status alone, without lines in the summary.
    if (code != 45) CurveMemory(run, code);
    *status = code;
  }
}

namespace {

int LargestGaussCount(const solver_run *run) {
  int g = 0;
  for (int e = 1; e <= run->commons.nelem; ++e) {
    const int t = run->geometry_data.ntype(e);
    // Types outside 1 to 5 add no points; with no element of a known type the result is 0.
    if (t >= 1 && t <= 5 && ntype_to_number_of_gauss_points(t) > g) g = ntype_to_number_of_gauss_points(t);
  }
  return g;
}

// One entry: element, point count and the points' materials.
bool ReadWeldEntry(solver_run *run, int *status, int entry, int maxgauss) {
  SolverArray<int> &table = run->tailored_welded_blank.mat_props_table;
  solver_free_read rd;
  int e = 0, p = 0;
  // The entry is read item by item because the number of materials on it is known only after the
  // point count p has been read.
  int ios = chan_free_begin(run, run->input_channel, &rd);
  if (!ios) ios = chan_free_next(&rd, solver_item(&e));
  if (!ios) ios = chan_free_next(&rd, solver_item(&p));
  if (ios) {
    solver_input_error(run, status, "XXVIII", entry, "entry cannot be read");
    return false;
  }
  // Both limits match the dimensions of the table, so they must hold before table(k, e) is
  // written. A point count of 0 is accepted and stores nothing.
  if (e < 1 || e > run->commons.nelem || p < 0 || p > maxgauss) {
    solver_input_error(run, status, "XXVIII", entry,
                       "element " + std::to_string(e) + " or point count " + std::to_string(p) +
                           " out of range");
    return false;
  }
  for (int k = 1; k <= p; ++k) {
    int m = 0;
    if (chan_free_next(&rd, solver_item(&m))) {
      solver_input_error(run, status, "XXVIII", entry, "material cannot be read");
      return false;
    }
    if (m < 1 || m > run->commons.nmats - 1) {
      solver_input_error(run, status, "XXVIII", entry, "material " + std::to_string(m) + " out of range");
      return false;
    }
    table(k, e) = m;
  }
  return true;
}

}  // namespace

void twb_input(solver_run *run, int *status) {
  solver_tailored_welded_blank &w = run->tailored_welded_blank;
  const solver_geometry_data &g = run->geometry_data;
  const int nelem = run->commons.nelem;
  // Reads the element types, so the elements must have been read before this call.
  const int maxgauss = LargestGaussCount(run);
  *status = solver_create(run, 1, w.mat_props_table, {maxgauss, nelem});
  if (*status) {
    MemoryLines(run, "*** ERROR in input block # 28 : dealing with TWB", "merror1 = ", *status,
                "memory was not allocated for the integration points table");
    return;
  }
  if (!FindWeldBlock(run)) {
    solver_input_error(run, status, "XXVIII", 0, "block not found before the end of the file");
    return;
  }
  int count = 0, a = 0, b = 0;
  double x = 0, y = 0;
  if (chan_read_free(run, run->input_channel, {&count, &a, &b, &x, &y}) || count < 0) {
    solver_input_error(run, status, "XXVIII", 0, "header cannot be read");
    return;
  }
  // A mismatch with the number of negative-material elements counted in ReadElement is reported
  // but does not stop the reading; the header's own count drives the loop below.
  if (count != w.n_twb) {
    chan_write_free(run, SOLVER_SUMMARY, {});
    chan_write_free(run, SOLVER_SUMMARY,
                    {"ERROR in block: ", "XXVIII", " data does not match what was recorded in block 4"});
    chan_write_free(run, SOLVER_SUMMARY, {});
  }
  for (int k = 1; k <= count; ++k)
    if (!ReadWeldEntry(run, status, k, maxgauss)) return;
  for (int e = 1; e <= nelem; ++e) {
    const int t = g.ntype(e);
    const int points = t >= 1 && t <= 5 ? ntype_to_number_of_gauss_points(t) : 0;
    for (int p = 1; p <= points; ++p) {
      // An element with an ordinary material number gets it at each of its points, replacing what
      // an entry may have stored. A negative number leaves the choice to the entries, and a 0
      // still in the table then means that none covered this point.
      if (g.matno(e) >= 0) {
        w.mat_props_table(p, e) = g.matno(e);
      } else if (w.mat_props_table(p, e) == 0) {
        solver_input_error(run, status, "XXVIII", e,
                           "no material for point " + std::to_string(p) + " of element " +
                               std::to_string(e));
        return;
      }
    }
  }
}
