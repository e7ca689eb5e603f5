// The warning lines of odd design values: one per value, at the edges of
// each range exactly where it starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "PmxRecord.h"
#include "pfgen_messages.h"
#include "pfgen_run.h"
#include "profile_stage.h"

namespace {

template <class F>
std::string Printed(int *lines, F warn) {
  char *text = nullptr;
  std::size_t size = 0;
  std::FILE *out = open_memstream(&text, &size);
  *lines = warn(out);
  std::fclose(out);
  std::string result(text, size);
  std::free(text);
  return result;
}

std::string Warnings(const DesignParameters &dp, int *lines) {
  return Printed(lines, [&](std::FILE *out) { return WarnOddDesignValues(dp, out); });
}

DesignParameters Sound() {
  DesignParameters dp{};
  dp.radius1 = dp.radius2 = 0.5f;
  dp.wall_angle_limit = 80.0f;
  dp.drawbead_distance = 1.5f;
  dp.max_shelf_length = 2.0f;
  dp.trim_tolerance = 0.01f;
  return dp;
}

TEST(WarnOddDesignValues, OneLinePerOddValue) {
  const std::string least = "below 0.0001, the profile shapes use 0.0001 \n";
  const std::string outside = "outside 0 to 90 degrees, used as it stands: ";
  const struct {
    const char *what;
    std::function<void(DesignParameters *)> set;
    std::string line;  // empty: no warning
  } cases[] = {
      {"sound values", [](DesignParameters *) {}, ""},
      {"negative radius 1", [](DesignParameters *d) { d->radius1 = -1.0f; },
       "WARNING: radius 1 (line 6, value 1) is -1: " + least},
      {"radius 2 of 0", [](DesignParameters *d) { d->radius2 = 0.0f; },
       "WARNING: radius 2 (line 6, value 2) is 0: " + least},
      {"radius at the least", [](DesignParameters *d) { d->radius1 = 9.999999747378752e-05f; }, ""},
      {"wall-angle limit 0", [](DesignParameters *d) { d->wall_angle_limit = 0.0f; },
       "WARNING: the wall-angle limit (line 7, value 3) is 0: " + outside +
           "every wall leaning outwards is steeper and goes to the shelf redesign \n"},
      {"wall-angle limit 90", [](DesignParameters *d) { d->wall_angle_limit = 90.0f; }, ""},
      {"wall-angle limit 95", [](DesignParameters *d) { d->wall_angle_limit = 95.0f; },
       "WARNING: the wall-angle limit (line 7, value 3) is 95: " + outside +
           "every wall is within it and none is redesigned \n"},
      {"negative draw-bead distance", [](DesignParameters *d) { d->drawbead_distance = -0.5f; },
       "WARNING: the draw-bead distance (line 7, value 5) is -0.5: negative, used as it stands: it shortens the "
       "material that each landing balances \n"},
      {"draw-bead distance 0", [](DesignParameters *d) { d->drawbead_distance = 0.0f; }, ""},
      {"negative shelf", [](DesignParameters *d) { d->max_shelf_length = -1.0f; },
       "WARNING: the largest shelf length (line 8, value 1) is -1: negative, used as it stands: every shelf is "
       "longer, so each steep profile gets a bump \n"},
      {"negative trimming tolerance", [](DesignParameters *d) { d->trim_tolerance = -0.01f; },
       "WARNING: the trimming tolerance (line 8, value 2) is -0.01: negative, acts as 0: the neighbour and "
       "near-duplicate tests are off \n"},
      {"trimming tolerance 0", [](DesignParameters *d) { d->trim_tolerance = 0.0f; }, ""},
  };
  for (const auto &c : cases) {
    DesignParameters dp = Sound();
    c.set(&dp);
    int lines = -1;
    EXPECT_EQ(Warnings(dp, &lines), c.line) << c.what;
    EXPECT_EQ(lines, c.line.empty() ? 0 : 1) << c.what;
  }
  // Each odd value its own line.
  DesignParameters dp = Sound();
  dp.radius1 = dp.radius2 = -1.0f;
  dp.trim_tolerance = -1.0f;
  int lines = 0;
  Warnings(dp, &lines);
  EXPECT_EQ(lines, 3);
}

// Of the material only a negative yield stress is named: the material
// check refuses the other values at 0 and below.
TEST(WarnOddMaterialValues, NegativeYieldStress) {
  for (float yield : {26000.0f, 0.0f, -26000.0f}) {
    const RunMaterial m = {0.031f, 0.22f, 1.6f, 78000.0f, yield};
    int lines = -1;
    const std::string text = Printed(&lines, [&](std::FILE *out) { return WarnOddMaterialValues(m, out); });
    EXPECT_EQ(text, yield < 0.0f ? "WARNING: the yield stress (line 5, value 5) is -26000: negative, used as it "
                                   "stands: it only bounds from below the stresses the solver writes with its "
                                   "results, which the profiles do not read \n"
                                 : "")
        << yield;
    EXPECT_EQ(lines, yield < 0.0f ? 1 : 0);
  }
}

// The refused attempt with the draw bead: nothing when it stood or without
// a binder, else its failures against one in a hundred of the sections and
// a line for each kind of section it left without a landing.
TEST(PrintRefusedDrawBead, OneLinePerKindOfSectionWithoutALanding) {
  ProfileStageReport r{};
  r.on_binder = true;
  r.sections = 250;
  r.no_landing_bead = 9;
  r.no_landing_no_bead = -1;
  r.with_bead = EndBalance{true, 4, 3, 2, 1.0};
  DesignParameters dp = Sound();
  int lines = 0;
  const auto printed = [&] {
    return Printed(&lines, [&](std::FILE *out) {
      PrintRefusedDrawBead(r, dp, out);
      return 0;
    });
  };
  EXPECT_EQ(printed(), "");
  r.no_landing_no_bead = 5;
  r.on_binder = false;
  EXPECT_EQ(printed(), "");
  r.on_binder = true;
  EXPECT_EQ(printed(),
            "  the attempt with the draw bead was refused: 9 of its 250 sections found no landing, where 2 (one in a "
            "hundred) may; the design went on without the draw bead \n"
            "    4 sections without a landing would land beyond the binder's edge: a binder that reaches further, or "
            "a longer draw-bead distance (line 7, value 5, now 1.5), moves them onto it \n"
            "    3 sections without a landing are shorter than the material they balance wherever they land: a "
            "shorter draw-bead distance or more raise moves them towards a landing \n"
            "    2 sections without a landing have no room or no wall for their shape at the binder's edge \n");
  r.with_bead = EndBalance{true, 0, 0, 0, 1.0};
  EXPECT_EQ(printed(),
            "  the attempt with the draw bead was refused: 9 of its 250 sections found no landing, where 2 (one in a "
            "hundred) may; the design went on without the draw bead \n");
}

}  // namespace
