/*
 * Checks the solver's hardening laws and the reading of the blocks that feed them. The curve
 * functions run on small in-memory runs, first as a power law in K and N, then on a table of
 * strain and stress points once solver_select_curve has picked one. The input tests write blocks
 * XXVI and XXVIII to a temporary file, open it on the run's input channel and call udssc_input or
 * twb_input, which fill tables in the run. Failures show as a status and mostly as text on the
 * summary channel, which is closed before its file is read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "element_test_util.h"
#include "solver_hardening.h"
#include "solver_ops.h"

namespace {

const double K = 87000, N = 0.35;

TEST(PowerLaw, TwoKneesAndTheirInverse) {
  SolverRunPtr run = BuildSolverRun(SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_TRUE(run);
  solver_run *r = run.get();
  const double at02 = K * std::pow(0.02, N), at07 = K * std::pow(0.7, N);
  struct Case {
    double ebar, stress, slope;
  };
  // The power law holds between the strains 0.02 and 0.7. Below, stress is proportional to strain,
  // so 0.01 gives half the stress at 0.02. Above, the tangent at 0.7 carries on: 1.4 gives at07 +
  // 0.7 * N * K * 0.7^(N-1) = at07 * (1 + N). The slope expected at 0.01 is the power law's own at
  // 0.02, which is N times that of the straight line.
  const Case cases[] = {
      {0.01, at02 / 2, N * K * std::pow(0.02, N - 1)},
      {0.02, at02, N * K * std::pow(0.02, N - 1)},
      {0.3, K * std::pow(0.3, N), N * K * std::pow(0.3, N - 1)},
      {0.7, at07, N * K * std::pow(0.7, N - 1)},
      {1.4, at07 * (1 + N), N * K * std::pow(0.7, N - 1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ebar);
    EXPECT_NEAR(equ_stress(r, K, c.ebar, N), c.stress, 1e-9 * c.stress);
    EXPECT_NEAR(stress_derivative(r, K, c.ebar, N), c.slope, 1e-9 * c.slope);
    EXPECT_NEAR(stress_strain_ratio(r, K, c.ebar, N), c.stress / c.ebar, 1e-9 * c.stress / c.ebar);
    int status = 0;
    EXPECT_NEAR(inverted_ss_curve(r, &status, K, c.stress, N), c.ebar, 1e-12);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(energy_density(r, c.stress, c.ebar, N), c.stress * c.ebar / (1 + N));
  }
  // At zero strain the ratio is the constant one of the straight part, not 0 / 0.
  EXPECT_DOUBLE_EQ(stress_strain_ratio(r, K, 0, N), K * std::pow(0.02, N - 1));
  EXPECT_EQ(initial_ss_slope(r, K), K);
  EXPECT_EQ(stability_limit(r, N), N);
}

TEST(EquivalentStrain, PlaneStatesWithROne) {
  // The expected values fit e^2 = c0 * (e1^2 + e2^2 + 2 * c1 * e1 * e2 + c2 * g^2): uniaxial
  // strain gives 4/3 * (1 + 0.25 - 0.5) * e^2 = e^2. The long factor is 2/3 in single precision,
  // which is why the tolerance is no tighter than 1e-8.
  const double coef[3] = {0.66666668653488159 * 3 * 2 / 3, 0.5, 0.25};
  const double e = 0.1;
  struct Case {
    const char *name;
    double strain[3], expected;
  };
  const Case cases[] = {
      {"uniaxial", {e, -e / 2, 0}, e},
      {"plane strain", {e, 0, 0}, 2 / std::sqrt(3.0) * e},
      {"equibiaxial", {e, e, 0}, 2 * e},
      {"shear", {0, 0, e}, e / std::sqrt(3.0)},
  };
  for (const Case &c : cases) EXPECT_NEAR(equstn(coef, c.strain, 3), c.expected, 1e-8) << c.name;
  // These coefficients turn the quadratic form negative, 1 + 1 - 4 = -2; the result is then 0 and
  // not the NaN of its root.
  const double odd[3] = {1, -2, 0}, strain[3] = {1, 1, 0};
  EXPECT_EQ(equstn(odd, strain, 3), 0.0);
  EXPECT_NEAR(equ_bending_strain(2, 0.5, 1, 4, 3), 3 * 0.5 / (2 * std::pow(4.0 / 3, 0.75)), 1e-15);
}

TEST(UserCurve, EvaluationsOnTheGivenTable) {
  SolverFixture f = SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  f.curves.push_back({1, {{0, 0}, {0.1, 100}, {0.2, 150}, {0.3, 160}}});
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  solver_run *r = run.get();
  solver_select_curve(r, 1);
  ASSERT_EQ(r->stress_strain_curve.udssc_material_number, 1);
  // The location is the number, from 1, of the point that ends the interval. A strain equal to a
  // point belongs to the interval below it, and strains outside the table are held to the first or
  // last interval, 2 or 4.
  EXPECT_EQ(location_equ_strain(r, -1), 2);
  EXPECT_EQ(location_equ_strain(r, 0.1), 2);
  EXPECT_EQ(location_equ_strain(r, 0.15), 3);
  EXPECT_EQ(location_equ_strain(r, 0.5), 4);
  EXPECT_DOUBLE_EQ(equ_stress(r, 0, 0.15, 0), 125);
  EXPECT_DOUBLE_EQ(equ_stress(r, 0, 0.4, 0), 170);  // extended by the last interval
  EXPECT_DOUBLE_EQ(stress_derivative(r, 0, 0.25, 0), 100);
  EXPECT_DOUBLE_EQ(stress_strain_ratio(r, 0, 0.2, 0), 750);
  EXPECT_DOUBLE_EQ(stress_strain_ratio(r, 0, 0, 0), 0);
  int status = 0;
  EXPECT_DOUBLE_EQ(inverted_ss_curve(r, &status, 0, 125, 0), 0.15);
  EXPECT_DOUBLE_EQ(energy_density(r, 125, 0.15, 0), 0.5 * (0.1 * 100 + 0.05 * (100 + 125)));
  // The last slope of 100 is carried from strain 0.3 to 1, which gives 230: the stress at unit
  // strain, the counterpart of K in K * e^N.
  EXPECT_DOUBLE_EQ(initial_ss_slope(r, 0), 160 + 0.7 * 100);
  // The stress 150 at 0.2 lies between the slopes 500 before and 100 after it, so the slope falls
  // through the stress there.
  EXPECT_DOUBLE_EQ(stability_limit(r, 0), 0.2);
  solver_select_curve(r, 2);
  EXPECT_EQ(r->stress_strain_curve.udssc_material_number, 0);
}

TEST(UserCurve, LimitStrainWithoutAQualifyingPointIsTheLastStrain) {
  SolverFixture f = SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Both intervals rise by 10 per unit strain, far below stresses of 1000 and more, so there is no
  // point where the slope falls through the stress.
  f.curves.push_back({1, {{0, 1000}, {0.5, 1005}, {1.0, 1010}}});
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  solver_select_curve(run.get(), 1);
  EXPECT_EQ(stability_limit(run.get(), 0), 1.0);
}

TEST(UserCurve, FallingCurveStopsWith40AtItsInversion) {
  SolverFixture f = SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  f.curves.push_back({1, {{0, 0}, {0.1, 100}, {0.2, 90}}});
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  solver_select_curve(run.get(), 1);
  ChannelCapture sum(run.get(), SOLVER_SUMMARY);
  EXPECT_DOUBLE_EQ(equ_stress(run.get(), 0, 0.15, 0), 95);
  int status = 0;
  // A stress of 50 is already reached on the rising part, at 0.05, yet the falling interval behind
  // it still stops the inversion.
  inverted_ss_curve(run.get(), &status, 0, 50, 0);
  EXPECT_EQ(status, 40);
  EXPECT_EQ(sum.Text(), " User-defined stress-strain curve is not strictly monotonic.      Vell3d was stopped\n");
}

const char kOtherBlock[] = "block XXV: Something Else\n1 2 3\n************************\n";
const char kSeparator[] = "************************\n";

std::string CurveHeaders(const std::vector<int> &counts) {
  std::string s = "block XXVI:  User Defined Stress-Strain Curves\n";
  for (std::size_t i = 0; i < counts.size(); ++i)
    s += std::to_string(i + 1) + " " + std::to_string(counts[i]) + " 0 0 0 0.0 0.0 \"mat\" \"description\"\n";
  return s;
}

struct InputRun {
  SolverRunPtr run;
  TempDir dir;
  std::string summary;
  explicit InputRun(const std::string &text, int materials = 2) {
    SolverFixture f = SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    f.materials.assign(static_cast<std::size_t>(materials), SolverFixtureMaterial{});
    run = BuildSolverRun(f);
    // The fixture's point counts are released first, so that those a test reads afterwards come
    // from udssc_input.
    solver_array_release(run->stress_strain_curve.number_interpolation_points);
    chan_open(run.get(), run->input_channel, dir.Write("in.kmi", text), CHAN_OLD);
    summary = dir.Path("sum.txt");
    chan_open(run.get(), SOLVER_SUMMARY, summary, CHAN_UNKNOWN);
  }
  // Closing brings the text to the file, so call this after the last solver call that may write to
  // the summary.
  std::string Summary() {
    chan_close(run.get(), SOLVER_SUMMARY, CHAN_KEEP);
    File f(std::fopen(summary.c_str(), "r"));
    return f ? ReadAll(f.get()) : std::string();
  }
};

TEST(CurveInput, ResamplesToTwoHundredPoints) {
  InputRun in(std::string(kOtherBlock) + "*** a comment line\n" + CurveHeaders({2, 0}) +
              "0.0 30000\n0.5, 50000\n" + kSeparator);
  int status = -1, ncurves = -1;
  udssc_input(in.run.get(), &status, &ncurves);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ncurves, 1);
  // The two given points lie on a line of slope 40000. After an added origin the strains start at
  // 0.02 and end at 1.01, beyond the last one given, so the stresses there are 30000 + 0.02 *
  // 40000 = 30800 and 30000 + 1.01 * 40000 = 70400.
  const solver_stress_strain_curve &s = in.run->stress_strain_curve;
  EXPECT_EQ(s.number_interpolation_points(1), 200);
  EXPECT_EQ(s.number_interpolation_points(2), 0);
  ASSERT_EQ(s.eps.size(1), 200);
  EXPECT_EQ(s.eps(1, 1), 0.0);
  EXPECT_EQ(s.sigma(1, 1), 0.0);
  EXPECT_EQ(s.eps(2, 1), 0.02);
  EXPECT_NEAR(s.sigma(2, 1), 30800, 1e-9);
  EXPECT_NEAR(s.eps(200, 1), 1.01, 1e-12);
  EXPECT_NEAR(s.sigma(200, 1), 70400, 1e-7);
  EXPECT_EQ(s.udssc_material_number, 0);
}

TEST(CurveInput, SearchEndsWithoutCurves) {
  struct Case {
    const char *name;
    std::string text;
  };
  // Having no curves is not an error. The search passes over block XXV but ends at XXVII, at
  // XXVIII or at the end of the file; the point counts then exist and are 0, while the curve table
  // is not created.
  const Case cases[] = {
      {"all counts 0", CurveHeaders({0, 0}) + kSeparator},
      {"block XXVIII first", std::string(kOtherBlock) + "block XXVIII: Integration Point Information\n0 0 0\n"},
      {"block XXVII first", "block XXVII: Forming Limit Curves\n"},
      {"end of file", kOtherBlock},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    InputRun in(c.text);
    int status = -1, ncurves = -1;
    udssc_input(in.run.get(), &status, &ncurves);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ncurves, 0);
    EXPECT_FALSE(in.run->stress_strain_curve.eps.exists());
    EXPECT_EQ(in.run->stress_strain_curve.number_interpolation_points(1), 0);
  }
}

TEST(CurveInput, UndefinedCurvesStopWith20) {
  const std::string cases[] = {
      CurveHeaders({-2, 0}),
      CurveHeaders({1, 0}) + "0.0 30000\n",
      CurveHeaders({3, 0}) + "0.0 30000\n0.5 40000\n0.5 50000\n",
      CurveHeaders({2, 0}) + "0.0 30000\n",
  };
  for (const std::string &text : cases) {
    SCOPED_TRACE(text);
    InputRun in(text + kSeparator);
    int status = 0, ncurves = 0;
    udssc_input(in.run.get(), &status, &ncurves);
    EXPECT_EQ(status, 20);
    EXPECT_NE(in.Summary().find("XXVI"), std::string::npos);
  }
}

TEST(CurveInput, AllocationFailuresAndTheirLines) {
  struct Case {
    int code;
    const char *title;
  };
  const Case cases[] = {{41, "*** ERROR in input block # 26 : dealing with UDSSC"},
                        {42, "*** ERROR in input block # 26 : dealing with UDSSC"},
                        {43, "***ERROR in input block #26 : dealing with UDSSC"},
                        {44, "***ERROR in input block #26 : dealing with UDSSC"},
                        {45, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    InputRun in(CurveHeaders({2, 0}) + "0.0 30000\n0.5 50000\n" + kSeparator);
    in.run->hooks.fail_allocation = c.code;
    int status = 0, ncurves = 0;
    udssc_input(in.run.get(), &status, &ncurves);
    EXPECT_EQ(status, c.code);
    const std::string expected =
        c.title ? "\n " + std::string(c.title) + "\n merror =  " + std::to_string(c.code) +
                      "memory was not allocated for the tables\n\n"
                : "";
    EXPECT_EQ(in.Summary(), expected);
  }
}

// Three quadrilaterals: 1 of material 3, 2 and 3 welded (negative material).
std::string WeldInput(const std::string &entries, int count = 2) {
  return std::string(kOtherBlock) + "block XXVIII: Integration Point Information\n" + std::to_string(count) +
         " 0 0 0.0 0.0\n" + entries + kSeparator;
}

SolverFixture WeldFixture() {
  SolverFixture f = SolverGridMesh(1, 3, 1);
  f.materials.assign(3, SolverFixtureMaterial{});
  f.elements[0].material = 3;
  f.elements[1].material = -1;
  f.elements[2].material = -2;
  return f;
}

struct WeldRun : InputRun {
  explicit WeldRun(const std::string &text) : InputRun("") {
    // The base class has already built a run and opened its files. This run takes its place, so
    // both channels have to be opened again on it.
    run = BuildSolverRun(WeldFixture());
    run->tailored_welded_blank.n_twb = 2;
    chan_open(run.get(), run->input_channel, dir.Write("weld.kmi", text), CHAN_OLD);
    chan_open(run.get(), SOLVER_SUMMARY, summary, CHAN_UNKNOWN);
  }
};

TEST(WeldedBlank, BlockMaterialsAndTheElementsOwn) {
  // An entry holds an element, its number of points and a material for each point. The second one
  // continues in the next record, giving 1, 2, 2, 1, so points 2 and 3 are of material 2. Three
  // entries against an n_twb of 2 only put a message in the summary; the status stays 0.
  WeldRun in(WeldInput("1 4 1 1 1 1\n2 4 1 2\n 2 1\n3 4 2 2 2 2\n", 3));
  int status = -1;
  twb_input(in.run.get(), &status);
  ASSERT_EQ(status, 0);
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(twb_update(in.run.get(), 1, p, 0), 3);  // material 3 overrides the block
    EXPECT_EQ(twb_update(in.run.get(), 2, p, 0), p == 2 || p == 3 ? 2 : 1);
    EXPECT_EQ(twb_update(in.run.get(), 3, p, 0), 2);
  }
  EXPECT_EQ(in.Summary(), "\n ERROR in block: XXVIII data does not match what was recorded in block 4\n\n");
}

TEST(WeldedBlank, UndefinedInputStopsWith20) {
  const std::string cases[] = {
      WeldInput("2 4 1 1 1 1\n4 4 1 1 1 1\n"),   // element out of range
      WeldInput("2 5 1 1 1 1 1\n3 4 1 1 1 1\n"), // too many points
      WeldInput("2 4 1 1 1 3\n3 4 1 1 1 4\n"),   // material 4 of 3
      WeldInput("2 4 1 1 1 1\n3 3 1 1 1\n"),     // point 4 of element 3 unset
      kOtherBlock,                               // no block XXVIII
  };
  for (const std::string &text : cases) {
    SCOPED_TRACE(text);
    WeldRun in(text);
    int status = 0;
    twb_input(in.run.get(), &status);
    EXPECT_EQ(status, 20);
    EXPECT_NE(in.Summary().find("XXVIII"), std::string::npos);
  }
}

}  // namespace
