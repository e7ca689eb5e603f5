// The output files of a run: no name until whole, linked (or, where the
// file system has no unnamed files, renamed) only over nothing, and never a
// file another process put under either name touched.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fixtures.h"
#include "output_files.h"

namespace {

// Descriptors the process has open.
int OpenDescriptors() {
  DIR *d = opendir("/proc/self/fd");
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

// Where a plant goes at the moment of the finish.
enum class Plant { none, temporary, final_file, final_link, temporary_after_check, moved_after_check };

// Plants under the names of "out.txt" in dir.
struct Planter {
  Plant what = Plant::none;
  const TempDir *dir = nullptr;
  static void AtFinish(const char *, void *user) {
    const Planter *p = static_cast<const Planter *>(user);
    if (p->what == Plant::temporary) {
      unlink(p->dir->Path("out.txt.tmp").c_str());
      p->dir->Write("out.txt.tmp", "another process's\n");
    } else if (p->what == Plant::final_file) {
      p->dir->Write("out.txt", "another process's\n");
    } else if (p->what == Plant::final_link) {
      symlink(p->dir->Path("elsewhere").c_str(), p->dir->Path("out.txt").c_str());
    }
  }
  // The temporary swapped for another file between its check and the
  // name: the run's file removed, or moved away so that it keeps a name.
  static void AtName(const char *, void *user) {
    const Planter *p = static_cast<const Planter *>(user);
    if (p->what == Plant::temporary_after_check) unlink(p->dir->Path("out.txt.tmp").c_str());
    else if (p->what == Plant::moved_after_check)
      rename(p->dir->Path("out.txt.tmp").c_str(), p->dir->Path("moved").c_str());
    else
      return;
    p->dir->Write("out.txt.tmp", "another process's\n");
  }
};

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// How the finish names the file: the unnamed file, and the named
// temporary linked by its descriptor, linked by its name (no /proc, no
// right to link by descriptor) or renamed (no hard links).
enum Way { kUnnamed, kNamed, kByName, kRenamed, kWays };

// Each way a finish can go, for each way of naming: what stands under each
// name after it, its result, and no descriptor left open, whatever the way.
TEST(OutputFiles, FinishNamesOnlyTheRunsOwnFileOverNothing) {
  const int D = OUTPUT_DONE, F = OUTPUT_FAILED, T = OUTPUT_TEMPORARY_TAKEN, N = OUTPUT_NAME_TAKEN;
  const struct {
    const char *what;
    bool written;
    Plant plant;
    int rc[kWays];
  } cases[] = {
      {"whole", true, Plant::none, {D, D, D, D}},
      {"not written", false, Plant::none, {F, F, F, F}},
      {"a file put under the temporary name", true, Plant::temporary, {D, T, T, T}},
      {"the same for an output not written", false, Plant::temporary, {F, T, T, T}},
      {"a file put under the final name", true, Plant::final_file, {N, N, N, N}},
      {"a link put under the final name", true, Plant::final_link, {N, N, N, N}},
      // Named by its descriptor, the file written cannot be taken for what
      // then stands under the temporary name; named by the temporary's name,
      // the name made for what stands there is undone.
      {"a file put under the temporary name after its check", true, Plant::temporary_after_check, {D, T, T, T}},
      {"the same, the run's file moved away", true, Plant::moved_after_check, {D, D, T, T}},
  };
  for (const auto &c : cases)
    for (int way = kUnnamed; way < kWays; ++way) {
      SCOPED_TRACE(std::string(c.what) + ", way " + std::to_string(way));
      TempDir dir;
      dir.Write("elsewhere", "kept\n");
      const std::string path = dir.Path("out.txt");
      Planter planter{c.plant, &dir};
      OutputSeam seam = {way == kUnnamed ? 0 : 1, &Planter::AtFinish, &planter, &Planter::AtName};
      seam.links_refused = way == kByName ? 1 : way == kRenamed ? 2 : 0;
      const int before = OpenDescriptors();
      OutputFile out;
      out.seam = &seam;
      std::FILE *f = BeginOutputStream(path, "w", &out);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(out.unnamed, way == kUnnamed ? 1 : 0);
      EXPECT_EQ(dir.Exists("out.txt.tmp"), way != kUnnamed);
      EXPECT_FALSE(dir.Exists("out.txt"));
      std::fputs("the run's\n", f);
      ASSERT_EQ(std::fclose(f), 0);
      const int rc = FinishOutput(path, c.written, &out);
      EXPECT_EQ(rc, c.rc[way]);
      EXPECT_EQ(out.fd, -1);
      EXPECT_EQ(OpenDescriptors(), before);
      const bool planted_final = c.plant == Plant::final_file || c.plant == Plant::final_link;
      std::string final_text = rc == OUTPUT_DONE ? "the run's\n" : "";
      if (c.plant == Plant::final_file) final_text = "another process's\n";
      if (c.plant == Plant::final_link) final_text = "kept\n";
      EXPECT_EQ(dir.Read("out.txt"), final_text);
      const bool planted_temporary = c.plant == Plant::temporary || c.plant == Plant::temporary_after_check ||
                                     c.plant == Plant::moved_after_check;
      EXPECT_EQ(dir.Read("out.txt.tmp"), planted_temporary ? "another process's\n" : "");
      // What the other process moved away stays where it put it.
      const bool moved = c.plant == Plant::moved_after_check && way != kUnnamed;
      EXPECT_EQ(dir.Read("moved"), moved ? "the run's\n" : "");
      EXPECT_EQ(dir.Read("elsewhere"), "kept\n");
      struct stat st;
      if (rc == OUTPUT_DONE) {
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, NewFileMode());
        EXPECT_EQ(st.st_nlink, moved ? 2u : 1u);
      }
      if (c.plant == Plant::final_link) {
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
      }
      // A second finish, as an error path may make, touches no name.
      EXPECT_EQ(FinishOutput(path, false, &out), OUTPUT_FAILED);
      EXPECT_EQ(dir.Read("out.txt"), final_text);
      EXPECT_EQ(dir.Read("out.txt.tmp"), planted_temporary ? "another process's\n" : "");
      EXPECT_EQ(planted_final || rc == OUTPUT_DONE, dir.Exists("out.txt"));
    }
}

// A record never begun (its file could not be made) has no file of its
// own: what stands under either name stays.
TEST(OutputFiles, RecordNeverBegunTouchesNoName) {
  TempDir dir;
  const std::string path = dir.Path("out.txt");
  dir.Write("out.txt.tmp", "another process's\n");
  OutputFile out;
  EXPECT_EQ(FinishOutput(path, true, &out), OUTPUT_FAILED);
  EXPECT_EQ(FinishOutput(path, false, &out), OUTPUT_FAILED);
  EXPECT_EQ(dir.Read("out.txt.tmp"), "another process's\n");
  EXPECT_FALSE(dir.Exists("out.txt"));
  // A begin on a file put under the temporary name makes nothing; its
  // finish names that file as in the way and leaves it.
  const OutputSeam named = {1, nullptr, nullptr};
  out.seam = &named;
  EXPECT_EQ(BeginOutputStream(path, "w", &out), nullptr);
  EXPECT_EQ(FinishOutput(path, true, &out), OUTPUT_TEMPORARY_TAKEN);
  EXPECT_EQ(dir.Read("out.txt.tmp"), "another process's\n");
  EXPECT_FALSE(dir.Exists("out.txt"));
  out = OutputFile{};
  // A folder that is not there: nothing made, nothing held.
  const int before = OpenDescriptors();
  EXPECT_EQ(BeginOutputStream(dir.Path("no/such/out.txt"), "w", &out), nullptr);
  EXPECT_EQ(out.fd, -1);
  EXPECT_EQ(OpenDescriptors(), before);
}
