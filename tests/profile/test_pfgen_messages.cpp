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
           "every wall leaning outwards lies beyond it and goes to the shelf redesign \n"},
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
       "longer, so each profile beyond the wall-angle limit gets a bump \n"},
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
// a binder, else its failures against one in a hundred of the sections and,
// for each attempt, a line for each kind of section it left without a
// landing with the value the counts give: the binder's reach (for some or
// none of them when the line of the binder's edge gives no figure), the draw
// bead only when every failure of the first attempt is longer than its
// material (named when the re-run design lands them, else what it left),
// the radius that lands those without room.
TEST(PrintRefusedDrawBead, OneLinePerKindOfSectionWithoutALanding) {
  const std::string head = "  the attempt with the draw bead was refused: ";
  const std::string went_on = "; the design went on without the draw bead \n";
  const std::string beyond = " sections without a landing would land beyond the binder's edge: ";
  const std::string reaches = "a binder that reaches ";
  const std::string no_wall = "on the line of the binder's edge their shapes find no wall before they balance";
  const std::string bead = "a draw-bead distance (line 7, value 5, now 1.5) ";
  const std::string shorter =
      " sections without a landing are shorter than the material they balance wherever they land \n";
  const std::string no_shape =
      " sections without a landing have no room or no wall for their shape at the binder's edge";
  // counted, longer, shorter, no shape, raise, reach, beyond reach, reach tried, reach left, bead, bead lands,
  // bead left, no room, radius 1, radius 2, shorter raise, shorter landed
  const EndBalance mixed{true, 4, 3, 2, 1.0, 0.123, 0, 0.0, 0, 1.9, false, 0, 2, -1.0, 0.304, -1.0, 0};
  const EndBalance no_reach{true, 4, 0, 0, 1.0, -1.0, 4, 0.0, 0, 1.55, true, 0, 0, -1.0, -1.0, -1.0, 0};
  const EndBalance bead_lands{true, 4, 0, 0, 1.0, 0.2, 0, 0.0, 0, 1.55, true, 0, 0, -1.0, -1.0, -1.0, 0};
  const EndBalance bead_fails{true, 4, 0, 0, 1.0, 0.2, 0, 0.0, 0, 1.89, false, 28, 0, -1.0, -1.0, -1.0, 0};
  const EndBalance some_reach{true, 6, 0, 1, 0.5, 2.001, 2, 0.0, 0, 0.7, false, 0, 1, 0.25, 0.9, -1.0, 0};
  const EndBalance reach_left{true, 5, 0, 0, 1.0, -1.0, 1, 3.5, 2, 0.0, false, 0, 0, -1.0, -1.0, -1.0, 0};
  const EndBalance none{true, 0, 0, 0, 1.0, -1.0, 0, 0.0, 0, 0.0, false, 0, 0, -1.0, -1.0, -1.0, 0};
  const struct {
    int sections;
    EndBalance with, without;
    std::string out;
  } cases[] = {
      {250, mixed, some_reach,
       head + "9 of its 250 sections found no landing, where 2 (one in a hundred) may" + went_on + "    4" + beyond +
           reaches + "0.13 further along their sections moves them onto it \n    3" + shorter + "    2" + no_shape +
           ": radius 2 (line 6, value 2, now 0.5) of 0.3 or less lands them within the wall-angle limit \n" +
           "    without the draw bead, 6" + beyond + reaches + "2.01 further along their sections moves 4 of them onto "
           "it; for the other 2 none is found: " + no_wall + " \n" +
           "    without the draw bead, 1" + no_shape +
           ": radius 1 (line 6, value 1, now 0.5) of 0.25 or less lands them within the wall-angle limit \n"},
      {250, no_reach, none,
       head + "9 of its 250 sections found no landing, where 2 (one in a hundred) may" + went_on + "    4" + beyond +
           "no reach of the binder is found for them: " + no_wall + "; " + bead + "of 1.55 moves them onto it \n"},
      {250, bead_lands, none,
       head + "9 of its 250 sections found no landing, where 2 (one in a hundred) may" + went_on + "    4" + beyond +
           reaches + "0.2 further along their sections, or " + bead + "of 1.55, moves them onto it \n"},
      {250, bead_fails, none,
       head + "9 of its 250 sections found no landing, where 2 (one in a hundred) may" + went_on + "    4" + beyond +
           reaches + "0.2 further along their sections moves them onto it; " + bead +
           "does not: at 1.89, which balances them at the ends of their traces, the attempt with the draw bead "
           "leaves 28 sections without a landing \n"},
      {250, none, reach_left,
       head + "9 of its 250 sections found no landing, where 2 (one in a hundred) may" + went_on +
           "    without the draw bead, 5" + beyond + "no reach of the binder is found that lands them: with a binder "
           "that reaches 3.5 further along their sections, the design's landing re-run leaves 2 of those with a "
           "figure without a landing; for 1 none is found: " + no_wall + " \n"},
      {80, none, none,
       head + "9 of its 80 sections found no landing, where 0 (one in a hundred) may: below 100 sections one "
              "without a landing refuses the attempt" + went_on},
  };
  for (const auto &c : cases) {
    ProfileStageReport r{};
    r.on_binder = true;
    r.sections = c.sections;
    r.no_landing_bead = 9;
    r.no_landing_no_bead = 5;
    r.with_bead = c.with;
    r.without_bead = c.without;
    DesignParameters dp = Sound();
    int lines = 0;
    const auto printed = [&] {
      return Printed(&lines, [&](std::FILE *out) {
        PrintRefusedDrawBead(r, dp, out);
        return 0;
      });
    };
    EXPECT_EQ(printed(), c.out);
    r.no_landing_no_bead = -1;
    EXPECT_EQ(printed(), "") << "no second attempt";
    r.no_landing_no_bead = 5;
    r.on_binder = false;
    EXPECT_EQ(printed(), "") << "no binder";
  }
}

// A run that designed nothing, most of its sections without room for their
// shapes: the last line names the radius that lands them, not the window of
// depths.
TEST(PrintNoProfileCounts, RadiusWhenTheShapesFindNoRoom) {
  ProfileStageReport r{};
  r.on_binder = true;
  r.sections = 152;
  r.no_landing_no_bead = -1;
  r.with_bead = EndBalance{true, 0, 0, 152, 1.0, -1.0, 0, 0.0, 0, 0.0, false, 0, 150, -1.0, 0.171, -1.0, 0};
  DesignParameters dp = Sound();
  dp.radius2 = 20.0f;
  int lines = 0;
  const std::string out = Printed(&lines, [&](std::FILE *f) {
    PrintNoProfileCounts(r, 0, dp, f);
    return 0;
  });
  EXPECT_NE(out.find("  with the draw bead, 152 profiles without a landing have no room or no wall for their shape "
                     "at the end of their traces: radius 2 (line 6, value 2, now 20) of 0.17 or less lands the 150 "
                     "without room within the wall-angle limit \n"),
            std::string::npos)
      << out;
  const std::string last =
      "  change radius 2 (line 6, value 2, now 20) to 0.17 or less: the shapes without room then land within the "
      "wall-angle limit \n";
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last) << out;
  // Fewer than half without room: the window of depths again.
  r.with_bead.no_room = 50;
  const std::string window = Printed(&lines, [&](std::FILE *f) {
    PrintNoProfileCounts(r, 0, dp, f);
    return 0;
  });
  EXPECT_NE(window.find("  change the largest raise (line 6, value 3, now 0), the draw-bead distance"),
            std::string::npos)
      << window;
}

// A run that designed nothing, most of its sections longer than their
// material at the ends of their traces: each attempt's line and the last
// line name the binder's reach, the first attempt the draw bead only while
// all its failures are longer; the shorter ones name no mover. Where the
// attempt with the draw bead is still refused at the reach, its line says
// so.
TEST(PrintNoProfileCounts, ReachWhenTheSectionsWouldLandBeyondTheBinder) {
  ProfileStageReport r{};
  r.on_binder = true;
  r.sections = 80;
  r.no_landing_bead = 18;
  r.no_landing_no_bead = 80;
  // counted, longer, shorter, no shape, raise, reach, beyond reach, reach tried, reach left, bead, bead lands,
  // bead left, no room, radius 1, radius 2, shorter raise, shorter landed
  r.with_bead = EndBalance{true, 18, 0, 0, 1.0, 1.081, 0, 0.0, 0, 1.88, true, 0, 0, -1.0, -1.0, -1.0, 0};
  r.without_bead = EndBalance{true, 80, 0, 0, 1.0, 5.531, 0, 0.0, 0, 9.0, false, 0, 0, -1.0, -1.0, -1.0, 0};
  const DesignParameters dp = Sound();
  const std::string material =
      " profiles without a landing are longer, at the end of their traces, than 1.5 times the material that feeds "
      "them, so they would land beyond the binder's edge: a binder that reaches ";
  const std::string with = "  with the draw bead, 18" + material + "1.09 further along their sections";
  const std::string without = "  without it, 80" + material + "5.54 further along their sections moves them onto it \n";
  const std::string last = "  most sections without a landing would land beyond the binder's edge: use a binder that "
                           "reaches 5.54 further along their sections \n";
  int lines = 0;
  const auto printed = [&] {
    return Printed(&lines, [&](std::FILE *f) {
      PrintNoProfileCounts(r, 0, dp, f);
      return 0;
    });
  };
  std::string out = printed();
  EXPECT_NE(out.find(with + ", or a draw-bead distance (line 7, value 5, now 1.5) of 1.88, moves them onto it \n" +
                     without),
            std::string::npos)
      << out;
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last) << out;
  // A shorter failure beside them: no draw bead, and no mover for it.
  r.with_bead.shorter = 12;
  out = printed();
  EXPECT_NE(out.find(with + " moves them onto it \n  with the draw bead, 12 profiles without a landing are shorter, "
                            "at the end of their traces, than 1.5 times the material that feeds them \n" + without),
            std::string::npos)
      << out;
  // Most of the second attempt's without a figure for the reach: the last
  // line names none.
  r.without_bead.beyond_reach = 50;
  out = printed();
  EXPECT_NE(out.find("reaches 5.54 further along their sections moves 30 of them onto it; for the other 50 none is "
                     "found: "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("most sections without a landing would land beyond"), std::string::npos) << out;
  EXPECT_NE(out.find("  change the largest raise (line 6, value 3, now"), std::string::npos) << out;
  r.without_bead.beyond_reach = 0;
  // The reach lands them, but the attempt with the draw bead is still
  // refused there: the line says so, the draw bead on its own.
  r.with_bead.shorter = 0;
  r.with_bead.reach_left_first = 4;
  r.with_bead.sections = 80;
  out = printed();
  EXPECT_NE(out.find(with + " moves them onto it, but the attempt with the draw bead is still refused there: it "
                            "leaves 4 of its 80 sections without a landing, and the design goes on without the draw "
                            "bead; a draw-bead distance (line 7, value 5, now 1.5) of 1.88 moves them onto it \n"),
            std::string::npos)
      << out;
  // Most sections landed: the window of depths.
  r.landed = 60;
  out = printed();
  EXPECT_EQ(out.find("binder that reaches"), std::string::npos) << out;
  EXPECT_NE(out.find("  change the largest raise (line 6, value 3, now"), std::string::npos) << out;
}

}  // namespace

// The causes of the nodes without a landing name the raise the last
// attempt left them at and why the raise stopped there; those that a raise
// not tried lands, that raise and what lands them.
TEST(RaiseCauseLines, TheRaiseAndWhyItStopped) {
  const std::string short_of = "no landing at the raise 0.75, short of the largest raise 1 (";
  // counted, with bead, raise, largest, step, steps left, stop, raisable, lands at, mover, its value
  const struct {
    RaiseEnd end;
    std::string text, not_tried, hint, rest = "";
  } cases[] = {
      {{true, false, 1.0, 1.0f, 0.25f, false, kRaiseAtLargest, 4, 1.5, kMoveLargestRaise, 1.5, 0, 0, -1.0, 0, 0},
       "no landing at the largest raise (1)", "; a raise of 1.5 lands them",
       "a largest raise (line 6, value 3, now 1) of 1.5 lands them"},
      {{true, true, 1.0, 1.0f, 0.25f, false, kRaiseFewFailed, 0, -1.0, kMoveNone, 0.0, 0, 0, -1.0, 0, 0},
       "no landing at the largest raise (1)", "", ""},
      {{true, true, 1.0, 1.1f, 0.25f, false, kRaiseAtLargest, 0, -1.0, kMoveNone, 0.0, 0, 0, -1.0, 0, 0},
       "no landing at the raise 1 (one more step of 0.25 would pass the largest raise 1.1)",
       "; a larger raise lands each of them",
       "no value of the largest raise or the draw-bead distance is found that lands them"},
      {{true, true, 0.75, 1.0f, 0.25f, true, kRaiseFewFailed, 1, 1.0, kMoveBead, 1.21, 0, 0, -1.0, 0, 0},
       short_of + "the design stops raising once no more than one in a hundred of its sections, 2 of 250, finds no "
                  "landing with the draw bead)",
       "; a raise of 1 lands them", "a draw-bead distance (line 7, value 5, now 1.5) of 1.21 lands them"},
      {{true, false, 0.75, 1.0f, 0.25f, true, kRaiseFewFailed, 0, -1.0, kMoveNone, 0.0, 0, 0, -1.0, 0, 0},
       short_of + "the design stops raising once no more than one in ten of its sections, 25 of 250, finds no "
                  "landing without the draw bead)",
       "; a larger raise lands each of them", ""},
      {{true, false, 0.75, 1.0f, 0.25f, true, kRaiseTakenBack, 0, -1.0, kMoveNone, 0.0, 0, 0, -1.0, 0, 0},
       short_of + "the next raise, 1, landed fewer sections and was taken back)", "", ""},
      {{true, false, 0.75, 1.0f, 0.25f, true, kRaiseNoneLands, 0, -1.0, kMoveNone, 0.0, 0, 0, -1.0, 0, 0},
       short_of + "no larger raise lands them)", "", ""},
      {{true, true, 2.0, 1.0f, 0.625f, false, kRaiseFewFailed, 0, -1.0, kMoveNone, 0.0, 0, 0, -1.0, 0, 0},
       "no landing at the raise 2 (radius 1, where the raise starts, beyond the largest raise 1)", "", ""},
      // Of those the mover lands, the redesigns leave 3 steep and 1 with a
      // shelf too long; of the rest, no raise of the attempt's own lands,
      // a largest raise of 1.25 lands them all, 26 beyond the limit.
      {{true, false, 1.0, 1.0f, 0.25f, false, kRaiseAtLargest, 4, 1.5, kMoveLargestRaise, 1.5, 3, 1, 1.25, 26, 0},
       "no landing at the largest raise (1)", "; a raise of 1.5 lands them",
       "a largest raise (line 6, value 3, now 1) of 1.5 lands them; 3 of them land there beyond the wall-angle "
       "limit, where no shelf fits; 1 of them land there with a shelf too long, where no bump lands balanced",
       "a largest raise (line 6, value 3, now 1) of 1.25 lands them; 26 of them land there beyond the wall-angle "
       "limit, where no shelf fits"},
  };
  DesignParameters dp = Sound();
  dp.max_raise = 1.0f;
  for (const auto &c : cases) {
    ProfileStageReport r{};
    r.sections = 250;
    r.raise_end = c.end;
    CauseLines lines;
    RaiseCauseLines(r, dp, &lines);
    EXPECT_EQ(lines.text[kCauseNoLanding], c.text);
    if (!c.not_tried.empty()) {
      EXPECT_EQ(lines.text[kCauseRaiseNotTried], c.text + c.not_tried);
    }
    if (!c.hint.empty()) {
      EXPECT_EQ(lines.hint[kCauseRaiseNotTried], c.hint);
    }
    EXPECT_EQ(lines.hint[kCauseNoLanding], c.rest);
  }
  // Without a design on a binder the fixed words stand.
  CauseLines lines;
  RaiseCauseLines(ProfileStageReport{}, dp, &lines);
  EXPECT_EQ(lines.text[kCauseNoLanding], "");
}

// What designs the nodes whose upper block alone falls below the landing,
// as the design's re-run shows it, else what it tried.
TEST(RaiseCauseLines, WhatDesignsTheUpperBlockFall) {
  const std::string radii = "smaller radii 1 and 2 (line 6, values 1 and 2) shorten the upper block's fall";
  const std::string all = " designs them all in the design's re-run; ";
  const struct {
    UpperBlockMover mover;
    std::string hint;
  } cases[] = {
      {{3, kMoveLargestRaise, 1.5, 1.5, false}, "a largest raise (line 6, value 3, now 1) of 1.5 designs them"},
      {{3, kMoveWallLimit, 90.0, 2.0, true}, "a wall-angle limit (line 7, value 3, now 80) of 90 designs them"},
      {{3, kMoveNone, 0.0, 2.0, true},
       "neither a largest raise (line 6, value 3, now 1) up to 2 nor a wall-angle limit (line 7, value 3) of 90" +
           all + radii},
      {{3, kMoveNone, 0.0, 2.0, false}, "no largest raise (line 6, value 3, now 1) up to 2" + all + radii},
      {{3, kMoveNone, 0.0, 0.0, true}, "no wall-angle limit (line 7, value 3) of 90" + all + radii},
      {{0, kMoveNone, 0.0, 0.0, false}, ""},
  };
  DesignParameters dp = Sound();
  dp.max_raise = 1.0f;
  for (const auto &c : cases) {
    ProfileStageReport r{};
    r.upper_block = c.mover;
    CauseLines lines;
    RaiseCauseLines(r, dp, &lines);
    EXPECT_EQ(lines.hint[kCauseUpperBlock], c.hint);
  }
}
