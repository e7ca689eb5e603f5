// Whole profile runs in a directory of their own: the run's code, the whole
// standard output, and which files the run leaves.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PmxRecord.h"
#include "bc.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "meshgen_lib.h"
#include "model.h"
#include "output_plant.h"
#include "pfgen_check.h"
#include "pfgen_run.h"
#include "pfgen_script.h"
#include "vellbc.h"

namespace fs = std::filesystem;

namespace {

// The profile file's first lines, up to the offset value.
const char kProfileHeader[] =
    "All the nodes in the original Binder mesh MUST be offset in Z by the offset value \n"
    "positive for upward movement, negative for downward movement \n"
    "for all the nodes, use: Zcoord += z_part_offset \n"
    "Offset value to be used = ";
const char kLineHeader[] = "TOLV DATA (LARGE FORMAT) \nPART GEOMET \n";

const char kMaterial[] = "0.031 0.22 1.6 78000 26000";
// Radii, largest raise, third-line offset, punch-opening offset.
const char kDesign[] = "0.5 0.5 1.0 1.0 0.4";

// Line 4 is the working directory; line 8's fourth value asks for mode 3.
std::string ConfigText(const std::string &work_dir, const std::string &material = kMaterial,
                       const std::string &design = kDesign) {
  return "1\nfirst\nsecond\n" + work_dir + "\n" + material + "\n" + design + "\n13 2.0 80 1.0 1.5\n2.0 0.01 0.5 3 0\n";
}

// The parts of the runs: a flat grid, the same with its inside one deeper
// (a dish whose rim stands above the binder), and a single element.
enum class Part { none, flat, dish, single };

std::string PartNas(Part part) {
  switch (part) {
    case Part::flat: return GridNas(4, 4, 0.0f);
    case Part::dish: return GridNas(4, 4, 0.0f, 0.0f, 0.0f, 1.0f);
    case Part::single: return GridNas(1, 1, 0.0f);
    case Part::none: break;
  }
  return std::string();
}

const std::vector<std::string> kSolverFiles = {
    "qenLibPart.kmi", "qenLibPart.kmo", "qenLibPart.sum", "qenLibPart.jad",
    "qenLibPart-binder.kmi", "qenLibPart-binder.kmo", "qenLibPart-binder.sum", "qenLibPart-binder.jad"};

struct RunCase {
  const char *name;
  Part part;
  bool binder;
  const char *config;       // null: no file
  const char *profile;      // the profile name given
  int fail_solve_at;
  const char *blocked;      // an output name taken by a directory; null: none
  int rc;
  std::string out;
  std::vector<std::string> present, absent;  // after the run
};

struct RunDir : TempDir {
  ScriptedSolver solver;
  const OutputSeam *outputs = nullptr;
  int rc = -1;
  std::string out;

  void Run(const std::string &profile) {
    SolverSeam seam = solver.Seam();
    seam.outputs = outputs;
    InDirectory(dir.string(), [&] {
      out = CaptureStdout([&] {
        rc = MainPMXLibrary("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", profile, &seam);
      });
    });
  }
};

TEST(MainPMXLibrary, RunCodesOutputAndFiles) {
  const std::string good = ConfigText("./");
  const std::string out_dir = ConfigText("out");
  const std::string missing_dir = ConfigText("missing/");
  const std::string no_thickness = ConfigText("./", "0 0.22 1.6 78000 26000");
  const std::string negative_yield = ConfigText("./", "0.031 0.22 1.6 78000 -26000");
  const std::string huge_radius = ConfigText("./", kMaterial, "1e30 0.5 1.0 1.0 0.4");
  const std::string huge_third_line = ConfigText("./", kMaterial, "0.5 0.5 1.0 1e30 0.4");
  const std::string incomplete = "1\nfirst\nsecond\n./\n0.031 0.22 1.6 78000 26000\n0.5 0.5\n";
  const std::string progress = "Profile generation in progress \n";
  const std::string no_binder = "No binder exists \n";
  // Node 13 of the 5 x 5 grid stands at (2, 2), one deeper in the dish.
  const std::string flat_node = "Prescribed strain at node 13 of the part file (GRID 13 at 2.000000 2.000000 0.000000) \n";
  const std::string dish_node = "Prescribed strain at node 13 of the part file (GRID 13 at 2.000000 2.000000 -1.000000) \n";
  const std::string none_designed = "ERROR: no section profile could be designed \n";
  const std::string kUnsound = "dropped as unsound (a chain that does not hold together, or unfit to write)";
  const std::string window =
      "  change the largest raise (line 6, value 3, now 1), the draw-bead distance (line 7, value 5, now 1.5) or "
      "the wall-angle limit (line 7, value 3, now 80): they move the window of part depths that design \n";
  // The boundary nodes without a profile of the 5 x 5 grids: without
  // binder the flat one keeps a node of each side's middle three and its
  // corners, on the binder the dish lands only its corners.
  const std::string flat_nodes =
      "Boundary nodes with a profile: 8 of 16 \n  trimmed as a near-duplicate of a neighbour: 8, GRID 3-4, 6, 11, "
      "15, 20, 22-23 \n";
  // Each cause of the nodes without a landing names the raise where the
  // design left them and why it stopped there.
  const std::string one_in_ten =
      ", short of the largest raise 1 (the design stops raising once no more than one in ten of its sections, 5 of "
      "52, finds no landing without the draw bead): ";
  const std::string dish_nodes = "Boundary nodes with a profile: 4 of 16 \n  no landing at the raise 0.5" + one_in_ten +
                                 "12, GRID 2-4, \n    6, 10-11, 15-16, 20, 22-24 \n";
  // Over the flat grid a raise of 1.25 lands them, beyond the largest.
  const std::string largest = "  no landing at the largest raise (1); a raise of 1.25 lands them: ";
  const std::string larger_largest = "    a largest raise (line 6, value 3, now 1) of 1.25 lands them \n";
  const std::string none_land = "Boundary nodes with a profile: 0 of 16 \n" + largest +
                                "16, GRID 1-6, 10-11, 15-16, 20-25 \n" + larger_largest;
  const std::string none_room =
      "Boundary nodes with a profile: 0 of 16 \n  no landing at the raise 1e+30 (radius 1, where the raise starts, "
      "beyond the largest raise 1): 16, GRID 1-6, 10-11, \n    15-16, 20-25 \n";
  // The first attempt refused for its failures: on these grids it left all
  // short of their material; then what the second attempt left.
  auto refused = [](const char *failed, const char *sections, const std::string &second,
                    const std::string &first_mover = "") {
    return std::string("  the attempt with the draw bead was refused: ") + failed + " of its " + sections +
           " sections found no landing, where 0 (one in a hundred) may: below 100 sections one without a landing "
           "refuses the attempt; the design went on without the draw bead \n" +
           "    " + sections + " sections without a landing are shorter than the material they balance wherever "
           "they land" + first_mover + " \n    without the draw bead, " + second + " \n";
  };
  const std::string second_short = " sections without a landing are shorter than the material they balance "
                                   "wherever they land";
  auto second_beyond = [](const char *n, const char *reach) {
    return std::string(n) + " sections without a landing would land beyond the binder's edge: a binder that "
           "reaches " + reach + " further along their sections moves them onto it";
  };
  // The counts of a run that designs nothing: its sections, the last pass,
  // the failures of the attempts, which way the length balance points when
  // most found no landing, and where the designed ones went.
  auto counts = [&](const char *sections_landed, const char *no_landing, const std::string &balance,
                    const char *designed, const char *unsound) {
    return none_designed + "  " + sections_landed + " within the wall-angle limit \n  " + no_landing + " \n" +
           balance + "  designed " + designed + "; dropped as unsound " + unsound +
           " (a chain that does not hold together, or values the files cannot carry), failing the tests of the "
           "written file 0, by the trimming 0 \n" +
           window;
  };
  // Both attempts leave them short of their material: no mover named.
  auto shorter = [](const char *n, const std::string &without_mover) {
    const std::string side = std::string(", ") + n +
                             " profiles without a landing are shorter, at the end of their traces, than 1.5 times "
                             "the material that feeds them";
    return "  with the draw bead" + side + " \n  without it" + side + without_mover + " \n";
  };
  // The least largest raise the re-run shows to land those short of their
  // material, or the most of them.
  const std::string raise_lands = ": a largest raise (line 6, value 3, now 1) of 1.25 lands them";
  const std::string single_node =
      "Prescribed strain at node 1 of the part file (GRID 1 at 0.000000 0.000000 0.000000): line 7 names node 13, "
      "which the part file does not have, so the centroid node is used \n";
  // A folder under an output's name stays, and the output is not written.
  auto taken = [](const char *name) {
    return std::string("something this run did not write stands under ") + name + "; it is left as it is \n";
  };
  std::vector<std::string> all_gone = kSolverFiles;
  std::vector<std::string> header_only = kSolverFiles;
  header_only.push_back("testlin.lin");
  const RunCase cases[] = {
      {"no part file", Part::none, true, good.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 1,
       "ERROR: did not find part file \n", {}, {"QEN_profile_pfg.txt", "testlin.lin"}},
      {"no config file", Part::flat, false, nullptr, "QEN_profile_pfg.txt", 0, nullptr, 1,
       no_binder + "ERROR: did not find config file \n", {}, {"QEN_profile_pfg.txt", "qenLibPart.kmi"}},
      {"incomplete config file", Part::flat, false, incomplete.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 1,
       no_binder + "ERROR: config file is incomplete: the file ends before value 3 of line 6 \n", {},
       {"QEN_profile_pfg.txt", "qenLibPart.kmi"}},
      {"no binder", Part::flat, false, good.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 0,
       no_binder + progress + flat_node + flat_nodes, {"QEN_profile_pfg.txt", "testlin.lin"}, all_gone},
      {"binder", Part::dish, true, good.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 0,
       progress + dish_node + dish_nodes + refused("16", "52", second_beyond("12", "0.53"),
                                                  ": a largest raise (line 6, value 3, now 1) of 2 lands 4 of them, "
                                                  "but the attempt with the draw bead is still refused there: it "
                                                  "leaves 16 of its 52 sections without a landing, and the design "
                                                  "goes on without the draw bead"),
       {"QEN_profile_pfg.txt", "testlin.lin"}, all_gone},
      {"negative yield stress", Part::flat, false, negative_yield.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 0,
       no_binder +
           "WARNING: the yield stress (line 5, value 5) is -26000: negative, used as it stands: it only bounds from "
           "below the stresses the solver writes with its results, which the profiles do not read \n" +
           progress + flat_node + flat_nodes,
       {"QEN_profile_pfg.txt", "testlin.lin"}, all_gone},
      {"short profile name", Part::flat, false, good.c_str(), "ab", 0, nullptr, 0,
       no_binder + progress + flat_node + flat_nodes, {"profile.txt", "testlin.lin"}, {"ab", "QEN_profile_pfg.txt"}},
      {"working directory without separator", Part::flat, false, out_dir.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 0,
       no_binder + progress + flat_node + flat_nodes, {"QEN_profile_pfg.txt"},
       {"outqenLibPart.kmi", "outqenLibPart.kmo", "outqenLibPart.sum", "outqenLibPart.jad"}},
      {"second part solve fails", Part::flat, false, good.c_str(), "QEN_profile_pfg.txt", 2, nullptr, 10,
       no_binder + progress + flat_node + "ERROR: part solve: the solver returned status 7 \n",
       {"qenLibPart.kmi", "qenLibPart.kmo", "qenLibPart.sum", "qenLibPart.jad"}, {"QEN_profile_pfg.txt", "testlin.lin"}},
      {"binder solve fails", Part::flat, true, good.c_str(), "QEN_profile_pfg.txt", 1, nullptr, 2,
       "ERROR: binder solve: the solver returned status 7 \n", {"qenLibPart-binder.kmi"},
       {"QEN_profile_pfg.txt", "qenLibPart.kmi"}},
      {"working directory missing, binder first", Part::flat, true, missing_dir.c_str(), "QEN_profile_pfg.txt", 0,
       nullptr, 2, "ERROR: binder solve: could not write the solver input missing/qenLibPart-binder.kmi: No such file or directory \n", {},
       {"QEN_profile_pfg.txt", "testlin.lin"}},
      {"working directory missing", Part::flat, false, missing_dir.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 10,
       no_binder + progress + "ERROR: part solve: could not write the solver input missing/qenLibPart.kmi: No such file or directory \n", {},
       {"QEN_profile_pfg.txt", "testlin.lin"}},
      {"sheet thickness 0", Part::flat, false, no_thickness.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 10,
       no_binder + progress + "ERROR: part solve: material check failed, sheet thickness 0 \n", {"qenLibPart.kmi"},
       {"QEN_profile_pfg.txt", "testlin.lin"}},
      {"a folder under the profile name", Part::flat, false, good.c_str(), "QEN_profile_pfg.txt", 0,
       "QEN_profile_pfg.txt", 4,
       no_binder + progress + flat_node + flat_nodes + "ERROR: could not write QEN_profile_pfg.txt: " +
           taken("QEN_profile_pfg.txt"),
       {}, all_gone},
      {"a folder under the line file name", Part::flat, false, good.c_str(), "QEN_profile_pfg.txt", 0, "testlin.lin", 4,
       no_binder + progress + flat_node + flat_nodes + "ERROR: could not write testlin.lin: " + taken("testlin.lin"),
       {"QEN_profile_pfg.txt"},
       all_gone},
      // No success without a profile: the file keeps its header alone.
      {"flat part on its binder lands nothing", Part::flat, true, good.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 3,
       progress + flat_node + none_land + refused("16", "52", "52" + second_short + raise_lands) +
           counts("52 sections; the last design pass landed 0, 0 of them",
                  "no landing: 16 with the draw bead, 16 without it", shorter("52", raise_lands), "0", "0"),
       {"QEN_profile_pfg.txt"}, header_only},
      // No room for such an arc anywhere: no failure counted, so the first
      // attempt stands.
      {"radius 1 of 1e30 lands nothing", Part::dish, true, huge_radius.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 3,
       progress + dish_node + none_room +
           counts("52 sections; the last design pass landed 0, 0 of them",
                  "no landing: 0 with the draw bead (no second attempt without it)",
                  "  with the draw bead, 52 profiles without a landing have no room or no wall for their shape at "
                  "the end of their traces \n",
                  "0", "0"),
       {"QEN_profile_pfg.txt"}, header_only},
      {"a single element lands nothing", Part::single, true, good.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 3,
       progress + single_node +
           "Boundary nodes with a profile: 0 of 4 \n" + largest + "4, GRID 1-4 \n" + larger_largest +
           refused("28", "40", "40" + second_short + raise_lands) + counts("40 sections; the last design pass landed 0, 0 of them",
                  "no landing: 28 with the draw bead, 28 without it", shorter("40", raise_lands), "0", "0"),
       {"QEN_profile_pfg.txt"}, header_only},
      // Designed, but too large for the files: dropped as malformed.
      {"third line 1e30 out", Part::dish, true, huge_third_line.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 3,
       progress + dish_node +
           "Boundary nodes with a profile: 0 of 16 \n  no landing at the raise 0.75" + one_in_ten +
           "12, GRID 2-4, \n    6, 10-11, 15-16, 20, 22-24 \n  " + kUnsound + ": 4, GRID 1, 5, 21, 25 \n" +
           refused("16", "52", second_beyond("12", "0.31")) +
           counts("52 sections; the last design pass landed 40, 40 of them",
                  "no landing: 16 with the draw bead, 0 without it", "", "40", "40"),
       {"QEN_profile_pfg.txt"}, header_only},
      {"radius 1 of 1e30 without binder", Part::flat, false, huge_radius.c_str(), "QEN_profile_pfg.txt", 0, nullptr, 3,
       no_binder + progress + flat_node + "Boundary nodes with a profile: 0 of 16 \n  " + kUnsound +
           ": 16, GRID 1-6, 10-11, 15-16, 20-25 \n" +
           counts("52 sections; the last design pass landed 52, 52 of them", "no design without binder: 0", "", "52",
                  "52"),
       {"QEN_profile_pfg.txt"}, header_only},
  };
  for (const RunCase &c : cases) {
    RunDir t;
    if (c.part != Part::none) t.Write("QEN_punch_pfg.nas", PartNas(c.part));
    if (c.binder) t.Write("QEN_binder_pfg.nas", GridNas(8, 8, 0.0f, -2.0f, -2.0f));
    if (c.config) t.Write("QEN_config_pfg.txt", c.config);
    if (c.blocked) fs::create_directory(t.Path(c.blocked));
    // The output of an earlier run and a temporary a killed one left: none
    // outlives this run unless the run writes it anew.
    const std::string profile = std::string(c.profile).size() >= 3 ? c.profile : "profile.txt";
    for (const std::string &f : {profile, std::string("testlin.lin")})
      if (!c.blocked || f != c.blocked) {
        t.Write(f, "earlier\n");
        t.Write(f + ".tmp", "cut\n");
      }
    // Status files of an earlier run go with the others; a look-alike stays.
    t.Write("qenLibPart.jad", "earlier\n");
    if (c.binder) t.Write("qenLibPart-binder.jad", "earlier\n");
    t.Write("qenLibPart.kmo.old", "kept\n");
    t.solver.fail_solve_at = c.fail_solve_at;
    int positioning = -1;
    t.solver.after_load = [&](Model *m, int) { positioning = m->pmx ? m->pmx->dp.positioning : -1; };
    t.Run(c.profile);
    EXPECT_EQ(t.rc, c.rc) << c.name;
    EXPECT_EQ(t.out, c.out) << c.name;
    for (const std::string &f : c.present) EXPECT_TRUE(t.Exists(f)) << c.name << ": " << f;
    EXPECT_TRUE(t.Exists("qenLibPart.kmo.old")) << c.name;
    for (const std::string &f : c.absent) EXPECT_FALSE(t.Exists(f)) << c.name << ": " << f;
    EXPECT_FALSE(t.Exists(profile + ".tmp")) << c.name;
    EXPECT_FALSE(t.Exists("testlin.lin.tmp")) << c.name;
    // A failed run leaves no line file; one that designed nothing keeps the
    // profile file's header, any other failure no profile file.
    if (c.rc != 0 && !c.blocked) {
      EXPECT_FALSE(t.Exists("testlin.lin")) << c.name;
    }
    if (c.rc != 0 && c.rc != 3 && !c.blocked) {
      EXPECT_FALSE(t.Exists(profile)) << c.name;
    }
    if (c.rc == 0) {
      const std::string text = t.Read(profile);
      EXPECT_EQ(text.rfind(kProfileHeader, 0), 0u) << c.name;
      EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 4) << c.name << ": profiles written";
      EXPECT_EQ(t.Read("testlin.lin").rfind(kLineHeader, 0), 0u) << c.name;
      EXPECT_EQ(positioning, 1) << c.name << ": positioning mode forced";
    }
    if (c.rc == 3) {
      const std::string text = t.Read(c.profile);
      EXPECT_EQ(text.rfind(kProfileHeader, 0), 0u) << c.name;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << c.name << ": the header alone";
    }
  }
}

// The solves of a run: binder first, then the part twice with the binder
// as a curved binder; a directory without separator prefixes the names.
TEST(MainPMXLibrary, SolveOrderAndNames) {
  RunDir t;
  t.Write("QEN_punch_pfg.nas", GridNas(4, 4, 0.0f));
  t.Write("QEN_binder_pfg.nas", GridNas(8, 8, 0.0f, -2.0f, -2.0f));
  t.Write("QEN_config_pfg.txt", ConfigText("out"));
  t.solver.real = false;
  std::vector<int> curved;
  t.solver.after_load = [&](Model *m, int) { curved.push_back(*KMILineValue(m->control, 5)); };
  t.Run("QEN_profile_pfg.txt");
  ASSERT_EQ(t.rc, 10) << "the fake solves leave no result to load:\n" << t.out;
  ASSERT_EQ(t.solver.calls.size(), 2u);
  EXPECT_EQ(t.solver.calls[0].input, "outqenLibPart-binder.kmi");
  EXPECT_EQ(t.solver.calls[0].output, "outqenLibPart-binder.kmo");
  EXPECT_EQ(t.solver.calls[0].directory, "out");
  EXPECT_EQ(t.solver.calls[0].job, "qenLibPart-binder.kmi");
  EXPECT_EQ(t.solver.calls[1].input, "outqenLibPart.kmi");
  EXPECT_EQ(t.solver.calls[1].output, "outqenLibPart.kmo");
  EXPECT_EQ(curved, std::vector<int>{1});
}

// A working directory too long for the solver's fields is named before
// anything is written there, and the part solves fail.
TEST(MainPMXLibrary, LongWorkingDirectory) {
  RunDir t;
  const std::string dir = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(60, 'c') + "/";
  ASSERT_GE(dir.size() + std::string("qenLibPart.kmi").size(), 256u);
  fs::create_directories(t.dir / dir);
  t.Write("QEN_punch_pfg.nas", GridNas(4, 4, 0.0f));
  t.Write("QEN_config_pfg.txt", ConfigText(dir));
  t.Run("QEN_profile_pfg.txt");
  EXPECT_EQ(t.rc, 10);
  EXPECT_EQ(t.out, "No binder exists \nProfile generation in progress \nERROR: part solve: the working directory (line 4 "
                   "of the configuration), 263 bytes, is too long for the solver's file names in it (its scratch "
                   "files' names take 254 bytes at most): use a shorter one \n");
  EXPECT_TRUE(t.solver.calls.empty());
  EXPECT_FALSE(t.Exists(dir + "qenLibPart.kmi"));
}

// A solver that fails prints its own line on standard output, after the
// run's, and the run stops with the part solves' code.
TEST(MainPMXLibrary, SolverFailureLineReachesTheOutput) {
  RunDir t;
  t.Write("QEN_punch_pfg.nas", GridNas(4, 4, 0.0f));
  t.Write("QEN_config_pfg.txt", ConfigText("./"));
  t.solver.corrupt_kmi_at = 1;
  t.Run("QEN_profile_pfg.txt");
  EXPECT_EQ(t.rc, 10);
  const std::string head = "No binder exists \nProfile generation in progress \n Error - Profiles may not be right ";
  ASSERT_EQ(t.out.substr(0, head.size()), head) << t.out;
  // The rest of the line is the solver's status, the last value of its summary.
  const std::string sum = t.Read("qenLibPart.sum");
  const std::size_t at = sum.rfind(" merror= ");
  ASSERT_NE(at, std::string::npos) << sum;
  const int status = std::atoi(sum.c_str() + at + 9);
  EXPECT_NE(status, 0);
  EXPECT_EQ(std::atoi(t.out.c_str() + head.size()), status) << t.out;
  // Then the run's own line naming the solve, the status and the cause the
  // summary gives, each message once.
  const std::size_t end = t.out.find('\n', head.size());
  ASSERT_NE(end, std::string::npos) << t.out;
  const std::string line = t.out.substr(end + 1);
  const std::string lead = "ERROR: part solve: the solver returned status " + std::to_string(status) +
                           " (./qenLibPart.sum: The format of this file may not be up to date; Please load it ";
  EXPECT_EQ(line.substr(0, lead.size()), lead) << line;
  const std::string tail =
      "support@qen-engineering.example error in KMI block II, record 1: the 30 control values cannot be read) \n";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  EXPECT_EQ(line.find("The format"), line.rfind("The format")) << line;
}

// The grid with GRID ids counting down from 1000 in file order, elements
// renumbered alike.
std::string GridWithIdsDown(int nx, int ny) {
  std::string text;
  char line[96];
  const auto id = [](int k) { return 1000 - k; };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      std::snprintf(line, sizeof line, "GRID,%d,,%d,%d,0\n", id(j * (nx + 1) + i + 1), i, j);
      text += line;
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i + 1;
      std::snprintf(line, sizeof line, "CQUAD4,%d,1,%d,%d,%d,%d\n", j * nx + i + 1, id(a), id(a + 1), id(a + nx + 2),
                    id(a + nx + 1));
      text += line;
    }
  return text;
}

// Line 7's node is the node's place in the part file, whatever its GRID id;
// one the file does not have gives way to the centroid node, and says so.
TEST(MainPMXLibrary, NamesThePrescribedStrainNode) {
  const struct {
    const char *node;
    std::string line;
  } cases[] = {
      {"13", "Prescribed strain at node 13 of the part file (GRID 987 at 2.000000 2.000000 0.000000) \n"},
      // The centroid (2, 2) is node 13 again.
      {"0", "Prescribed strain at node 13 of the part file (GRID 987 at 2.000000 2.000000 0.000000): line 7 names "
            "node 0, which the part file does not have, so the centroid node is used \n"},
      {"26", "Prescribed strain at node 13 of the part file (GRID 987 at 2.000000 2.000000 0.000000): line 7 names "
             "node 26, which the part file does not have, so the centroid node is used \n"},
  };
  for (const auto &c : cases) {
    RunDir t;
    t.Write("QEN_punch_pfg.nas", GridWithIdsDown(4, 4));
    std::string config = ConfigText("./");
    config.replace(config.find("\n13 2.0"), 3, std::string("\n") + c.node);
    t.Write("QEN_config_pfg.txt", config);
    t.Run("QEN_profile_pfg.txt");
    EXPECT_EQ(t.rc, 0) << c.node << ": " << t.out;
    const std::string head = "No binder exists \nProfile generation in progress \n" + c.line;
    EXPECT_EQ(t.out.substr(0, head.size()), head) << c.node;
  }
}

// A largest raise beyond what a count of steps holds runs as the largest
// count: the same files as a raise of 1e18, which is steps enough.
TEST(MainPMXLibrary, LargestRaiseBeyondCountingRunsAsTheLargestCount) {
  std::string files[2];
  const char *raises[2] = {"1e18", "1e30"};
  for (int k = 0; k < 2; ++k) {
    RunDir t;
    t.Write("QEN_punch_pfg.nas", PartNas(Part::dish));
    t.Write("QEN_binder_pfg.nas", GridNas(8, 8, 0.0f, -2.0f, -2.0f));
    t.Write("QEN_config_pfg.txt", ConfigText("./", kMaterial, std::string("0.5 0.5 ") + raises[k] + " 1.0 0.4"));
    t.Run("QEN_profile_pfg.txt");
    ASSERT_EQ(t.rc, 0) << raises[k] << ": " << t.out;
    files[k] = t.Read("QEN_profile_pfg.txt");
  }
  EXPECT_EQ(files[0], files[1]);
}

// The generator's pan (its default mesh) over one of its binders, with the
// generator's configuration but for one value of line 6 or 7.
struct GeneratedPan {
  const char *what;
  double tilt, rx, ry;     // the binder: tilt in degrees, curvatures in x and y
  const char *line, *as;   // the configuration line as written, and as run
  int at_least;            // boundary nodes with a profile, of 152
  // The binder's overhang, and a skirt that wide turning up at that angle.
  double margin = 8.0, skirt = 0.0, skirt_angle = 0.0;
};

// A landing has a wall: with the die radius 2 the landing search once took
// roots of a wall leaning back over the part, or with a wall shorter than
// zero, and designed chains that missed their landings (dropped as unsound
// or failing the file's tests; over the saddle none stayed, code 3); the
// saddle at wall-angle limits of 85 and 89 degrees did the same. Over a
// skirt at 89 degrees the traces strayed from their sections, and the
// landings on it missed the binder; at 87 or 83 degrees the chains landed
// 0.01 below it, or a shelf ended 0.010001 off its balance. Every run ends
// with 0, drops no design and writes files that pass the checker.
TEST(MainPMXLibrary, GeneratedPansLandWithAWall) {
  const char *radii = "0.5 0.5 1.0 1.0 0.0\n", *limits = " 2.0 80 1.0 1.5\n";
  const GeneratedPan cases[] = {
      {"tilted 5 degrees, die radius 2", 5, 0, 0, radii, "0.5 2.0 1.0 1.0 0.0\n", 75},
      {"saddle, die radius 2", 0, 60, -80, radii, "0.5 2.0 1.0 1.0 0.0\n", 55},
      {"crowned, die radius 2", 0, -60, 0, radii, "0.5 2.0 1.0 1.0 0.0\n", 100},
      {"saddle, wall-angle limit 85", 0, 60, -80, limits, " 2.0 85 1.0 1.5\n", 80},
      {"saddle, wall-angle limit 89", 0, 60, -80, limits, " 2.0 89 1.0 1.5\n", 100},
      {"skirt at 89 degrees 1 beyond the rim, draw bead 1", 0, 0, 0, limits, " 2.0 80 1.0 1.0\n", 30, 1.0, 1.0, 89.0},
      {"skirt at 87 degrees 1 beyond the rim, draw bead 1", 0, 0, 0, limits, " 2.0 80 1.0 1.0\n", 44, 1.0, 3.0, 87.0},
      // Of the 62 profiles once written there, 46 ran their final straights
      // up to 6.8 into the skirt: a straight lies on the binder now.
      {"skirt at 83 degrees 3 beyond the rim", 0, 0, 0, limits, limits, 28, 3.0, 2.0, 83.0},
  };
  for (const GeneratedPan &c : cases) {
    SCOPED_TRACE(c.what);
    RunDir t;
    meshgen::Options o;
    o.binderTilt = c.tilt;
    o.binderRx = c.rx;
    o.binderRy = c.ry;
    o.margin = c.margin;
    o.binderSkirt = c.skirt;
    o.binderSkirtAngle = c.skirt_angle;
    meshgen::Mesh part = meshgen::BuildPart(o), binder = meshgen::BuildBinder(o);
    meshgen::ShapeBinder(o, &binder);
    const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
    ASSERT_TRUE(meshgen::WriteNas(t.Path("QEN_punch_pfg.nas"), h, part));
    ASSERT_TRUE(meshgen::WriteNas(t.Path("QEN_binder_pfg.nas"), h, binder));
    ASSERT_TRUE(meshgen::WriteConfig(t.Path("QEN_config_pfg.txt"), o, meshgen::CentreNode(part, o.depth)));
    std::string config = t.Read("QEN_config_pfg.txt");
    const std::size_t at = config.find(c.line);
    ASSERT_NE(at, std::string::npos) << config;
    t.Write("QEN_config_pfg.txt", config.replace(at, std::string(c.line).size(), c.as));
    t.Run("QEN_profile_pfg.txt");
    ASSERT_EQ(t.rc, 0) << t.out;
    EXPECT_EQ(t.out.find("dropped"), std::string::npos) << t.out;
    const std::string count = "Boundary nodes with a profile: ";
    const std::size_t n = t.out.find(count);
    ASSERT_NE(n, std::string::npos) << t.out;
    EXPECT_GE(std::atoi(t.out.c_str() + n + count.size()), c.at_least) << t.out;
    pfcheck::Report report;
    const pfcheck::Inputs in{t.Path("QEN_profile_pfg.txt"), t.Path("testlin.lin"), t.Path("QEN_punch_pfg.nas"),
                             t.Path("QEN_binder_pfg.nas")};
    EXPECT_TRUE(pfcheck::CheckOutputs(in, &report)) << (report.errors.empty() ? "" : report.errors.front());
  }
}

#ifdef QEN_EXAMPLES
// Distance of the target node's strain from the request after a load.
double StrainMiss(Model *model, int node, double requested) {
  VellBC vb{};
  vb.active = 1;
  vb.target_node = vb.ref_node = node;
  vb.req_major = vb.req_minor = requested;
  VBCalculateDeltaStrains(model, &vb);
  return std::sqrt(vb.delta_xx * vb.delta_xx + vb.delta_yy * vb.delta_yy + vb.delta_xy * vb.delta_xy);
}

// Runs the case in a child process whose files, from the part's last load
// on, stop growing at `limit` bytes, as on a full disk: a write past it
// fails instead of signalling. The child's code comes back through a pipe.
int RunWithFileLimit(RunDir *t, rlim_t limit) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    t->solver.after_load = [limit](Model *, int load) {
      const rlimit r = {limit, limit};
      if (load == 2) setrlimit(RLIMIT_FSIZE, &r);
    };
    t->Run("QEN_profile_pfg.txt");
    const int rc = t->rc;
    _exit(write(fds[1], &rc, sizeof rc) == sizeof rc ? 0 : 2);
  }
  close(fds[1]);
  int rc = -1;
  if (read(fds[0], &rc, sizeof rc) != sizeof rc) rc = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return rc;
}

// A file cut by a failed write never stands under its final name: the
// profile file cut leaves neither file, the line file cut leaves the whole
// profile file alone; no temporary stays.
TEST(MainPMXLibrary, CutWritesLeaveNoFileUnderTheFinalName) {
  RunDir whole;
  whole.Write("QEN_punch_pfg.nas", PartNas(Part::flat));
  whole.Write("QEN_config_pfg.txt", ConfigText("./"));
  whole.Run("QEN_profile_pfg.txt");
  ASSERT_EQ(whole.rc, 0) << whole.out;
  const std::string profiles = whole.Read("QEN_profile_pfg.txt");
  const std::size_t lines = whole.Read("testlin.lin").size();
  ASSERT_LT(profiles.size(), lines);
  const struct {
    const char *what;
    rlim_t limit;
    bool profile_file;
  } cases[] = {{"profile file cut", profiles.size() / 2, false},
               {"line file cut", (profiles.size() + lines) / 2, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunDir t;
    t.Write("QEN_punch_pfg.nas", PartNas(Part::flat));
    t.Write("QEN_config_pfg.txt", ConfigText("./"));
    EXPECT_EQ(RunWithFileLimit(&t, c.limit), 4);
    EXPECT_EQ(t.Exists("QEN_profile_pfg.txt"), c.profile_file);
    if (c.profile_file) {
      EXPECT_EQ(t.Read("QEN_profile_pfg.txt"), profiles);
    }
    EXPECT_FALSE(t.Exists("testlin.lin"));
    EXPECT_FALSE(t.Exists("QEN_profile_pfg.txt.tmp"));
    EXPECT_FALSE(t.Exists("testlin.lin.tmp"));
  }
}

// A link standing under an output's name, or its temporary's, before the
// run goes with the earlier run's files: the new file stands there, and
// what the link points to stays as it was. A link or FIFO put there while
// the run solves is another's: it stays as it is, the first output is not
// written over it (code 4) and nothing is written through it.
TEST(MainPMXLibrary, LinksUnderTheOutputNamesAreLeftAlone) {
  const char *names[] = {"QEN_profile_pfg.txt", "testlin.lin", "QEN_profile_pfg.txt.tmp", "testlin.lin.tmp"};
  for (const char *when : {"before the run", "during the solves", "a FIFO during the solves"}) {
    SCOPED_TRACE(when);
    RunDir t;
    t.Write("QEN_punch_pfg.nas", PartNas(Part::flat));
    t.Write("QEN_config_pfg.txt", ConfigText("./"));
    const bool before = when[0] == 'b', fifo = when[0] == 'a';
    const auto plant = [&] {
      for (const char *name : names) {
        const std::string target = std::string("kept_") + name;
        if (fs::exists(t.Path(target))) continue;
        t.Write(target, "kept\n");
        if (fifo) {
          ASSERT_EQ(mkfifo(t.Path(name).c_str(), 0600), 0) << name;
        } else {
          ASSERT_EQ(symlink(t.Path(target).c_str(), t.Path(name).c_str()), 0) << name;
        }
      }
    };
    if (before) {
      plant();
    } else {
      t.solver.after_load = [&](Model *, int) { plant(); };
    }
    t.Run("QEN_profile_pfg.txt");
    for (const char *name : names) EXPECT_EQ(t.Read(std::string("kept_") + name), "kept\n") << name;
    if (before) {
      ASSERT_EQ(t.rc, 0) << t.out;
      for (const char *name : {"QEN_profile_pfg.txt", "testlin.lin"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t.Path(name)))) << name;
        EXPECT_EQ(t.Read(name).rfind(name[0] == 'Q' ? kProfileHeader : kLineHeader, 0), 0u) << name;
      }
      continue;
    }
    EXPECT_EQ(t.rc, 4);
    EXPECT_NE(t.out.find("ERROR: could not write QEN_profile_pfg.txt: something this run did not write stands under "
                         "QEN_profile_pfg.txt; it is left as it is \n"),
              std::string::npos)
        << t.out;
    for (const char *name : names) {
      const fs::file_status st = fs::symlink_status(t.Path(name));
      EXPECT_TRUE(fifo ? fs::is_fifo(st) : fs::is_symlink(st)) << name;
    }
  }
}

// A file put under an output's temporary name or its final name as the
// run's finish of that output begins, or once it has checked the
// temporary, by each output, on a file system with unnamed files and on
// one without (the temporary name): the file put there stays as it is, and
// the run either writes its outputs regardless (the unnamed file never had
// the temporary name) or says which is not written, with code 4. No
// temporary of the run's stays.
TEST(MainPMXLibrary, FilesPutUnderTheOutputNamesStay) {
  for (const char *output : {"QEN_profile_pfg.txt", "testlin.lin"})
    for (const bool temporary : {true, false})
      for (const int named : {0, 1})
        for (const bool after_check : {false, true}) {
          const std::string at = std::string(output) + (temporary ? ".tmp" : "");
          SCOPED_TRACE(at + (named ? ", named" : ", unnamed") + (after_check ? ", after the check" : ""));
          RunDir t;
          t.Write("QEN_punch_pfg.nas", PartNas(Part::flat));
          t.Write("QEN_config_pfg.txt", ConfigText("./"));
          OutputPlant plant{at, output, &t, after_check};
          const OutputSeam seam = plant.Seam(named);
          t.outputs = &seam;
          t.Run("QEN_profile_pfg.txt");
          EXPECT_EQ(t.Read(at), "another process's\n");
          const bool written = temporary && !named;
          EXPECT_EQ(t.rc, written ? 0 : 4) << t.out;
          if (!written) {
            EXPECT_NE(t.out.find(std::string("ERROR: could not write ") + output +
                                 ": something this run did not write stands under " + at + "; it is left as it is \n"),
                      std::string::npos)
                << t.out;
          }
          // The profile file is whole when it was written, the line file only
          // after it.
          const bool profile_file = written || output != std::string("QEN_profile_pfg.txt");
          if (at != "QEN_profile_pfg.txt") {
            EXPECT_EQ(t.Read("QEN_profile_pfg.txt").rfind(kProfileHeader, 0), profile_file ? 0u : std::string::npos);
          }
          if (at != "testlin.lin") {
            EXPECT_EQ(t.Exists("testlin.lin"), written);
          }
          for (const char *name : {"QEN_profile_pfg.txt.tmp", "testlin.lin.tmp"}) {
            if (at != name) {
              EXPECT_FALSE(t.Exists(name)) << name;
            }
          }
        }
}

// On a file system without unnamed files, a file put under testlin.lin's
// temporary name before the run makes it (as the profile file's finish
// begins) stays, and the line names it as in the way.
TEST(MainPMXLibrary, TemporaryNameTakenBeforeTheOutputIsMadeIsNamed) {
  RunDir t;
  t.Write("QEN_punch_pfg.nas", PartNas(Part::flat));
  t.Write("QEN_config_pfg.txt", ConfigText("./"));
  OutputPlant plant{"testlin.lin.tmp", "QEN_profile_pfg.txt", &t};
  const OutputSeam seam = plant.Seam(1);
  t.outputs = &seam;
  t.Run("QEN_profile_pfg.txt");
  EXPECT_EQ(t.rc, 4);
  EXPECT_NE(t.out.find("ERROR: could not write testlin.lin: something this run did not write stands under "
                       "testlin.lin.tmp; it is left as it is \n"),
            std::string::npos)
      << t.out;
  EXPECT_EQ(t.Read("testlin.lin.tmp"), "another process's\n");
  EXPECT_FALSE(t.Exists("testlin.lin"));
  EXPECT_EQ(t.Read("QEN_profile_pfg.txt").rfind(kProfileHeader, 0), 0u);
}

// An output the disk has no room for, written as an unnamed file or under
// its temporary name: the run ends with 4, the line gives the system's
// reason, and no part of the file stands under either name.
TEST(MainPMXLibrary, OutputOnAFullDiskGivesTheSystemsReason) {
  for (const char *output : {"QEN_profile_pfg.txt", "testlin.lin"})
    for (const int named : {0, 1}) {
      SCOPED_TRACE(std::string(output) + (named ? ", named" : ", unnamed"));
      RunDir t;
      t.Write("QEN_punch_pfg.nas", PartNas(Part::flat));
      t.Write("QEN_config_pfg.txt", ConfigText("./"));
      OutputSeam seam{};
      seam.named = named;
      seam.full_disk = output;
      t.outputs = &seam;
      t.Run("QEN_profile_pfg.txt");
      EXPECT_EQ(t.rc, 4);
      EXPECT_NE(t.out.find("ERROR: could not write " + std::string(output) + ": No space left on device \n"),
                std::string::npos)
          << t.out;
      EXPECT_FALSE(t.Exists(output));
      EXPECT_FALSE(t.Exists(std::string(output) + ".tmp"));
      // The profile file before it was written whole.
      EXPECT_EQ(t.Exists("QEN_profile_pfg.txt"), output == std::string("testlin.lin"));
    }
}

// A UTF-8 byte-order mark before the first line of the part mesh, the
// binder mesh or the configuration, or before inner lines of a mesh (as
// files joined end to end leave it), gives the run of the same files
// without it: the same lines and the same outputs, byte for byte. Each
// mark stands before a card put out of use by a '$', which the mark would
// make a card, and the inner ones before a card as well.
TEST(MainPMXLibrary, ByteOrderMarksReadAsAbsent) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string unused = "$GRID,13,,9.0,9.0,9.0\n";
  const auto run = [&](const char *marked, bool inner) {
    RunDir t;
    const std::pair<const char *, std::string> inputs[] = {
        {"QEN_punch_pfg.nas", unused + PartNas(Part::dish)},
        {"QEN_binder_pfg.nas", unused + GridNas(8, 8, 0.0f, -2.0f, -2.0f)},
        {"QEN_config_pfg.txt", ConfigText("./")}};
    for (const auto &in : inputs) {
      std::string text = in.second;
      if (std::string(in.first) == marked && !inner) text = mark + text;
      // After the twentieth GRID: another file's first lines.
      if (std::string(in.first) == marked && inner) {
        std::size_t at = 0;
        for (int k = 0; k <= 20; ++k) at = text.find("GRID,", at) + 1;
        text.insert(at - 1, mark + unused + mark);
      }
      t.Write(in.first, text);
    }
    t.Run("QEN_profile_pfg.txt");
    return std::vector<std::string>{std::to_string(t.rc), t.out, t.Read("QEN_profile_pfg.txt"), t.Read("testlin.lin")};
  };
  const std::vector<std::string> plain = run("", false);
  ASSERT_EQ(plain[0], "0") << plain[1];
  const std::pair<const char *, bool> marks[] = {{"QEN_punch_pfg.nas", false}, {"QEN_binder_pfg.nas", false},
                                                 {"QEN_config_pfg.txt", false}, {"QEN_punch_pfg.nas", true},
                                                 {"QEN_binder_pfg.nas", true}};
  for (const auto &m : marks) {
    SCOPED_TRACE(std::string(m.first) + (m.second ? ", inner lines" : ", first line"));
    const std::vector<std::string> got = run(m.first, m.second);
    EXPECT_EQ(got[0], plain[0]);
    EXPECT_EQ(got[1], plain[1]);
    EXPECT_TRUE(got[2] == plain[2]) << "the profile file differs";
    EXPECT_TRUE(got[3] == plain[3]) << "testlin.lin differs";
  }
}

// The generator's pan, coarser than the example (80 boundary nodes), its
// binder and configuration, the configuration's text `from` made `to`.
meshgen::Options CoarsePan() {
  meshgen::Options o;
  o.nx = 18, o.ny = 10, o.nz = 8, o.ncorner = 6, o.nring = 2, o.nfillet = 2, o.binderN = 15;
  return o;
}

void WritePan(const RunDir &t, const meshgen::Options &o, const std::string &from = "", const std::string &to = "",
              const std::function<void(meshgen::Mesh *)> &binder_edit = nullptr) {
  meshgen::Mesh part = meshgen::BuildPart(o), binder = meshgen::BuildBinder(o);
  meshgen::BendToBinder(o, &part);
  meshgen::BendToBinder(o, &binder);
  meshgen::ShapeBinder(o, &binder);
  if (binder_edit) binder_edit(&binder);
  const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
  ASSERT_TRUE(meshgen::WriteNas(t.Path("QEN_punch_pfg.nas"), h, part));
  ASSERT_TRUE(meshgen::WriteNas(t.Path("QEN_binder_pfg.nas"), h, binder));
  ASSERT_TRUE(meshgen::WriteConfig(t.Path("QEN_config_pfg.txt"), o, meshgen::StrainNode(o, part)));
  if (from.empty()) return;
  std::string config = t.Read("QEN_config_pfg.txt");
  ASSERT_NE(config.find(from), std::string::npos) << from;
  config.replace(config.find(from), from.size(), to);
  t.Write("QEN_config_pfg.txt", config);
}

// What the console tells a user to change, on generated pans run for real:
// a binder short of the rim on one side, a read-only output of an earlier
// run, a binder that ends too soon for the draw bead (5 beyond the rim is
// enough), one that ends so soon nothing lands, with the reaches it names,
// and a tilted binder whose rising side gets no shelf: the wall-angle
// limit named designs those nodes, as smaller radii or a shorter draw bead
// do; a longer shelf does not.
TEST(MainPMXLibrary, GeneratedPansSayWhatToChange) {
  const std::string refused =
      "  the attempt with the draw bead was refused: 6 of its 80 sections found no landing, where 0 (one in a "
      "hundred) may: below 100 sections one without a landing refuses the attempt; the design went on without the "
      "draw bead \n";
  const std::string upper_block =
      "  beyond the wall-angle limit, no shelf fits: the upper block alone falls below the landing: ";
  const std::string hint = "    a wall-angle limit (line 7, value 3, now 80) of 90 designs them \n";
  const std::string longer =
      " profiles without a landing are longer, at the end of their traces, than 1.5 times the material that feeds "
      "them, so they would land beyond the binder's edge: a binder that reaches ";
  const struct {
    const char *name;
    std::function<void(meshgen::Options *)> shape;
    std::string from, to;  // configuration text replaced
    bool read_only_output;
    int rc;
    std::vector<std::string> lines, absent;
  } cases[] = {
      {"binder 1 inside the rim on +x", [](meshgen::Options *o) { o->marginPlusX = -1.0; }, "", "", false, 10,
       {"ERROR: part solve: the solver returned status 511 (./qenLibPart.sum: Nodes detected outside the Curved "
        "Binder, 181 nodes listed; Failure in projecting Part onto Binder; The Binder is too small to cover the "
        "Part): 181 of the 181 nodes listed stand over no binder, up to 1 beyond its edge in top view: the solve "
        "needs a binder under the whole part, and under it as it unfolds; use a binder under the whole part that "
        "reaches beyond it on every side \n"},
       {}},
      {"read-only output of an earlier run", [](meshgen::Options *) {}, "", "", true, 10,
       {"ERROR: part solve: the solver returned status 2713 (./qenLibPart.sum: Error: output file already exists as "
        "READ-ONLY. Please rename the file or change file properties. RIRUZIDI3V was stopped.): ./qenLibPart.kmo, "
        "left by an earlier run, is read-only; remove it or make it writable \n"},
       {}},
      {"binder 4 beyond the rim", [](meshgen::Options *o) { o->margin = 4.0; }, "", "", false, 0,
       {"Boundary nodes with a profile: 8 of 80 \n", refused,
        "    6 sections without a landing would land beyond the binder's edge: a binder that reaches 0.09 further "
        "along their sections, or a draw-bead distance (line 7, value 5, now 1.5) of 1.54, moves them onto it \n",
        "    without the draw bead, 72 sections without a landing would land beyond the binder's edge: a binder that "
        "reaches 4.54 further along their sections moves them onto it \n"},
       {}},
      {"binder 5 beyond the rim", [](meshgen::Options *o) { o->margin = 5.0; }, "", "", false, 0,
       {"Boundary nodes with a profile: 66 of 80 \n"}, {"refused"}},
      {"binder 3 beyond the rim", [](meshgen::Options *o) { o->margin = 3.0; }, "", "", false, 3,
       {"  with the draw bead, 18" + longer + "1.09 further along their sections moves them onto it; a draw-bead "
        "distance (line 7, value 5, now 1.5) does not: at 1.88, which balances them at the ends of their traces, the "
        "attempt with the draw bead leaves 16 sections without a landing \n  without it, 80" + longer +
        "5.54 further along their sections moves them onto it \n",
        "  most sections without a landing would land beyond the binder's edge: use a binder that reaches 5.54 "
        "further along their sections \n"},
       {"less raise", "change the largest raise"}},
      {"tilted binder", [](meshgen::Options *o) { o->binderTilt = 5.0; }, "", "", false, 0,
       {"Boundary nodes with a profile: 68 of 80 \n", upper_block + "3, GRID 1313-1315 \n" + hint}, {}},
      {"tilted binder, radius 2 of 0.25", [](meshgen::Options *o) { o->binderTilt = 5.0; }, "0.5 0.5 1.0",
       "0.5 0.25 1.0", false, 0, {"Boundary nodes with a profile: 67 of 80 \n"}, {"wall-angle limit, no shelf"}},
      {"tilted binder, draw bead 1", [](meshgen::Options *o) { o->binderTilt = 5.0; }, " 1.0 1.5\n", " 1.0 1.0\n",
       false, 0, {"Boundary nodes with a profile: 69 of 80 \n"}, {"wall-angle limit, no shelf"}},
      {"tilted binder, wall-angle limit 90", [](meshgen::Options *o) { o->binderTilt = 5.0; }, "13 2.0 80 ",
       "13 2.0 90 ", false, 0,
       {"Boundary nodes with a profile: 69 of 80 \n  trimmed as a near-duplicate of a neighbour: 11, GRID 1313, 1315, "},
       {"wall-angle limit, no shelf"}},
      {"tilted binder, largest shelf 3", [](meshgen::Options *o) { o->binderTilt = 5.0; }, "\n2.0 0.01", "\n3.0 0.01",
       false, 0, {upper_block + "3, GRID 1313-1315 \n" + hint}, {}},
  };
  for (const auto &c : cases) {
    RunDir t;
    meshgen::Options o = CoarsePan();
    c.shape(&o);
    WritePan(t, o, c.from, c.to);
    if (c.read_only_output) {
      t.Write("qenLibPart.kmo", "an earlier run's\n");
      ASSERT_EQ(chmod(t.Path("qenLibPart.kmo").c_str(), 0444), 0);
    }
    t.Run("QEN_profile_pfg.txt");
    EXPECT_EQ(t.rc, c.rc) << c.name << "\n" << t.out;
    for (const std::string &line : c.lines) EXPECT_NE(t.out.find(line), std::string::npos) << c.name << "\n" << t.out;
    for (const std::string &text : c.absent) EXPECT_EQ(t.out.find(text), std::string::npos) << c.name << "\n" << t.out;
  }
}

// The part file's node labels moved up by `shift`, in its GRID cards and
// in the element cards that name them (8-column fields).
void ShiftPartLabels(const RunDir &t, int shift) {
  std::string text = t.Read("QEN_punch_pfg.nas"), out;
  auto field = [&](std::string *line, std::size_t at) {
    const std::string f = line->substr(at, 8);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8d", std::atoi(f.c_str()) + shift);
    line->replace(at, 8, buf);
  };
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    if (line.compare(0, 4, "GRID") == 0) field(&line, 8);
    const int corners = line.compare(0, 6, "CQUAD4") == 0 ? 4 : line.compare(0, 6, "CTRIA3") == 0 ? 3 : 0;
    for (int k = 0; k < corners; ++k) field(&line, 24 + 8 * std::size_t(k));
    out += line + "\n";
    start = end == std::string::npos ? text.size() : end + 1;
  }
  t.Write("QEN_punch_pfg.nas", out);
}

// A binder that does not cover the part as the solve lays the part on it
// says where the nodes the solver lists stand over it: a pocket 6 deep and
// 2 wide over a flat binder 5 beyond its rim unfolds beyond the binder,
// every node listed standing over it; a ring binder, with no cells under
// the middle of the face, leaves the nodes there over none. The solver
// lists nodes by their order in its input, not by label: with the part's
// labels moved the line stays the same.
TEST(MainPMXLibrary, UncoveredPartSaysWhereTheListedNodesStand) {
  const struct {
    const char *name;
    std::function<void(meshgen::Options *)> shape;
    double hole_x, hole_y;  // half sizes of the binder's hole in top view (0: none)
    int label_shift;        // added to the part's node labels
    std::string line;
  } cases[] = {
      {"deep pocket",
       [](meshgen::Options *o) { o->depth = 6.0, o->width = 2.0, o->radius = 0.8, o->fillet = 0.2, o->margin = 5.0; },
       0.0, 0.0, 0,
       "ERROR: part solve: the solver returned status 19 (./qenLibPart.sum: Some nodes detected outside the Curved "
       "Binder; Please try to extend the curved binder, 10 nodes listed): the 10 nodes listed stand over the "
       "binder, the nearest 5 inside its edge in top view, but the solve needs a binder under the part as it "
       "unfolds it onto the binder, and that carries them beyond its edge; use a binder that reaches further "
       "beyond them \n"},
      {"ring binder", [](meshgen::Options *o) { o->margin = 4.0; }, 5.0, 3.0, 0,
       "Nodes detected outside the Curved Binder, 375 nodes listed; Failure in projecting Part onto Binder; The "
       "Binder is too small to cover the Part): 375 of the 375 nodes listed stand over no binder, up to 2.85 beyond "
       "its edge in top view: the solve needs a binder under the whole part, and under it as it unfolds; use a "
       "binder under the whole part that reaches beyond it on every side \n"},
      {"ring binder, part labels from 10001", [](meshgen::Options *o) { o->margin = 4.0; }, 5.0, 3.0, 10000,
       "Nodes detected outside the Curved Binder, 375 nodes listed; Failure in projecting Part onto Binder; The "
       "Binder is too small to cover the Part): 375 of the 375 nodes listed stand over no binder, up to 2.85 beyond "
       "its edge in top view: the solve needs a binder under the whole part, and under it as it unfolds; use a "
       "binder under the whole part that reaches beyond it on every side \n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RunDir t;
    meshgen::Options o = CoarsePan();
    c.shape(&o);
    WritePan(t, o, "", "", [&](meshgen::Mesh *b) {
      std::vector<std::array<int, 4>> kept;
      for (const auto &q : b->quads) {
        double x = 0.0, y = 0.0;
        for (int k : q) x += b->nodes[std::size_t(k)].x / 4.0, y += b->nodes[std::size_t(k)].y / 4.0;
        if (!(std::fabs(x) < c.hole_x && std::fabs(y) < c.hole_y)) kept.push_back(q);
      }
      b->quads = kept;
    });
    if (c.label_shift != 0) ShiftPartLabels(t, c.label_shift);
    t.Run("QEN_profile_pfg.txt");
    EXPECT_EQ(t.rc, 10) << t.out;
    EXPECT_NE(t.out.find(c.line), std::string::npos) << t.out;
  }
}

// The value after `phrase` (the first after `from`) in the console text,
// NaN when it is not there.
double ValueAfter(const std::string &out, const std::string &phrase, const std::string &from = "") {
  const std::size_t start = out.find(from);
  const std::size_t at = start == std::string::npos ? start : out.find(phrase, start);
  return at == std::string::npos ? std::nan("") : std::strtod(out.c_str() + at + phrase.size(), nullptr);
}

int NodesWithProfile(const std::string &out) {
  const double n = ValueAfter(out, "Boundary nodes with a profile: ");
  return std::isnan(n) ? -1 : int(n);
}

// Over a binder whose outer edge turns down, 2 straight down or at 60
// degrees 2 out, no design is dropped for failing the file's tests: chains
// land where their final straights lie on the binder, never down a face
// they cannot follow, and the files written pass the checker against that
// binder. The sections that balance only down the face are named for it,
// and they are those the level binder of the same reach, with the draw
// bead, leaves without a landing beyond its edge, with the reach it names
// (the blank of the part solve moves with the turned edge by up to 0.1).
TEST(MainPMXLibrary, ABinderEdgeTurningDownDropsNoDesign) {
  const struct {
    double margin, drop, angle;
    int profiles;
  } cases[] = {
      {3.0, 2.0, 90.0, 50},
      {3.5, 2.0, 90.0, 58},
      {4.0, 2.0, 90.0, 70},
      {3.0, 3.4641, 60.0, 56},
  };
  const std::string no_straight = "no landing: it balances only where its final straight cannot lie on the binder";
  const std::string reach = "a binder that reaches ";
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.margin) + " beyond, " + std::to_string(c.angle) + " degrees");
    RunDir t;
    meshgen::Options o = CoarsePan();
    o.margin = c.margin;
    o.edgeDrop = c.drop;
    o.edgeAngle = c.angle;
    WritePan(t, o);
    t.Run("QEN_profile_pfg.txt");
    EXPECT_EQ(t.rc, 0) << t.out;
    EXPECT_EQ(NodesWithProfile(t.out), c.profiles) << t.out;
    EXPECT_EQ(t.out.find("fails the file's tests"), std::string::npos) << t.out;
    pfcheck::Report report;
    const pfcheck::Inputs in{t.Path("QEN_profile_pfg.txt"), t.Path("testlin.lin"), t.Path("QEN_punch_pfg.nas"),
                             t.Path("QEN_binder_pfg.nas")};
    EXPECT_TRUE(pfcheck::CheckOutputs(in, &report)) << (report.errors.empty() ? "" : report.errors.front());
    if (c.angle != 90.0) continue;
    RunDir level;
    o.edgeDrop = 0.0;
    WritePan(level, o);
    level.Run("QEN_profile_pfg.txt");
    const double beyond = ValueAfter(level.out, "    ", "the attempt with the draw bead was refused");
    const double level_reach = ValueAfter(level.out, reach);
    const double named = ValueAfter(t.out, "): ", no_straight);
    if (std::isnan(beyond) || level_reach <= 0.1) {
      EXPECT_EQ(t.out.find(no_straight), std::string::npos) << t.out << level.out;
      continue;
    }
    EXPECT_EQ(named, beyond) << t.out << level.out;
    EXPECT_NEAR(ValueAfter(t.out, reach, no_straight), level_reach, 0.05) << t.out << level.out;
  }
}

// Over a binder 3.75 beyond the rim whose edge turns 2 down through a
// fillet of radius 1, the raise stops at 0.75: the sections left there
// balance only beyond their landings, on the fillet, and a raise, which
// lengthens their chains at every landing, only moves that balance further
// on. The run writes what the run with a largest raise of 0.75 writes.
TEST(MainPMXLibrary, TheRaiseStopsWhereTheSectionsLeftBalanceOnlyBeyondTheirLandings) {
  meshgen::Options o = CoarsePan();
  o.margin = 3.75, o.edgeDrop = 2.0, o.edgeFillet = 1.0;
  RunDir t, lower;
  WritePan(t, o);
  WritePan(lower, o, "\n0.5 0.5 1.0 ", "\n0.5 0.5 0.75 ");
  t.Run("QEN_profile_pfg.txt");
  lower.Run("QEN_profile_pfg.txt");
  ASSERT_EQ(t.rc, 0) << t.out;
  EXPECT_EQ(NodesWithProfile(t.out), 48) << t.out;
  EXPECT_NE(t.out.find("the foot of a face or an edge turning away): 28, "), std::string::npos) << t.out;
  EXPECT_TRUE(t.Read("QEN_profile_pfg.txt") == lower.Read("QEN_profile_pfg.txt")) << "the profile files differ";
}

// The hints' values followed: the run that takes the value a hint names
// lands more of the generator's pan than the run that named it. A binder 4
// beyond the rim: the reach or the draw bead its refused attempt names, or
// the reach its second attempt names; a pan 8 deep, which lands nothing:
// the draw bead and the second attempt's reach; a radius 2 of 20, which
// finds room nowhere: the radius its last line names; a binder 3 beyond
// the rim, which lands nothing: the reach its counts and its last line name.
TEST(MainPMXLibrary, HintedValuesLandMoreNodes) {
  const std::string reach = "a binder that reaches ", bead = "(line 7, value 5, now 1.5) of ";
  const std::string second = "    without the draw bead, ";
  const std::string radius = "change radius 2 (line 6, value 2, now 20) to ";
  const struct {
    const char *name;
    double margin, depth;
    const char *from, *to;  // configuration text replaced
    std::string phrase;     // the hint followed
    std::string after;      // the line it stands in
    int rc;
  } hints[] = {
      {"binder's reach, first attempt", 4.0, 3.0, "", "", reach, "", 0},
      {"draw bead", 4.0, 3.0, "", "", bead, "", 0},
      {"binder's reach, second attempt", 4.0, 3.0, "", "", reach, second, 0},
      {"draw bead, a deep pan", 8.0, 8.0, "", "", bead, "", 3},
      {"binder's reach, second attempt, a deep pan", 8.0, 8.0, "", "", reach, second, 3},
      {"radius 2", 8.0, 3.0, "0.5 0.5 1.0", "0.5 20 1.0", radius, "", 3},
      {"binder's reach, first attempt, nothing lands", 3.0, 3.0, "", "", reach, "  with the draw bead, ", 3},
      {"binder's reach, last line", 3.0, 3.0, "", "", reach, "use ", 3},
  };
  for (const auto &h : hints) {
    RunDir hinted;
    meshgen::Options o = CoarsePan();
    o.margin = h.margin;
    o.depth = h.depth;
    WritePan(hinted, o, h.from, h.to);
    hinted.Run("QEN_profile_pfg.txt");
    EXPECT_EQ(hinted.rc, h.rc) << h.name << "\n" << hinted.out;
    const double value = ValueAfter(hinted.out, h.phrase, h.after);
    ASSERT_FALSE(std::isnan(value)) << h.name << "\n" << hinted.out;
    RunDir following;
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    if (h.phrase == bead) {
      WritePan(following, o, " 1.0 1.5\n", std::string(" 1.0 ") + text + "\n");
    } else if (h.phrase == radius) {
      WritePan(following, o, h.from, std::string("0.5 ") + text + " 1.0");
    } else {
      o.margin += value;
      WritePan(following, o);
    }
    following.Run("QEN_profile_pfg.txt");
    EXPECT_EQ(following.rc, 0) << h.name << " " << text << "\n" << following.out;
    EXPECT_GT(NodesWithProfile(following.out), NodesWithProfile(hinted.out) + 40)
        << h.name << " " << text << "\n" << hinted.out << following.out;
  }
}

// A binder 2 beyond the rim whose edge turns down through a fillet of
// radius 1 leaves the flat too short for the shapes: they have no room.
// A smaller radius 2 fits a shape at the run's raise, but with it the raise
// steps differently and few land: the run names no radius then, and the
// radius it would have named lands 5 sections, fewer than the 20 without
// room.
TEST(MainPMXLibrary, ARadiusIsNamedOnlyWhereItLandsTheShapesWithoutRoom) {
  meshgen::Options o = CoarsePan();
  o.length = 13.0, o.width = 9.0, o.depth = 2.0, o.radius = 0.5, o.fillet = 0.5;
  o.margin = 2.0, o.edgeDrop = 2.5, o.edgeFillet = 1.0, o.binderSize = 0.3;
  RunDir t;
  WritePan(t, o);
  t.Run("QEN_profile_pfg.txt");
  EXPECT_NE(t.out.find("with the draw bead, 20 profiles without a landing have no room or no wall for their shape"),
            std::string::npos)
      << t.out;
  EXPECT_EQ(t.out.find("radius 2 (line 6"), std::string::npos) << t.out;
  EXPECT_EQ(t.out.find("radius 1 (line 6"), std::string::npos) << t.out;
  // 0.13, the radius 2 that fits their shapes at the run's raise.
  RunDir smaller;
  WritePan(smaller, o, "\n0.5 0.5 ", "\n0.5 0.13 ");
  smaller.Run("QEN_profile_pfg.txt");
  EXPECT_LT(NodesWithProfile(smaller.out), 20) << smaller.out;
}

// A hint followed lands the sections it names: the run that takes its
// value leaves none of them without a landing. The draw bead the re-run
// design shows to land them (a binder 4 beyond the rim) makes the attempt
// with it stand; where the re-run does not (3 beyond), the run at that
// bead leaves the sections the line says, and the binder's reach it names
// instead lands them. Over a binder tilted 8 degrees, rising away on +x,
// the reach comes with its figure for the sections it moves, and the
// figure for those the attempt with the draw bead leaves makes it stand.
// Over the deep dish on a binder crowned with radius 60 both ways the
// reach named for the attempt without the draw bead lands all its 112
// sections on the binder as it goes on, falling ever steeper, with the
// blank lying further out on the larger binder. On an L-shaped
// pan (a notch of corner radius 1) the raise stops at 0.75, where one of
// its 124 sections is left without a landing; a raise of 1 lands it, and
// so does the draw bead named. The largest raise named for the sections
// the attempt with the draw bead leaves shorter than their material is
// one at which that attempt stands (the deep dish, its binder 6.06 beyond
// the rim: at 1.5 four others are left); where none does (the dish 1.2
// deep) the line says how many sections the attempt is still refused
// with, and the run that follows it says the same. Sections that balance
// only where no final straight lies on the binder land with the hint
// they are named with: the largest raise over an edge turning down
// through a fillet, the reach over one turning straight down 3 beyond
// the rim, and the draw bead over one turning down at 60 degrees, with
// which its 56 profiles become 60.
TEST(MainPMXLibrary, HintsFollowedLandWhatTheyName) {
  enum Follow { kBead, kReach, kRaise };
  const std::string bead = "a draw-bead distance (line 7, value 5, now 1.5) ";
  const std::string reach = "a binder that reaches ";
  const auto dish = [](meshgen::Options *o) {
    // The deep dish on a binder crowned with radius 60 both ways.
    *o = meshgen::Options{};
    o->length = 20.0, o->width = 14.0, o->radius = 3.0, o->depth = 2.5, o->fillet = 0.3, o->rimFillet = 0.8;
    o->nx = 36, o->ny = 22, o->nz = 6, o->ncorner = 12;
    o->binderRadius = o->binderRadiusY = -60.0;
    o->margin = 4.0;
  };
  const auto dish_at = [dish](double depth, double margin) {
    return [=](meshgen::Options *o) {
      dish(o);
      o->depth = depth;
      o->margin = margin;
    };
  };
  const std::string raise = "a largest raise (line 6, value 3, now 1) of ";
  const std::string shorter = " sections without a landing are shorter than the material they balance wherever "
                              "they land: " + raise;
  const auto lpan = [](meshgen::Options *o) {
    o->notchLength = o->notchWidth = 3.0;
    o->radius = 1.0;
    o->margin = 5.0;
    o->nx = 28, o->ny = 18, o->nz = 8, o->ncorner = 8, o->nring = 2, o->nfillet = 2, o->binderN = 15;
  };
  // A binder 4 beyond the rim whose edge turns 2.5 down through a fillet of
  // radius 1.5: its sections balance only on the fillet, and a raise
  // lands them on the flat before it.
  const auto fillet_edge = [](meshgen::Options *o) {
    o->length = 13.0, o->width = 9.0, o->depth = 2.0, o->radius = 0.5, o->fillet = 0.5;
    o->margin = 4.0, o->edgeDrop = 2.5, o->edgeFillet = 1.5, o->binderSize = 0.3;
  };
  const auto turned_edge = [](double margin, double drop, double angle) {
    return [=](meshgen::Options *o) { o->margin = margin, o->edgeDrop = drop, o->edgeAngle = angle; };
  };
  const std::string no_straight = "no landing: it balances only where its final straight cannot lie on the binder";
  const struct {
    const char *name;
    std::function<void(meshgen::Options *)> shape;
    std::string line;             // printed by the run the hint comes from
    std::string phrase, after;    // the value followed: after `phrase`, from `after` on
    Follow follow;
    std::string followed;         // printed by the run that follows it, or empty
    bool named_land;              // the named sections land in it
  } cases[] = {
      {"draw bead, 4 beyond the rim", [](meshgen::Options *o) { o->margin = 4.0; },
       "0.09 further along their sections, or " + bead + "of 1.54, moves them onto it \n", bead + "of ", "", kBead,
       "Boundary nodes with a profile: 70 of 80 \n", true},
      {"draw bead, 3 beyond the rim", [](meshgen::Options *o) { o->margin = 3.0; },
       "    18 sections without a landing would land beyond the binder's edge: a binder that reaches 1.09 further "
       "along their sections moves them onto it; " + bead + "does not: at 1.88, which balances them at the ends of "
       "their traces, the attempt with the draw bead leaves 16 sections without a landing \n",
       "does not: at ", "", kBead, "the attempt with the draw bead was refused: 16 of its 80 sections", false},
      {"reach instead, 3 beyond the rim", [](meshgen::Options *o) { o->margin = 3.0; }, "", reach,
       "    18 sections", kReach, "", true},
      {"reach, tilted 8 degrees", [](meshgen::Options *o) { o->margin = 3.0, o->binderTilt = 8.0; },
       "    without the draw bead, 78 sections without a landing would land beyond the binder's edge: a binder that "
       "reaches 6.45 further along their sections moves 63 of them onto it; for the other 15 none is found: on the "
       "line of the binder's edge their shapes find no wall before they balance \n",
       reach, "    without the draw bead", kReach, "", true},
      {"reach with the draw bead, tilted 8 degrees", [](meshgen::Options *o) { o->margin = 2.75, o->binderTilt = 8.0; },
       "    13 sections without a landing would land beyond the binder's edge: a binder that reaches 2.67 further "
       "along their sections moves them onto it; ",
       reach, "    13 sections", kReach, "Boundary nodes with a profile: 64 of 80 \n", true},
      {"reach over a binder crowned both ways", dish,
       "    without the draw bead, 112 sections without a landing would land beyond the binder's edge: a binder that "
       "reaches 2.09 further along their sections moves them onto it \n",
       reach, "    without the draw bead", kReach, "Boundary nodes with a profile: 114 of 164 \n", true},
      {"largest raise over an edge turning down through a fillet", fillet_edge,
       "    a largest raise (line 6, value 3, now 1) of 1.5 lands them before it \n", raise, no_straight, kRaise, "",
       true},
      {"reach over an edge turning straight down, 3 beyond the rim", turned_edge(3.0, 2.0, 90.0),
       "    a binder that reaches 1.1 further along their sections lands them before it \n", reach, no_straight, kReach,
       "", true},
      {"draw bead over an edge turning down at 60 degrees", turned_edge(3.0, 3.4641, 60.0),
       "Boundary nodes with a profile: 56 of 80 \n  " + no_straight + " (over a bead, a step, the foot of a face or "
       "an edge turning away): 4, GRID 1308, \n    1320, 1348, 1360 \n    " + bead + "of 1.54 lands them before it \n",
       bead + "of ", no_straight, kBead,
       "Boundary nodes with a profile: 60 of 80 \n  no landing at the largest raise (1); a raise", false},
      {"draw bead for a raise not tried, L-shaped pan", lpan,
       "  no landing at the raise 0.75, short of the largest raise 1 (the design stops raising once no more than one "
       "in a hundred of its sections, 1 of 124, finds no landing with the draw bead); a raise of 1 lands them: 1, GRID "
       "2333 \n    " + bead + "of 1.21 lands them \n",
       bead + "of ", "    ", kBead, "", true},
      {"largest raise, the attempt with the draw bead standing", dish_at(2.5, 6.06), "    40" + shorter +
       "1.75 lands them \n", raise, "    40", kRaise, "Boundary nodes with a profile: 84 of 164 \n", true},
      {"largest raise, the attempt with the draw bead still refused", dish_at(1.2, 8.0), "    164" + shorter +
       "2 lands 42 of them, but the attempt with the draw bead is still refused there: it leaves 122 of its 164 "
       "sections without a landing, and the design goes on without the draw bead \n", raise, "    164", kRaise,
       "  the attempt with the draw bead was refused: 122 of its 164 sections found no landing", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RunDir hinted;
    meshgen::Options o = CoarsePan();
    c.shape(&o);
    WritePan(hinted, o);
    hinted.Run("QEN_profile_pfg.txt");
    EXPECT_NE(hinted.out.find(c.line), std::string::npos) << hinted.out;
    const double value = ValueAfter(hinted.out, c.phrase, c.after);
    ASSERT_FALSE(std::isnan(value)) << hinted.out;
    RunDir following;
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    if (c.follow == kBead) {
      WritePan(following, o, " 1.0 1.5\n", std::string(" 1.0 ") + text + "\n");
    } else if (c.follow == kRaise) {
      WritePan(following, o, "\n0.5 0.5 1.0 ", std::string("\n0.5 0.5 ") + text + " ");
    } else {
      o.margin += value;
      WritePan(following, o);
    }
    following.Run("QEN_profile_pfg.txt");
    EXPECT_NE(following.out.find(c.followed), std::string::npos) << text << "\n" << following.out;
    if (c.follow == kRaise && c.named_land) {
      EXPECT_EQ(following.out.find("refused"), std::string::npos) << text << "\n" << following.out;
    }
    if (c.named_land) {
      EXPECT_EQ(following.rc, 0) << text << "\n" << following.out;
      EXPECT_EQ(following.out.find("  no landing"), std::string::npos) << text << "\n" << following.out;
    }
  }
}

// Over the flat grid on its binder no section lands within the largest
// raise; a raise of 1.25 lands them all, and so does the largest raise the
// cause line names.
TEST(MainPMXLibrary, LargestRaiseThatLandsIsNamed) {
  std::string outs[2];
  for (int k = 0; k < 2; ++k) {
    RunDir t;
    t.Write("QEN_punch_pfg.nas", PartNas(Part::flat));
    t.Write("QEN_binder_pfg.nas", GridNas(8, 8, 0.0f, -2.0f, -2.0f));
    t.Write("QEN_config_pfg.txt", ConfigText("./", kMaterial, k == 0 ? kDesign : "0.5 0.5 1.25 1.0 0.4"));
    t.Run("QEN_profile_pfg.txt");
    EXPECT_EQ(t.rc, k == 0 ? 3 : 0) << t.out;
    outs[k] = t.out;
  }
  EXPECT_NE(outs[0].find("Boundary nodes with a profile: 0 of 16 \n  no landing at the largest raise (1); a raise of "
                         "1.25 lands them: 16, GRID 1-6, 10-11, 15-16, 20-25 \n    a largest raise (line 6, value 3, "
                         "now 1) of 1.25 lands them \n"),
            std::string::npos)
      << outs[0];
  EXPECT_NE(outs[1].find("Boundary nodes with a profile: 8 of 16 \n  trimmed as a near-duplicate of a neighbour: 8, "),
            std::string::npos)
      << outs[1];
  EXPECT_EQ(outs[1].find("  no landing"), std::string::npos) << outs[1];
}

// A pan deeper than its binder can feed (depth 8, 8 of binder beyond the
// rim): no raise lands a profile, so a largest raise of 1e30 stops where no
// raise can, and the run ends at once with code 3 saying so.
TEST(MainPMXLibrary, UnboundedRaiseStopsWhereNoRaiseLands) {
  RunDir t;
  meshgen::Options o = CoarsePan();
  o.depth = 8.0;
  WritePan(t, o, "0.5 0.5 1.0 ", "0.5 0.5 1e30 ");
  const auto start = std::chrono::steady_clock::now();
  t.Run("QEN_profile_pfg.txt");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(t.rc, 3);
  // The first attempt lands some of its 80 and takes back the step that
  // loses landings; the second, without draw bead, lands none and rises
  // until no raise can land one.
  for (const char *line :
       {"  with the draw bead, 60 profiles without a landing are longer, at the end of their traces,",
        "  without it, 80 profiles without a landing are longer, at the end of their traces,",
        "  the raise stopped at 12.5, short of the largest raise: no larger raise lands a profile"})
    EXPECT_NE(t.out.find(line), std::string::npos) << line << "\n" << t.out;
}

// The bundled example through the binder solve and both part solves.
TEST(MainPMXLibrary, ExampleRunMovesTheTargetStrainTowardsTheRequest) {
  RunDir t;
  for (const char *name : {"QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt"})
    fs::copy_file(fs::path(QEN_EXAMPLES) / "pfgen" / name, t.dir / name);
  std::vector<double> miss;
  // Configuration line 7: node 729, strain 2.0.
  t.solver.after_load = [&](Model *m, int) { miss.push_back(StrainMiss(m, 729, 2.0)); };
  t.Run("QEN_profile_pfg.txt");
  ASSERT_EQ(t.rc, 0) << t.out;
  EXPECT_EQ(t.out,
            "Profile generation in progress \n"
            "Prescribed strain at node 729 of the part file (GRID 729 at 0.000000 0.000000 3.000000) \n"
            "Boundary nodes with a profile: 116 of 152 \n"
            "  trimmed as a near-duplicate of a neighbour: 36, GRID 4055-4056, 4058-4059, 4076-4077, 4089-4094, "
            "4096-4098, 4100, \n"
            "    4113-4114, 4131-4132, 4134-4135, 4152-4153, 4165-4170, 4172-4174, 4176, 4189-4190 \n");
  for (const std::string &f : kSolverFiles) EXPECT_FALSE(t.Exists(f)) << f;
  // The rim already sits on the binder, so only the design moved the part:
  // up by R1 = 0.5, then by steps of (R1 + R2) / 4 within the largest raise
  // 1.0 (configuration line 6). Designed profiles of five segments follow.
  const std::string profiles = t.Read("QEN_profile_pfg.txt");
  ASSERT_EQ(profiles.rfind(kProfileHeader, 0), 0u);
  const float raise = -std::strtof(profiles.c_str() + std::string(kProfileHeader).size(), nullptr);
  EXPECT_GE(raise, 0.5f);
  EXPECT_LE(raise, 1.0f);
  EXPECT_FLOAT_EQ(std::fmod(raise - 0.5f, 0.25f), 0.0f) << raise;
  std::size_t chains = 0;
  for (std::size_t at = profiles.find(" \n5 \n"); at != std::string::npos; at = profiles.find(" \n5 \n", at + 1))
    ++chains;
  EXPECT_GT(chains, 0u);
  ASSERT_EQ(t.solver.calls.size(), 3u);
  EXPECT_EQ(t.solver.calls[0].input, "./qenLibPart-binder.kmi");
  // The second part solve reads the first one's result from its own
  // output path before it writes it anew.
  const std::vector<std::string> calls_vi = {BlockVILine(t.solver.calls[1].kmi), BlockVILine(t.solver.calls[2].kmi)};
  EXPECT_EQ(calls_vi[0].substr(0, 2), "0 ");
  EXPECT_EQ(calls_vi[1].substr(0, 10), "1 729 729 ") << calls_vi[1];
  EXPECT_NE(calls_vi[1].find(" \"./qenLibPart.kmo\" 0"), std::string::npos) << calls_vi[1];
  EXPECT_EQ(t.solver.calls[2].output, "./qenLibPart.kmo");
  ASSERT_EQ(miss.size(), 2u);
  EXPECT_LT(miss[1], miss[0]) << "first " << miss[0] << ", second " << miss[1];
  // As a designer reads the files: every profile falls from its node and
  // ends on the binder.
  pfcheck::Report report;
  const pfcheck::Inputs in{(t.dir / "QEN_profile_pfg.txt").string(), (t.dir / "testlin.lin").string(),
                           (t.dir / "QEN_punch_pfg.nas").string(), (t.dir / "QEN_binder_pfg.nas").string()};
  EXPECT_TRUE(pfcheck::CheckOutputs(in, &report)) << (report.errors.empty() ? "" : report.errors.front());
  EXPECT_GT(report.profiles, 0);
  EXPECT_TRUE(report.on_binder);
  EXPECT_LE(report.largest_rise, 1e-4) << "profile " << report.largest_rise_label;
  EXPECT_EQ(report.overhangs, 0);
}
#endif

}  // namespace
