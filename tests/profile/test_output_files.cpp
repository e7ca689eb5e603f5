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
enum class Plant { none, temporary, final_file, final_link, temporary_after_check };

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
  // The temporary swapped for another file between its check and the name.
  static void AtName(const char *, void *user) {
    const Planter *p = static_cast<const Planter *>(user);
    if (p->what != Plant::temporary_after_check) return;
    unlink(p->dir->Path("out.txt.tmp").c_str());
    p->dir->Write("out.txt.tmp", "another process's\n");
  }
};

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// Each way a finish can go, for the unnamed file and for the named
// temporary: what stands under each name after it, its result, and no
// descriptor left open, whatever the way.
TEST(OutputFiles, FinishNamesOnlyTheRunsOwnFileOverNothing) {
  const struct {
    const char *what;
    bool written;
    Plant plant;
    int unnamed_rc, named_rc;
  } cases[] = {
      {"whole", true, Plant::none, OUTPUT_DONE, OUTPUT_DONE},
      {"not written", false, Plant::none, OUTPUT_FAILED, OUTPUT_FAILED},
      {"a file put under the temporary name", true, Plant::temporary, OUTPUT_DONE, OUTPUT_TEMPORARY_TAKEN},
      {"the same for an output not written", false, Plant::temporary, OUTPUT_FAILED, OUTPUT_TEMPORARY_TAKEN},
      {"a file put under the final name", true, Plant::final_file, OUTPUT_NAME_TAKEN, OUTPUT_NAME_TAKEN},
      {"a link put under the final name", true, Plant::final_link, OUTPUT_NAME_TAKEN, OUTPUT_NAME_TAKEN},
      // Named by its descriptor, the file written cannot be taken for what
      // then stands under the temporary name.
      {"a file put under the temporary name after its check", true, Plant::temporary_after_check, OUTPUT_DONE,
       OUTPUT_TEMPORARY_TAKEN},
  };
  for (const auto &c : cases)
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (named ? ", named" : ", unnamed"));
      TempDir dir;
      dir.Write("elsewhere", "kept\n");
      const std::string path = dir.Path("out.txt");
      Planter planter{c.plant, &dir};
      const OutputSeam seam = {named ? 1 : 0, &Planter::AtFinish, &planter, &Planter::AtName};
      const int before = OpenDescriptors();
      OutputFile out;
      out.seam = &seam;
      std::FILE *f = BeginOutputStream(path, "w", &out);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(out.unnamed, named ? 0 : 1);
      EXPECT_EQ(dir.Exists("out.txt.tmp"), named);
      EXPECT_FALSE(dir.Exists("out.txt"));
      std::fputs("the run's\n", f);
      ASSERT_EQ(std::fclose(f), 0);
      const int rc = FinishOutput(path, c.written, &out);
      EXPECT_EQ(rc, named ? c.named_rc : c.unnamed_rc);
      EXPECT_EQ(out.fd, -1);
      EXPECT_EQ(OpenDescriptors(), before);
      const bool planted_final = c.plant == Plant::final_file || c.plant == Plant::final_link;
      std::string final_text = rc == OUTPUT_DONE ? "the run's\n" : "";
      if (c.plant == Plant::final_file) final_text = "another process's\n";
      if (c.plant == Plant::final_link) final_text = "kept\n";
      EXPECT_EQ(dir.Read("out.txt"), final_text);
      const bool planted_temporary = c.plant == Plant::temporary || c.plant == Plant::temporary_after_check;
      EXPECT_EQ(dir.Read("out.txt.tmp"), planted_temporary ? "another process's\n" : "");
      EXPECT_EQ(dir.Read("elsewhere"), "kept\n");
      struct stat st;
      if (rc == OUTPUT_DONE) {
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, NewFileMode());
        EXPECT_EQ(st.st_nlink, 1u);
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
