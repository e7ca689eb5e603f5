// Means over a model's materials; kept for the editor, no program calls them.
#include <cmath>

#include "linebc.h"
#include "material.h"
#include "model.h"

namespace {

// True stress of the curve at the true strain: the point itself, else a
// line through the nearest points below and above it, or through the two
// nearest points on its one side.
bool StressAt(const XYCurve *c, double strain, double *stress) {
  const int n = c->last < 0 ? 0 : (c->last >= XY_CURVE_POINTS ? XY_CURVE_POINTS : c->last + 1);
  int below = -1, above = -1;
  for (int i = 0; i < n; ++i) {
    double x = c->pts[i][0];
    if (x == strain) {
      *stress = c->pts[i][1];
      return true;
    }
    if (x < strain && (below < 0 || x > c->pts[below][0])) below = i;
    if (x > strain && (above < 0 || x < c->pts[above][0])) above = i;
  }
  int i = below, j = above;
  if (i < 0 || j < 0) {
    // Two nearest on the side that has points.
    bool lower = j < 0;
    i = j = -1;
    for (int k = 0; k < n; ++k) {
      double x = c->pts[k][0];
      if (lower ? !(x < strain) : !(x > strain)) continue;
      double dk = std::fabs(x - strain);
      if (i < 0 || dk < std::fabs(c->pts[i][0] - strain)) {
        j = i;
        i = k;
      } else if (j < 0 || dk < std::fabs(c->pts[j][0] - strain)) {
        j = k;
      }
    }
    if (i < 0 || j < 0) return false;
  }
  double x0 = c->pts[i][0], x1 = c->pts[j][0];
  if (x1 == x0) return false;
  *stress = c->pts[i][1] + (c->pts[j][1] - c->pts[i][1]) * (strain - x0) / (x1 - x0);
  return true;
}

}  // namespace

double FindThickness(const Model *model) {
  if (!model || !model->materials) return 0.0;
  double sum = 0.0;
  int count = 0;
  for (const MatPrp *m = model->materials->head; m; m = m->next)
    if (m->thickness > 0.0f) {
      sum += m->thickness;
      ++count;
    }
  return count > 0 ? sum / count : 0.0;
}

double FindYieldStress(const Model *model) {
  if (!model || !model->materials) return 0.0;
  const double strain = std::log(1.0 + 0.002);  // 0.2 percent engineering
  double sum = 0.0;
  int count = 0;
  for (const MatPrp *m = model->materials->head; m; m = m->next) {
    double stress = 0.0;
    if ((m->curve_selector & 2) && m->ssc && StressAt(m->ssc, strain, &stress)) {
      float eng = 0.0f;
      ConvertTrueToEngStress(&eng, static_cast<float>(strain), static_cast<float>(stress));
      sum += eng;
      ++count;
    } else if (m->yield > 1.0f) {
      sum += m->yield;
      ++count;
    }
  }
  return count > 0 ? sum / count : 0.0;
}
