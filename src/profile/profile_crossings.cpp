// Chord crossings of the profiles in top view. A uniform grid over the chords
// limits the exact test to chords that pass through a common cell.
#include "profile_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry3d.h"
#include "profile.h"
#include "profile_stage.h"

namespace {

struct Chord {
  float a[2];
  float b[2];
};

bool ChordOf(const Profile *p, Chord *c) {
  if (p->status < 2 || !p->first_seg || !p->last_seg || !p->first_seg->start || !p->last_seg->end) return false;
  c->a[0] = p->first_seg->start->x;
  c->a[1] = p->first_seg->start->y;
  c->b[0] = p->last_seg->end->x;
  c->b[1] = p->last_seg->end->y;
  return true;
}

void CollectChords(const GroupOfProfiles *group, ChordCrossings *out, std::vector<Chord> *chords) {
  out->profiles.clear();
  out->pairs.clear();
  out->involved.clear();
  chords->clear();
  if (!group) return;
  for (Profile *p = group->first; p; p = p->next) {
    Chord c;
    if (!ChordOf(p, &c)) continue;
    out->profiles.push_back(p);
    chords->push_back(c);
  }
}

// Interior crossing of both chords, i before j in list order.
bool Cross(const Chord &i, const Chord &j) {
  float at[2];
  return LineIntersection2D_UV(i.a, i.b, j.a, j.b, at, 1) == 0;
}

struct Grid {
  double x0 = 0.0, y0 = 0.0, h = 1.0;
  double eps = 0.0;  // reach beyond a chord that covers rounding
  int nx = 1, ny = 1;
  int CellX(double x) const { return std::clamp(static_cast<int>(std::floor((x - x0) / h)), 0, nx - 1); }
  int CellY(double y) const { return std::clamp(static_cast<int>(std::floor((y - y0) / h)), 0, ny - 1); }
};

double Extent(const Chord &c) { return std::max(std::fabs(c.b[0] - c.a[0]), std::fabs(c.b[1] - c.a[1])); }

// Cells about twice the spacing of neighbouring profiles, so that a cell
// holds few chords, but not so small that the chords fill too many cells.
Grid MakeGrid(const std::vector<Chord> &chords) {
  Grid g;
  double x1 = chords[0].a[0], y1 = chords[0].a[1];
  g.x0 = x1;
  g.y0 = y1;
  double length = 0.0, spacing = 0.0;
  for (std::size_t i = 0; i < chords.size(); ++i) {
    const Chord &c = chords[i];
    for (const float *p : {c.a, c.b}) {
      g.x0 = std::min(g.x0, static_cast<double>(p[0]));
      g.y0 = std::min(g.y0, static_cast<double>(p[1]));
      x1 = std::max(x1, static_cast<double>(p[0]));
      y1 = std::max(y1, static_cast<double>(p[1]));
    }
    length += Extent(c);
    if (i > 0) spacing += std::max(std::fabs(c.a[0] - chords[i - 1].a[0]), std::fabs(c.a[1] - chords[i - 1].a[1]));
  }
  const double w = x1 - g.x0, ht = y1 - g.y0, n = static_cast<double>(chords.size());
  const double span = std::max({w, ht, std::fabs(g.x0), std::fabs(g.y0), 1e-30});
  double h = std::max({2.0 * spacing / (n - 1), length / (32.0 * n), 1e-6 * span});
  g.nx = static_cast<int>(std::min(w / h, 4095.0)) + 1;
  g.ny = static_cast<int>(std::min(ht / h, 4095.0)) + 1;
  g.h = std::max({h, w / g.nx, ht / g.ny});
  g.eps = 1e-3 * g.h + 1e-6 * span;
  return g;
}

// Appends the cells that the chord, widened by eps, passes through.
void ChordCells(const Grid &g, const Chord &c, std::vector<int> *cells) {
  const double ax = c.a[0], ay = c.a[1], bx = c.b[0], by = c.b[1];
  const int r0 = g.CellY(std::min(ay, by) - g.eps), r1 = g.CellY(std::max(ay, by) + g.eps);
  for (int r = r0; r <= r1; ++r) {
    const double lo = g.y0 + r * g.h - g.eps, hi = g.y0 + (r + 1) * g.h + g.eps;
    double xa = ax, xb = bx;
    if (by != ay) {
      const double ta = std::clamp((lo - ay) / (by - ay), 0.0, 1.0);
      const double tb = std::clamp((hi - ay) / (by - ay), 0.0, 1.0);
      xa = ax + ta * (bx - ax);
      xb = ax + tb * (bx - ax);
    }
    const int c0 = g.CellX(std::min(xa, xb) - g.eps), c1 = g.CellX(std::max(xa, xb) + g.eps);
    for (int k = c0; k <= c1; ++k) cells->push_back(r * g.nx + k);
  }
}

void ListInvolved(ChordCrossings *out) {
  out->involved.clear();
  for (const auto &pair : out->pairs) {
    out->involved.push_back(pair.first);
    out->involved.push_back(pair.second);
  }
  std::sort(out->involved.begin(), out->involved.end());
  out->involved.erase(std::unique(out->involved.begin(), out->involved.end()), out->involved.end());
}

int CountPairs(const ChordCrossings &cross) {
  int max = 0;
  for (const auto &pair : cross.pairs) {
    Profile *p = cross.profiles[pair.first];
    Profile *q = cross.profiles[pair.second];
    if (p->status < 2 || q->status < 2) continue;
    ++p->crossings;
    ++q->crossings;
    max = std::max({max, p->crossings, q->crossings});
  }
  return max;
}

}  // namespace

void FindChordCrossingsPlain(const GroupOfProfiles *group, ChordCrossings *out) {
  std::vector<Chord> chords;
  CollectChords(group, out, &chords);
  int n = static_cast<int>(chords.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (Cross(chords[i], chords[j])) out->pairs.emplace_back(i, j);
  ListInvolved(out);
}

void FindChordCrossings(const GroupOfProfiles *group, ChordCrossings *out) {
  std::vector<Chord> chords;
  CollectChords(group, out, &chords);
  if (chords.size() < 2) return;
  Grid g = MakeGrid(chords);
  // (cell, chord) entries sorted by cell give each cell's chords.
  std::vector<std::uint64_t> entries;
  std::vector<int> cells;
  for (std::size_t i = 0; i < chords.size(); ++i) {
    cells.clear();
    ChordCells(g, chords[i], &cells);
    for (int cell : cells) entries.push_back((static_cast<std::uint64_t>(cell) << 32) | i);
  }
  std::sort(entries.begin(), entries.end());
  std::vector<std::uint64_t> candidates;
  for (std::size_t s = 0; s < entries.size();) {
    std::size_t e = s;
    while (e < entries.size() && (entries[e] >> 32) == (entries[s] >> 32)) ++e;
    for (std::size_t a = s; a < e; ++a)
      for (std::size_t b = a + 1; b < e; ++b)
        candidates.push_back(((entries[a] & 0xffffffffu) << 32) | (entries[b] & 0xffffffffu));
    s = e;
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (std::uint64_t pair : candidates) {
    int i = static_cast<int>(pair >> 32), j = static_cast<int>(pair & 0xffffffffu);
    if (Cross(chords[i], chords[j])) out->pairs.emplace_back(i, j);
  }
  ListInvolved(out);
}

int RecountCrossings(GroupOfProfiles *group, const ChordCrossings &cross) {
  if (!group) return 0;
  for (Profile *p = group->first; p; p = p->next)
    if (p->status >= 2) p->crossings = 0;
  return CountPairs(cross);
}

int RecountInvolved(const ChordCrossings &cross) {
  for (int i : cross.involved)
    if (cross.profiles[i]->status >= 2) cross.profiles[i]->crossings = 0;
  return CountPairs(cross);
}

int CheckProfilesInt(GroupOfProfiles *group, int *max_out) {
  ChordCrossings cross;
  FindChordCrossings(group, &cross);
  int max = RecountCrossings(group, cross);
  if (max_out) *max_out = max;
  return max;
}
