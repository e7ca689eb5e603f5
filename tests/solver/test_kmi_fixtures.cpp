// The solver on KMI files in the form the profile program writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// Puts a copy of the data file into the test's directory, because the solver writes its .sum file
// beside the model. A data file that cannot be opened gives an empty copy, so the failure shows
// only when the solver reads it.
std::string Fixture(const TempDir &dir, const std::string &name) {
  std::ifstream in(DataPath("kmi_solver/" + name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return dir.Write(name, text.str());
}

}  // namespace

TEST(KmiFixtures, PartWithPrescribedStrain) {
  TempDir dir;
  int status = -1;
  solver_hooks scripted = {[](solver_run *, int *s, void *) { *s = 0; }, nullptr, nullptr, 0, 0, 0, 0};
  // The run comes back filled although the status is not 0, so the values read can still be
  // checked. It belongs to the test until destroy_solver_run.
  solver_run *run = ReadModel(Fixture(dir, "part_quad.kmi"), &status, &scripted);
  // The element checks find no usable reference result beside the fixture.
  EXPECT_EQ(SOLVER_INPUT_WRONG, status) << dir.Read("part_quad.sum");
  EXPECT_EQ(1, run->autobc.autobc_analysis);
  EXPECT_EQ(-2, run->commons.additional_iterations);
  EXPECT_EQ(0, run->commons.undercut_analysis);
  EXPECT_EQ(7, run->curvature.auto_bend_line_is_active);
  EXPECT_EQ(2, run->commons.nmats);
  EXPECT_EQ(22, run->commons.nblck);
  const solver_geometry_data &g = run->geometry_data;
  EXPECT_EQ(10.0, g.x_maximum);
  EXPECT_EQ(8.0, g.y_maximum);
  EXPECT_EQ(2.0, g.z_maximum);
  EXPECT_EQ(0.0, g.z_minimum);
  EXPECT_EQ(8.0, run->finite_elements.nodes_on_blank(2, 3));
  EXPECT_EQ(0.0, run->finite_elements.nodes_on_blank(3, 3));
  // 104 is 10^2 + 2^2, matching x_maximum and z_maximum, so h is about 0.622 and the guess about
  // 0.804. The factor has to be 3.1415 in single precision: the double differs from it by more
  // than EXPECT_DOUBLE_EQ allows.
  double h = (std::sqrt(104.0) - 10.0) * static_cast<double>(3.1415f);
  EXPECT_DOUBLE_EQ(0.5 / h, run->blankholding_force.inverted_initial_guess_for_disp);
  EXPECT_EQ(1, run->autobc.ref_node);
  EXPECT_EQ(5.0, run->autobc.ex);
  EXPECT_EQ(2.5, run->autobc.ey);
  EXPECT_EQ("./qenLibPart.kmo", solver_field_text(run->file_io_numbers.partkmoprevious_for_vellbc));
  EXPECT_EQ(0, run->file_io_numbers.new_kmo_flag);
  EXPECT_EQ(0.03, g.material_properties(1, 12));
  EXPECT_EQ(0.21, g.material_properties(1, 5));
  destroy_solver_run(run);
}

TEST(KmiFixtures, BinderRunSolvesFlat) {
  TempDir dir;
  std::string kmi = Fixture(dir, "binder_grid.kmi");
  std::string kmo = dir.Path("binder_grid.kmo");
  testing::internal::CaptureStdout();
  {
    // The scratch files go to "./".
    WorkIn here(dir.dir.string());
    EXPECT_EQ(0, mainForVell3d(kmi.c_str(), kmo.c_str(), "./", 16384, "pfgen", "binder_grid"));
  }
  // Ends the capture and drops the text. gtest allows one capture of stdout at a time, so it has
  // to end before another test starts one.
  testing::internal::GetCapturedStdout();
  std::string sum = dir.Read("binder_grid.sum");
  EXPECT_TRUE(Contains(sum, "\n\n >>>Advanced Undercut Analysis\n")) << sum;
  EXPECT_TRUE(Contains(sum, " Maximum number of nodes:           9\n")) << sum;
  EXPECT_TRUE(Contains(sum, " Maximum front width:                10\n")) << sum;
  // The flat binder unfolds onto itself.
  EXPECT_TRUE(Contains(sum, " The calculated part surface area  is:      1600.0000 sq. in.\n"
                            " The calculated blank  size  is: .....      1600.0000 sq. in.\n"
                            " The calculated total energy is: .....         0.0000 in.lbs.\n"))
      << sum;
  EXPECT_FALSE(Contains(sum, "merror")) << sum;
  EXPECT_TRUE(dir.Exists("binder_grid.kmo"));
}

TEST(KmiFixtures, DumpCopiesTheFileFromBlockFive) {
  TempDir dir;
  std::string kmi = Fixture(dir, "binder_grid.kmi");
  solver_run *run = create_solver_run();
  ASSERT_EQ(0, chan_open(run, 10, kmi, CHAN_OLD));
  ASSERT_EQ(0, chan_open(run, 11, dir.Path("copy.kmo"), CHAN_UNKNOWN));
  dumpbc(run, 10, 11);
  // Destroying the run closes channel 11, so the copy is complete on disk before it is read.
  destroy_solver_run(run);
  std::string copy = dir.Read("copy.kmo");
  // The copy has to start with this heading, filled with blanks to 80 columns (28 + 52), which
  // shows that the blocks before it were left out.
  EXPECT_EQ(0u, copy.find("block V  Material Properties" + std::string(52, ' ') + "\n"));
  EXPECT_TRUE(Contains(copy, "BLOCK XXXIII: Transformation Matrix"));
}
