#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fixtures.h"
#include "solver_run.h"

namespace {

struct RunGuard {
  solver_run *run = create_solver_run();
  ~RunGuard() { destroy_solver_run(run); }
};

}  // namespace

TEST(SolverChannel, UnknownKeepsOldTextUntilARewoundWriteCutsIt) {
  TempDir dir;
  std::string path = dir.Write("a.kmo", "first old line\nsecond old line\n");
  RunGuard g;
  ASSERT_EQ(0, chan_open(g.run, 11, path, CHAN_UNKNOWN));
  std::string line;
  EXPECT_EQ(0, chan_read_line(g.run, 11, &line));
  EXPECT_EQ("first old line", line);
  chan_rewind(g.run, 11);
  chan_write_line(g.run, 11, "new");
  chan_close(g.run, 11, CHAN_KEEP);
  EXPECT_EQ("new\n", dir.Read("a.kmo"));
  chan_close(g.run, 11, CHAN_KEEP);  // closed: nothing happens

  ASSERT_EQ(0, chan_open(g.run, 11, dir.Path("fresh.kmo"), CHAN_UNKNOWN));
  chan_close(g.run, 11, CHAN_DELETE);
  EXPECT_FALSE(dir.Exists("fresh.kmo"));
  EXPECT_NE(0, chan_open(g.run, 10, dir.Path("missing.kmi"), CHAN_OLD));
}

TEST(SolverChannel, FreeFormatAcrossLinesWithCommasAndDExponents) {
  TempDir dir;
  std::string path = dir.Write("f.txt",
                               "1, 2.5D2 ,3\r\n"
                               "-4.0d-1 'quoted text' bare,7 rest ignored\n"
                               "8\n"
                               "1.5x\n"
                               "\"\" 12abc\n");
  RunGuard g;
  ASSERT_EQ(0, chan_open(g.run, 10, path, CHAN_OLD));
  int a = 0, c = 0, f = 0;
  double b = 0, d = 0;
  char t1[21], t2[21];
  EXPECT_EQ(0, chan_read_free(g.run, 10, {&a, &b, &c, &d, solver_item(t1, 20), solver_item(t2, 20), &f}));
  EXPECT_EQ(1, a);
  EXPECT_EQ(250.0, b);
  EXPECT_EQ(3, c);
  EXPECT_EQ(-0.4, d);
  EXPECT_EQ("quoted text", solver_field_text(t1));
  EXPECT_EQ(20u, std::string(t1).size());
  EXPECT_EQ("bare", solver_field_text(t2));
  EXPECT_EQ(7, f);
  int n = 0;
  EXPECT_EQ(0, chan_read_free(g.run, 10, {&n}));  // the rest of the line was dropped
  EXPECT_EQ(8, n);
  double x = 0;
  EXPECT_EQ(SOLVER_IOS_ERROR, chan_read_free(g.run, 10, {&x}));  // numbers are whole tokens
  int i = 0;
  EXPECT_EQ(SOLVER_IOS_ERROR, chan_read_free(g.run, 10, {solver_item(t1, 20), &i}));
  EXPECT_EQ("", solver_field_text(t1));
  EXPECT_EQ(SOLVER_IOS_EOF, chan_read_free(g.run, 10, {&i}));
}

TEST(SolverChannel, RecordsAreCutAndPaddedButLinesAreWhole) {
  TempDir dir;
  std::string long_line(300, 'x');
  long_line += " 5";
  std::string path = dir.Write("r.txt", long_line + "\nshort\n" + long_line + "\n");
  RunGuard g;
  ASSERT_EQ(0, chan_open(g.run, 10, path, CHAN_OLD));
  std::string line;
  EXPECT_EQ(0, chan_read_line(g.run, 10, &line));
  EXPECT_EQ(long_line, line);
  char rec[SOLVER_RECORD + 1];
  EXPECT_EQ(0, chan_read_record(g.run, 10, rec));
  EXPECT_EQ("short" + std::string(75, ' '), std::string(rec));
  EXPECT_EQ(0, chan_read_record(g.run, 10, rec));
  EXPECT_EQ(std::string(80, 'x'), std::string(rec));
  EXPECT_EQ(SOLVER_IOS_EOF, chan_read_record(g.run, 10, rec));
  int c = 0;
  EXPECT_EQ(SOLVER_IOS_EOF, chan_peek_char(g.run, 10, &c));

  ASSERT_EQ(0, chan_open(g.run, 11, dir.Path("w.txt"), CHAN_UNKNOWN));
  chan_write_record(g.run, 11, long_line);
  chan_write_record(g.run, 11, "ab");
  chan_close(g.run, 11, CHAN_KEEP);
  EXPECT_EQ(std::string(80, 'x') + "\nab" + std::string(78, ' ') + "\n", dir.Read("w.txt"));
}

TEST(SolverChannel, FileWithoutWritePermissionIsReadOnly) {
  TempDir dir;
  std::string path = dir.Write("ro.kmo", "old\n");
  chmod(path.c_str(), 0444);
  RunGuard g;
  ASSERT_EQ(0, chan_open(g.run, 11, path, CHAN_UNKNOWN));
  EXPECT_FALSE(chan_is_read_write(g.run, 11));
  chan_write_line(g.run, 11, "lost");
  EXPECT_EQ(SOLVER_IOS_ERROR, chan_close(g.run, 11, CHAN_KEEP));
  EXPECT_EQ("old\n", dir.Read("ro.kmo"));
  chmod(path.c_str(), 0644);
}

// A channel that cannot be switched to writing (a file that cannot be cut,
// or the seam) loses the write, and its close says so.
TEST(SolverChannel, ChannelThatCannotStartWritingFailsItsClose) {
  TempDir dir;
  RunGuard g;
  const std::string path = dir.Write("a.kmo", "old\n");
  g.run->hooks.fail_switch_channel = 11;
  ASSERT_EQ(0, chan_open(g.run, 11, path, CHAN_UNKNOWN));
  chan_write_line(g.run, 11, "new");
  EXPECT_EQ(SOLVER_IOS_ERROR, chan_close(g.run, 11, CHAN_KEEP));
  EXPECT_EQ("old\n", dir.Read("a.kmo"));
  ASSERT_EQ(0, chan_open(g.run, 13, path, CHAN_UNKNOWN));  // the seam holds channel 11 only
  chan_write_line(g.run, 13, "new");
  EXPECT_EQ(0, chan_close(g.run, 13, CHAN_KEEP));
  EXPECT_EQ("new\n", dir.Read("a.kmo"));

  // A regular file that refuses the cut: a sealed memory file cannot shrink.
  g.run->hooks.fail_switch_channel = 0;
  const int fd = memfd_create("sealed.kmo", MFD_ALLOW_SEALING);
  if (fd < 0) GTEST_SKIP() << "no memfd_create";
  ASSERT_EQ(4, write(fd, "old\n", 4));
  ASSERT_EQ(0, fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK));
  const std::string sealed = "/proc/self/fd/" + std::to_string(fd);
  ASSERT_EQ(0, chan_open(g.run, 11, sealed, CHAN_OLD));
  chan_write_line(g.run, 11, "new");
  EXPECT_EQ(SOLVER_IOS_ERROR, chan_close(g.run, 11, CHAN_KEEP));
  close(fd);
}

// What stands under a working file's name: a link (to a file, to a device)
// or a file with a second link is replaced by a new file, and what it led to
// stays as it was; a FIFO is replaced without being opened, and an existing
// one is refused for reading; a device node stays, and is not opened. The
// alarm ends the test should an open wait for a FIFO's other end.
TEST(SolverChannel, LinksFifosAndDevicesUnderTheNameAreNeverWrittenNorOpened) {
  alarm(20);
  TempDir dir;
  RunGuard g;
  const std::string other = dir.Write("other", "another file\n");
  struct Case {
    const char *what;
    int (*make)(const std::string &other, const std::string &path);
  };
  const Case cases[] = {
      {"link to a file", [](const std::string &o, const std::string &p) { return symlink(o.c_str(), p.c_str()); }},
      {"link to /dev/full", [](const std::string &, const std::string &p) { return symlink("/dev/full", p.c_str()); }},
      {"dangling link", [](const std::string &, const std::string &p) { return symlink("/nowhere/x", p.c_str()); }},
      {"second link", [](const std::string &o, const std::string &p) { return link(o.c_str(), p.c_str()); }},
      {"FIFO", [](const std::string &, const std::string &p) { return mkfifo(p.c_str(), 0644); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Path("w.kmo");
    ASSERT_EQ(0, c.make(other, path));
    ASSERT_EQ(0, chan_open(g.run, 11, path, CHAN_UNKNOWN));
    chan_write_line(g.run, 11, "result");
    EXPECT_EQ(0, chan_close(g.run, 11, CHAN_KEEP));
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(1u, st.st_nlink);
    EXPECT_EQ("result\n", dir.Read("w.kmo"));
    EXPECT_EQ("another file\n", dir.Read("other"));
    unlink(path.c_str());
  }
  const std::string fifo = dir.Path("in.kmi");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
  EXPECT_EQ(ENXIO, chan_open(g.run, 10, fifo, CHAN_OLD));
  EXPECT_FALSE(chan_is_open(g.run, 10));
  // Making a device node needs the right to; without it the case is skipped.
  const std::string node = dir.Path("node.kmo");
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_EQ(ENXIO, chan_open(g.run, 11, node, CHAN_UNKNOWN));
    EXPECT_EQ(ENXIO, chan_open(g.run, 10, node, CHAN_OLD));
    struct stat st;
    ASSERT_EQ(0, lstat(node.c_str(), &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  alarm(0);
}

TEST(SolverChannel, FreeFormatWritesAndTheMessageChannel) {
  EXPECT_EQ(" merror= 990", free_format_line({"merror=", 990}));
  EXPECT_EQ(" Step  3  displ norm: 0.25", free_format_line({"Step ", 3, "  displ norm:", 0.25}));
  EXPECT_EQ("", free_format_line({}));
  TempDir dir;
  RunGuard g;
  ASSERT_EQ(0, chan_open(g.run, SOLVER_SUMMARY, dir.Path("x.sum"), CHAN_UNKNOWN));
  chan_write_free(g.run, SOLVER_MESSAGES, {"to the summary", 1});
  chan_write_free(g.run, 40, {"never opened"});
  chan_close(g.run, SOLVER_SUMMARY, CHAN_KEEP);
  EXPECT_EQ(" to the summary 1\n", dir.Read("x.sum"));
}

// Direct records stay in memory while the run's budget lasts and go to the
// file beyond it; a kept channel leaves every record in its file.
TEST(SolverChannel, DirectRecordsInMemoryUpToTheBudgetThenInTheFile) {
  struct Case {
    long long budget;
    bool file_at_open, file_after_writes;
    long long memory;
  };
  const Case cases[] = {{0, true, true, 0}, {32, false, true, 32}, {40, false, true, 32}, {1 << 20, false, false, 48}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.budget);
    TempDir dir;
    RunGuard g;
    g.run->scratch_budget = c.budget;
    ASSERT_EQ(0, chan_open_direct(g.run, 20, dir.Path("d"), 16, 0));
    EXPECT_EQ(c.file_at_open, dir.Exists("d"));
    const char r1[] = "record number 1", r3[] = "record number 3";
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 1, r1, 16));
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 2, "two", 4));  // padded with zeros
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 3, r3, 16));
    EXPECT_EQ(c.file_after_writes, dir.Exists("d"));
    EXPECT_EQ(c.memory, g.run->scratch_memory);
    char got[16];
    EXPECT_EQ(0, chan_read_direct(g.run, 20, 3, got, 16));
    EXPECT_EQ(std::string(r3), got);
    EXPECT_EQ(0, chan_read_direct(g.run, 20, 2, got, 16));
    EXPECT_EQ(std::string("two\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), std::string(got, 16));
    EXPECT_NE(0, chan_read_direct(g.run, 20, 4, got, 16));  // never written
    // Records 2 and 3 again in one transfer, read back the same way.
    const char two_three[] = "two\0\0\0\0\0\0\0\0\0\0\0\0\0record number 3";
    EXPECT_EQ(0, chan_write_direct_records(g.run, 20, 2, 2, two_three, 16));
    EXPECT_EQ(EINVAL, chan_write_direct_records(g.run, 20, 2, 1, two_three, 8));
    char both[32];
    EXPECT_EQ(0, chan_read_direct_records(g.run, 20, 2, 2, both, 16));
    EXPECT_EQ(std::string(two_three, 32), std::string(both, 32));
    EXPECT_NE(0, chan_read_direct_records(g.run, 20, 3, 2, both, 16));  // record 4 never written
    EXPECT_EQ(0, chan_close(g.run, 20, CHAN_KEEP));
    EXPECT_EQ(0, g.run->scratch_memory);
    EXPECT_EQ(std::string(r1, 16) + std::string("two\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) + std::string(r3, 16),
              dir.Read("d"));
    ASSERT_EQ(0, chan_open_direct(g.run, 20, dir.Path("d"), 16, 0));
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 1, r1, 16));
    EXPECT_EQ(0, chan_close(g.run, 20, CHAN_DELETE));
    // A file the channel never needed is not touched.
    EXPECT_EQ(c.budget != 0, dir.Exists("d"));
    // Records passed over read as zeros, in memory as in a file's hole (the
    // sanitized build fills new memory, so a missing clear shows there).
    ASSERT_EQ(0, chan_open_direct(g.run, 20, dir.Path("e"), 16, 0));
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 3, r3, 16));
    EXPECT_EQ(0, chan_read_direct(g.run, 20, 2, got, 16));
    EXPECT_EQ(std::string(16, '\0'), std::string(got, 16));
    EXPECT_EQ(0, chan_close(g.run, 20, CHAN_DELETE));
  }
}

// Slots keep a record's first bytes in memory, the rest reading as zeros;
// past the budget, or at a record whose tail is not zeros, the records go to
// the file whole. Every record reads back as written, and a kept close
// leaves whole records in the file.
TEST(SolverChannel, DirectRecordSlotsReadBackAsWrittenInMemoryAndPastTheBudget) {
  struct Case {
    long long budget;
    long long memory;  // slot bytes in memory after the writes
    bool file;         // a record reached the file
  };
  // 24-byte records in 8-byte slots; record 4 has bytes past its slot.
  const Case cases[] = {{0, 0, true}, {16, 16, true}, {1 << 20, 24, true}};
  const std::string zeros(24, '\0');
  const std::string rec[] = {std::string("one") + zeros.substr(3), std::string("two-two") + zeros.substr(7),
                             "three-3" + zeros.substr(7), "four----tail" + zeros.substr(12),
                             "five" + zeros.substr(4)};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.budget);
    TempDir dir;
    RunGuard g;
    g.run->scratch_budget = c.budget;
    ASSERT_EQ(0, chan_open_direct_slots(g.run, 20, dir.Path("d"), 24, 0, 8));
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 1, "one", 3));               // short: padded
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 2, rec[1].data(), 24));      // zeros past the slot
    EXPECT_EQ(0, chan_write_direct_records(g.run, 20, 3, 1, rec[2].data(), 24));
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 4, rec[3].data(), 24));      // tail: to the file
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 5, "five", 4));
    EXPECT_EQ(c.memory, g.run->scratch_memory);
    EXPECT_EQ(c.file, dir.Exists("d"));
    if (c.memory > 0) {
      EXPECT_EQ(EINVAL, chan_write_direct(g.run, 20, 1, rec[3].data(), 24));
    }
    char got[24 * 5];
    for (int r = 1; r <= 5; ++r) {
      SCOPED_TRACE(r);
      ASSERT_EQ(0, chan_read_direct(g.run, 20, r, got, 24));
      EXPECT_EQ(rec[r - 1], std::string(got, 24));
    }
    ASSERT_EQ(0, chan_read_direct_records(g.run, 20, 1, 5, got, 24));
    EXPECT_EQ(rec[0] + rec[1] + rec[2] + rec[3] + rec[4], std::string(got, sizeof got));
    EXPECT_EQ(0, chan_close(g.run, 20, CHAN_KEEP));
    EXPECT_EQ(0, g.run->scratch_memory);
    EXPECT_EQ(rec[0] + rec[1] + rec[2] + rec[3] + rec[4], dir.Read("d"));
  }
}

// Records held in memory reach the file only at a kept close: a file that
// cannot be created then makes the close fail; a deleted channel needs none.
TEST(SolverChannel, KeptCloseOfMemoryRecordsReportsAFileThatCannotBeMade) {
  TempDir dir;
  RunGuard g;
  const std::string path = dir.Path("missing/d");
  for (int disposition : {CHAN_KEEP, CHAN_DELETE}) {
    SCOPED_TRACE(disposition);
    ASSERT_EQ(0, chan_open_direct(g.run, 20, path, 16, 0));
    EXPECT_EQ(0, chan_write_direct(g.run, 20, 1, "record number 1", 16));
    EXPECT_EQ(disposition == CHAN_KEEP ? SOLVER_IOS_ERROR : 0, chan_close(g.run, 20, disposition));
    EXPECT_EQ(0, g.run->scratch_memory);
    EXPECT_FALSE(chan_is_open(g.run, 20));
  }
}
