// The tests of the written file made on the designed chains, so that no
// profile that the output checker would reject is written.
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "binder_surface.h"
#include "geometry3d.h"
#include "profile.h"
#include "profile_chain.h"
#include "profile_shape.h"
#include "profile_stage.h"

namespace {

double Length3(const float a[3], const float b[3]) {
  const double d[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

double HorizontalDistance(const float a[3], const float b[3]) {
  return std::hypot(double(b[0]) - a[0], double(b[1]) - a[1]);
}

// A straight's length, or an arc's radius times the angle it turns.
double SegmentLength(const ChainSegment &s) {
  if (!s.arc) return Length3(s.a, s.b);
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = double(s.a[i]) - s.centre[i];
    v[i] = double(s.b[i]) - s.centre[i];
  }
  const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  return s.radius * std::atan2(sine, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
}

// How far beyond the trace's last point a landing there may lie as the
// rounding of the chain's float coordinates puts it.
constexpr double kEndRounding = 1e-5;

// The length of the trace from its first point to where it lies at
// horizontal distance x from the chain's start, on the first chord that
// reaches it going outward, its whole length at its end; false when none
// does.
bool TraceLengthAt(const Curve *trace, const float start[3], double x, double *length) {
  const GeometryPoint *prev = nullptr;
  double at = 0.0, xp = 0.0;
  for (const GeometryPoint *g = trace ? trace->first : nullptr; g; g = g->next) {
    const float q[3] = {g->x, g->y, g->z};
    const double xq = HorizontalDistance(start, q);
    if (prev) {
      const float p[3] = {prev->x, prev->y, prev->z};
      const double chord = Length3(p, q);
      if (xp <= x && x <= xq) {
        *length = at + (xq > xp ? chord * (x - xp) / (xq - xp) : 0.0);
        return true;
      }
      at += chord;
    }
    prev = g;
    xp = xq;
    if (g == trace->last) break;
  }
  if (!prev || !(x >= xp && x <= xp + kEndRounding)) return false;
  *length = at;
  return true;
}

// A chain its design balanced must still balance as emitted: its
// developed length up to the landing (the start of its final straight)
// 1.5 times the material that feeds it, the trace up to the landing (or
// without a binder, the chain's own reach) plus the available length and
// the draw bead.
void CheckChainBalance(const Profile *p, const ProfileChain &chain, bool on_binder,
                       std::vector<std::string> *faults) {
  if (!p->balanced || chain.segs.empty()) return;
  double developed = 0.0;
  for (std::size_t i = 0; i + 1 < chain.segs.size(); ++i) developed += SegmentLength(chain.segs[i]);
  const double reach = HorizontalDistance(chain.segs.front().a, chain.segs.back().a);
  double material = reach;
  if (on_binder && !TraceLengthAt(p->trace, chain.segs.front().a, reach, &material)) {
    faults->push_back("its landing lies off its binder trace");
    return;
  }
  const double balance = 1.5 * (material + p->feed);
  if (std::fabs(developed - balance) <= kBalanceTolerance) return;
  char text[160];
  std::snprintf(text, sizeof text, "developed length %f, off its material balance %f by %+f", developed, balance,
                developed - balance);
  faults->push_back(text);
}

// Every fault of the chain; empty when it passes.
std::vector<std::string> ChainFaults(const Profile *p, bool on_binder, const BinderSurface *binder, double level) {
  std::vector<std::string> faults;
  ProfileChain chain;
  if (!ChainOfProfile(p, &chain)) {
    faults.push_back("a segment without its points");
    return faults;
  }
  CheckChainStructure(chain, &faults);
  CheckChainDirection(chain, &faults);
  if (!ArcsOnTheirCircles(chain)) faults.push_back("an arc whose ends are off its circle");
  CheckChainBalance(p, chain, on_binder, &faults);
  // The design holds the part where the binder is: no offset yet.
  if (binder)
    CheckFinalStraightOnBinder(binder, 0.0, chain, &faults);
  else if (std::isfinite(level))
    CheckFinalStraightOnLevel(chain, level, &faults);
  return faults;
}

void PrintDropped(const Profile *p, const std::vector<std::string> &faults, std::FILE *out) {
  if (!out) return;
  std::string what;
  for (const std::string &f : faults) what += (what.empty() ? "" : "; ") + f;
  std::fprintf(out, "Profile of GRID %d dropped, its chain fails the file's tests: %s \n", p->start_label,
               what.c_str());
}

}  // namespace

int DropFailingChains(GroupOfProfiles *group, const Model *binder, double level, std::FILE *out) {
  if (!group) return 0;
  bool no_memory = false;
  BinderSurface *surface = binder ? CreateBinderSurface(binder, &no_memory) : nullptr;
  // Untested final straights could pass what the checker rejects: the
  // profile stage ends on memory as for any other allocation.
  if (no_memory) throw std::bad_alloc();
  const bool untested = binder && !surface;
  int dropped = 0;
  for (Profile *p = group->first; p; p = p->next) {
    if (p->status < 2) continue;
    const std::vector<std::string> faults =
        ChainFaults(p, binder != nullptr, surface, untested ? std::numeric_limits<double>::quiet_NaN() : level);
    if (faults.empty()) continue;
    PrintDropped(p, faults, out);
    UndoDesign(p, kCauseChain);
    ++dropped;
  }
  DestroyBinderSurface(surface);
  return dropped;
}
