// User stress-strain curves and welded blanks are not built yet; the search
// for block XXVI and its headers are, so that files without curves pass.
#include <cstring>

#include "solver_ops.h"

namespace {

bool Columns(const char *line, int from, const char *text) {
  return std::strncmp(line + from - 1, text, std::strlen(text)) == 0;
}

// Finds the title of block XXVI; false at the end of the input or at a
// later block.
bool FindCurveBlock(solver_run *run) {
  char line[SOLVER_RECORD + 1];
  const int in = run->input_channel;
  for (;;) {
    int c = 0;
    if (chan_peek_char(run, in, &c)) return false;
    rdline(run, in, run->message_channel, 0, line, 0);
    if (c == '*') continue;
    if (!Columns(line, 7, "XXVI")) {
      rdline(run, in, run->message_channel, 1, line, 0);
      continue;
    }
    return !Columns(line, 7, "XXVII");
  }
}

}  // namespace

void udssc_input(solver_run *run, int *status, int *ncurves) {
  const int materials = run->commons.nmats - 1;
  *ncurves = 0;
  *status = solver_create_bounds(run, 41, run->stress_strain_curve.number_interpolation_points,
                                 {{0, materials}});
  if (*status) return;
  if (!FindCurveBlock(run)) return;
  for (int i = 1; i <= materials; ++i) {
    int id = 0, points = 0, a = 0, b = 0, c = 0;
    double x = 0, y = 0;
    char name[SOLVER_TEXT + 1];
    if (chan_read_free(run, run->input_channel, {&id, &points, &a, &b, &c, &x, &y, solver_item(name, SOLVER_TEXT)})) {
      solver_input_error(run, status, "XXVI", i, "curve header cannot be read");
      return;
    }
    if (points > 0) {
      solver_not_built(run, status, "udssc_input", "curve points of material " + std::to_string(id));
      return;
    }
    run->stress_strain_curve.number_interpolation_points(i) = points;
  }
}

void twb_input(solver_run *run, int *status) {
  solver_not_built(run, status, "twb_input",
                   std::to_string(run->tailored_welded_blank.n_twb) + " welded-blank elements");
}
