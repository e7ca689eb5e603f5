// The solver runs of a profile run on the inputs written in a directory of
// their own: what is printed, which files the solver leaves and where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "kmo_reader.h"
#include "fixtures.h"
#include "kmi_writer.h"
#include "material.h"
#include "model.h"
#include "prepare_models.h"
#include "qalloc.h"
#include "solver_inputs.h"
#include "solver_runs.h"

namespace fs = std::filesystem;

namespace {

const RunMaterial kMaterial = {0.031f, 0.22f, 1.6f, 78000.0f, 26000.0f};

std::set<std::string> Entries(const fs::path &dir) {
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::string LastLine(const std::string &text) {
  std::string body = text;
  while (!body.empty() && body.back() == '\n') body.pop_back();
  return body.substr(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
}

// The summary ends at a failure with its status, or at the success line.
void ExpectSummaryEnd(const std::string &summary, int status, const std::string &what) {
  ASSERT_FALSE(summary.empty()) << what;
  const std::string last = LastLine(summary);
  if (status == 0) {
    EXPECT_EQ(last.rfind(" Total Execution Time : ", 0), 0u) << what << ": " << last;
  } else {
    ASSERT_EQ(last.rfind(" merror= ", 0), 0u) << what << ": " << last;
    EXPECT_EQ(std::atoi(last.c_str() + 9), status) << what;
  }
}

// The meshes are read, their inputs written with "./" and the solver run,
// all inside the directory; the console of the runs is kept.
struct SolveDir : TempDir {
  RunModels run{};
  std::string console;

  bool Load(bool binder) {
    const std::string mesh = ReadAllFile(DataPath("nastran/patch2x2.nas"));
    Write("QEN_punch_pfg.nas", mesh);
    if (binder) Write("QEN_binder_pfg.nas", mesh);
    return InDir([&] {
      File out = TextStream("");
      return LoadRunModels(out.get(), "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run) == 0 &&
             WriteSolverInputs(&run, kMaterial, "./") == 0;
    });
  }

  template <class F>
  bool InDir(F f) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) return false;
    bool ok = f();
    return chdir(cwd) == 0 && ok;
  }

  int Solve(Model *model) {
    int status = -2;
    InDir([&] {
      File out = TextStream("");
      status = RunSolverOnInput(out.get(), model, "./");
      console = ReadAll(out.get());
      return true;
    });
    return status;
  }

  void SolvePasses() {
    InDir([&] {
      File out = TextStream("");
      RunSolverPasses(out.get(), &run, "./");
      console = ReadAll(out.get());
      return true;
    });
  }

  static std::string ReadAllFile(const std::string &path) {
    File f(std::fopen(path.c_str(), "rb"));
    return f ? ReadAll(f.get()) : std::string();
  }

  ~SolveDir() { DestroyRunModels(&run); }
};

TEST(RunSolverOnInput, PartRunPrintsItsSummaryAndLeavesFilesInTheDirectory) {
  SolveDir t;
  ASSERT_TRUE(t.Load(false));
  const std::set<std::string> here_before = Entries(fs::current_path());
  const int status = t.Solve(t.run.part);
  const std::string summary = t.Read("qenLibPart.sum");
  ExpectSummaryEnd(summary, status, "part");
  EXPECT_NE(summary.find(" Vell_3D Input File :  ./qenLibPart.kmi\n"), std::string::npos) << summary;
  EXPECT_EQ(t.console, "solver summary ./qenLibPart.sum:\n" + summary + "solver run ./qenLibPart.kmi: " +
                           std::to_string(status) + "\n");
  // Input, output and summary side by side; nothing outside the directory.
  EXPECT_TRUE(t.Exists("qenLibPart.kmi"));
  EXPECT_TRUE(t.Exists("qenLibPart.kmo"));
  EXPECT_EQ(Entries(fs::current_path()), here_before);
}

// What the solver writes, the model side reads back as the part's results.
TEST(RunSolverOnInput, SolvedPartOutputLoadsBack) {
  SolveDir t;
  ASSERT_TRUE(t.Load(false));
  ASSERT_EQ(0, t.Solve(t.run.part)) << t.console;
  const std::string kmo = (fs::path(t.dir) / "qenLibPart.kmo").string();
  EXPECT_EQ(0, LoadKMOFile(kmo.c_str(), t.run.part));
  ASSERT_NE(nullptr, t.run.part->result);
}

TEST(RunSolverOnInput, BinderRunsFirstAndThePartFindsItsFiles) {
  SolveDir t;
  ASSERT_TRUE(t.Load(true));
  t.SolvePasses();
  const std::string binder = t.Read("qenLibPart-binder.sum");
  const std::string part = t.Read("qenLibPart.sum");
  const std::size_t at_binder = t.console.find("solver summary ./qenLibPart-binder.sum:\n" + binder);
  const std::size_t at_part = t.console.find("solver summary ./qenLibPart.sum:\n" + part);
  ASSERT_NE(at_binder, std::string::npos) << t.console;
  ASSERT_NE(at_part, std::string::npos) << t.console;
  EXPECT_LT(at_binder, at_part);
  for (const char *name : {"qenLibPart-binder", "qenLibPart"}) {
    const std::string run_line = std::string("solver run ./") + name + ".kmi: ";
    const std::size_t at = t.console.find(run_line);
    ASSERT_NE(at, std::string::npos) << name;
    ExpectSummaryEnd(t.Read(std::string(name) + ".sum"), std::atoi(t.console.c_str() + at + run_line.size()), name);
  }
  // The part's run reads the binder's input and output by their names.
  EXPECT_EQ(part.find("error while attempting to open a file"), std::string::npos) << part;
}

// Registers "./<name>" as the model's input in place of its own.
void RenameInput(Model *model, const std::string &name) {
  FileName *input = FindFileByType(model, FILE_KMI);
  ASSERT_NE(input, nullptr);
  std::free(input->path);
  std::free(input->short_name);
  input->path = QenStrDup(("./" + name).c_str());
  input->short_name = QenStrDup(name.c_str());
}

TEST(RunSolverOnInput, InputNameRules) {
  SolveDir t;
  ASSERT_TRUE(t.Load(false));
  Model *part = t.run.part;
  // An upper-case extension is accepted and its output ends in 'O'.
  RenameInput(part, "PART.KMI");
  ASSERT_TRUE(t.InDir([&] { return SaveKMIFile("./PART.KMI", part) == 0; }));
  const int status = t.Solve(part);
  EXPECT_TRUE(t.Exists("PART.KMO"));
  ExpectSummaryEnd(t.Read("PART.sum"), status, "PART.KMI");
  // Not a solver input: nothing is run or printed.
  RenameInput(part, "part.txt");
  EXPECT_EQ(t.Solve(part), -1);
  EXPECT_EQ(t.console, "");
  EXPECT_FALSE(t.Exists("part.sum"));
  DestroyFileNameList(part->files);
  part->files = nullptr;
  EXPECT_EQ(t.Solve(part), -1);
  EXPECT_EQ(t.console, "");
}

// The input joins the model's file records: earlier ones are kept, and the
// newest input is the one a solve takes.
TEST(PrepareSolverInput, KeepsEarlierFileRecords) {
  Model *m = CreateModel(nullptr, 0, 0, 1);
  ASSERT_NE(m, nullptr);
  m->files = AddFileName(m->files, FILE_KMO, "old/part.kmo");
  ASSERT_EQ(PrepareSolverInput(m, kMaterial, "d/", "part.kmi"), 0);
  ASSERT_EQ(PrepareSolverInput(m, kMaterial, "e/", "part.kmi"), 0);
  FileName *input = FindFileByType(m, FILE_KMI);
  ASSERT_NE(input, nullptr);
  EXPECT_STREQ(input->path, "e/part.kmi");
  EXPECT_STREQ(input->short_name, "part.kmi");
  FileName *output = FindFileByType(m, FILE_KMO);
  ASSERT_NE(output, nullptr);
  EXPECT_STREQ(output->path, "old/part.kmo");
  EXPECT_EQ(m->materials->head->thickness, kMaterial.thickness);
  DestroyModel(m);  // LeakSanitizer checks the records
}

}  // namespace
