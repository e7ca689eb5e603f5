// The tests of the written file made on the designed chains, so that no
// profile that the output checker would reject is written.
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "binder_surface.h"
#include "profile.h"
#include "profile_chain.h"
#include "profile_stage.h"

namespace {

// Every fault of the chain; empty when it passes.
std::vector<std::string> ChainFaults(const Profile *p, const BinderSurface *binder, double level) {
  std::vector<std::string> faults;
  ProfileChain chain;
  if (!ChainOfProfile(p, &chain)) {
    faults.push_back("a segment without its points");
    return faults;
  }
  CheckChainStructure(chain, &faults);
  CheckChainDirection(chain, &faults);
  if (!ArcsOnTheirCircles(chain)) faults.push_back("an arc whose ends are off its circle");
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
        ChainFaults(p, surface, untested ? std::numeric_limits<double>::quiet_NaN() : level);
    if (faults.empty()) continue;
    PrintDropped(p, faults, out);
    UndoDesign(p, kCauseChain);
    ++dropped;
  }
  DestroyBinderSurface(surface);
  return dropped;
}
