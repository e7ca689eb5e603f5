// Whole pfgen runs on generated pans of growing density, with the time of
// the solves, the profile stage step by step and the trimming.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PmxRecord.h"
#include "binder_projection.h"
#include "dieface_lines.h"
#include "kmi_control.h"
#include "meshgen_lib.h"
#include "model.h"
#include "pfgen_run.h"
#include "prepare_models.h"
#include "profile.h"
#include "profile_quill.h"
#include "profile_stage.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The example pan with its element counts times scale / 2: about 1k, 4k,
// 16k and 64k quadrilaterals for scale 1, 2, 4, 8.
meshgen::Options Pan(int scale, const std::string &dir) {
  meshgen::Options o;
  // The integer division comes before the doubling, which rounds down to an even count: 10 at
  // scale 1 gives 10 / 4 * 2 = 4, not 5, and 36 gives 18. The floor of 2 keeps small counts even
  // too.
  auto even = [&](int n) { return std::max(2, n * scale / 4 * 2); };
  o.nx = even(36);
  o.ny = even(20);
  o.ncorner = even(10);
  // These counts need not be even, so they are only halved and kept at 1 or more: 10 becomes 5 at
  // scale 1 and 40 at scale 8.
  o.nz = std::max(1, 10 * scale / 2);
  o.nring = std::max(1, 4 * scale / 2);
  o.nfillet = std::max(1, 4 * scale / 2);
  o.binderN = std::max(2, 30 * scale / 2);
  o.out = dir;
  return o;
}

// A fresh directory with the pan's part, binder and configuration.
struct PanDir {
  std::string dir;
  std::size_t quads = 0;
  int boundary = 0;
  bool ok = false;
  explicit PanDir(int scale) {
    char tmpl[] = "/tmp/qen_bench_pfgen_XXXXXX";
    // On failure dir stays empty and ok false, so callers skip the benchmark and the destructor
    // removes nothing.
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    meshgen::Options o = Pan(scale, dir);
    meshgen::Mesh part = meshgen::BuildPart(o), binder = meshgen::BuildBinder(o);
    quads = part.quads.size();
    // Both long sides, both short sides and four corners: at scale 2 that is 72 + 40 + 40 = 152.
    boundary = 2 * o.nx + 2 * o.ny + 4 * o.ncorner;
    std::string opts = meshgen::OptionText(o);
    // The chain stops at the first file that fails, so ok means all three exist. The runs open
    // them by these same bare names from inside the directory.
    ok = meshgen::WriteNas(meshgen::JoinPath(dir, "QEN_punch_pfg.nas"), {"bench pan", opts}, part) &&
         meshgen::WriteNas(meshgen::JoinPath(dir, "QEN_binder_pfg.nas"), {"bench binder", opts}, binder) &&
         meshgen::WriteConfig(meshgen::JoinPath(dir, "QEN_config_pfg.txt"), o, meshgen::CentreNode(part, meshgen::FaceHeight(o)));
  }
  ~PanDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

// Runs f with the working directory and standard output moved away.
template <class F>
auto InDir(const std::string &dir, F f) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  // Text still buffered must reach the real output before descriptor 1 is switched, or it would
  // end up in the quiet file.
  std::fflush(stdout);
  const int saved = dup(1);
  // Opened after the directory change, so the file lands in dir and goes away with it; each call
  // starts it afresh. If it can't be opened, f runs with its output left as it was.
  const int quiet = open("pfgen.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (quiet >= 0) {
    dup2(quiet, 1);
    close(quiet);
  }
  auto result = f();
  // Flushed while descriptor 1 still points at the quiet file, so that nothing f printed shows up
  // after the switch back.
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, 1);
    close(saved);
  }
  fs::current_path(old);
  return result;
}

// Solver calls through the default seam, timed.
struct TimedSeam {
  double seconds = 0.0;
  SolverSeam seam{};
  TimedSeam() {
    // A lambda without captures converts to the plain function pointer the seam holds, so the
    // running total is reached through the context argument.
    seam.solve = [](void *c, const char *in, const char *out, const char *dir, int mem, const char *ver,
                    const char *job, int *out_of_memory) {
      auto t0 = Clock::now();
      // The default solver gets its own context; c belongs to this timer.
      int rc = DefaultSolverSeam()->solve(DefaultSolverSeam()->context, in, out, dir, mem, ver, job, out_of_memory);
      static_cast<TimedSeam *>(c)->seconds += Since(t0);
      return rc;
    };
    // Loading results counts towards the same total as solving.
    seam.load = [](void *c, Model *m) {
      auto t0 = Clock::now();
      int rc = DefaultSolverSeam()->load(DefaultSolverSeam()->context, m);
      static_cast<TimedSeam *>(c)->seconds += Since(t0);
      return rc;
    };
    // The seam points back at this object, so it must be used in place: a copy would go on adding
    // to the original's total.
    seam.context = this;
  }
};

// The run as pfgen makes it; the solves are the seam's share.
void BM_PfgenRun(benchmark::State &state) {
  PanDir pan(static_cast<int>(state.range(0)));
  if (!pan.ok) {
    state.SkipWithError("pan not written");
    return;
  }
  double solves = 0.0, total = 0.0;
  for (auto _ : state) {
    // A new timer each pass starts from zero, so its seconds can be added to the sum as they are.
    TimedSeam timed;
    auto t0 = Clock::now();
    int rc = InDir(pan.dir, [&] {
      return MainPMXLibrary("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt",
                            &timed.seam);
    });
    total += Since(t0);
    solves += timed.seconds;
    if (rc != 0) state.SkipWithError("pfgen run failed");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["quads"] = static_cast<double>(pan.quads);
  state.counters["boundary"] = pan.boundary;
  state.counters["run_s"] = total / n;
  state.counters["solves_s"] = solves / n;
  // What remains after the seam's share is the program's own work, including file reading and
  // writing.
  state.counters["rest_s"] = (total - solves) / n;
}

// The models after the binder solve and both part solves, as a run has them.
bool SolvedModels(RunModels *run) {
  // The file names are relative, so this has to be called through InDir. The caller destroys the
  // run on failure as well, so the early returns free nothing.
  if (LoadRunModels(stdout, "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", run) != 0 || !run->binder) return false;
  DesignParameters dp{};
  RunMaterial material{};
  std::string first, second, work;
  int line1 = 0;
  if (ReadConfigParameters("QEN_config_pfg.txt", &dp, &material, &first, &second, &work, &line1) != 0) return false;
  dp.positioning = 1;
  Model *part = run->part;
  if (!(part->pmx = CreatePmxRecord())) return false;
  // The parameters go into the record before they are processed there, and the flag is set only
  // after that.
  part->pmx->dp = dp;
  ProcessMinDesignParms(part);
  part->pmx->params_processed = 1;
  // Both inputs are prepared before the binder is solved, and the first failure ends the sequence.
  if (PrepareSolverInput(run->binder, material, work, "qenLibPart-binder.kmi") != 0 ||
      PrepareSolverInput(part, material, work, "qenLibPart.kmi") != 0 ||
      SolveLibraryModel(run->binder, first.c_str(), work) != 0)
    return false;
  *KMILineValue(part->control, 5) = 1;
  // The one node and one strain of the configuration fill both places of their pairs.
  const VellBCRequest request = {2, dp.vell_node, dp.vell_node, dp.vell_strain, dp.vell_strain};
  return VellBCOnModel(part, first.c_str(), work, &request) == 0;
}

// Times are in seconds; built counts the profiles after the planes step and kept those left after
// trimming.
struct StageTimes {
  double planes = 0, position = 0, design = 0, fix = 0, trim = 0, write = 0;
  int built = 0, kept = 0;
};

// The steps of the profile stage one by one, then the two files.
bool ProfileStage(RunModels *run, StageTimes *t) {
  Model *part = run->part, *binder = run->binder;
  GroupOfProfiles group{};
  float offset = 0.0f;
  auto t0 = Clock::now();
  if (DefineProfilePlanes(part, binder, &group.first, &group.last) > 0) {
    DeleteGroupOfProfiles(&group);  // the profiles made before the failure
    return false;
  }
  t->planes = Since(t0);
  t->built = CountProfiles(&group);
  // The clock restarts after the counting, so no step is charged for it.
  t0 = Clock::now();
  // The offset set here feeds every later step. The design step takes its address and may change
  // it, so the correction and the written file use the value as it stands after that.
  PositionBinderPart(part, binder, &offset);
  UpdateProfile(group.first, group.last, offset);
  t->position = Since(t0);
  t0 = Clock::now();
  group.quality_code = Interface_Quill(part, binder, group.first, group.last, &offset);
  t->design = Since(t0);
  t0 = Clock::now();
  FixEndProfile(&group);
  t->fix = Since(t0);
  t0 = Clock::now();
  TrimProfiles(part, binder, &group, part->pmx->dp.trim_tolerance);
  t->trim = Since(t0);
  t->kept = CountProfiles(&group);
  t0 = Clock::now();
  CorrectPartOffset(offset, &group);
  // A single bar rather than a double one, so both outputs are written even if one fails; the
  // result is zero only when both return zero.
  int rc = WriteProfilesOut(&group, offset, "QEN_profile_pfg.txt") | TestingOutput(&group);
  t->write = Since(t0);
  return rc == 0;
}

void BM_ProfileStage(benchmark::State &state) {
  PanDir pan(static_cast<int>(state.range(0)));
  if (!pan.ok) {
    state.SkipWithError("pan not written");
    return;
  }
  StageTimes sum;
  for (auto _ : state) {
    // Loading, solving and the final release are kept off the clock; only the profile stage is
    // timed.
    state.PauseTiming();
    RunModels run{};
    bool solved = InDir(pan.dir, [&] { return SolvedModels(&run); });
    state.ResumeTiming();
    StageTimes t;
    // The first call put the old directory back, so the stage has to enter the pan's directory
    // again. It is not run on models that failed to solve.
    bool ok = solved && InDir(pan.dir, [&] { return ProfileStage(&run, &t); });
    state.PauseTiming();
    DestroyRunModels(&run);
    state.ResumeTiming();
    if (!ok) state.SkipWithError("profile stage failed");
    sum.planes += t.planes;
    sum.position += t.position;
    sum.design += t.design;
    sum.fix += t.fix;
    sum.trim += t.trim;
    sum.write += t.write;
    // Counts are taken from the last pass, not added up, since each pass works on the same pan;
    // only the times are averaged below.
    sum.built = t.built;
    sum.kept = t.kept;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["boundary"] = pan.boundary;
  state.counters["built"] = sum.built;
  state.counters["kept"] = sum.kept;
  state.counters["planes_ms"] = 1e3 * sum.planes / n;
  state.counters["position_ms"] = 1e3 * sum.position / n;
  state.counters["design_ms"] = 1e3 * sum.design / n;
  state.counters["fix_ms"] = 1e3 * sum.fix / n;
  state.counters["trim_ms"] = 1e3 * sum.trim / n;
  state.counters["write_ms"] = 1e3 * sum.write / n;
}

}  // namespace

// One iteration each, as a whole run is long enough to time by itself.
BENCHMARK(BM_PfgenRun)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProfileStage)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
