#ifndef QEN_TEST_MEMORY_LIMIT_H
#define QEN_TEST_MEMORY_LIMIT_H
// A program run in a directory with its address space limited, as on a
// machine that runs out of memory. The sanitizers reserve far more address
// space than a run uses, so a sanitized build cannot run under a limit.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"

#ifdef QEN_SANITIZE
constexpr bool kMemoryLimitWorks = false;
#else
constexpr bool kMemoryLimitWorks = true;
#endif

struct LimitedRun {
  int rc = -1;      // the exit status; -1 when the program did not exit
  int signal = 0;   // the signal that ended it, if one did
  std::string out;  // its standard output
  std::string err;  // its standard error
};

// The run with the variables of env (NAME=VALUE) added to its environment,
// under an address-space limit of bytes unless that is 0.
inline LimitedRun RunWithEnvironment(const std::string &program, const std::string &dir, long long bytes,
                                     const std::vector<std::string> &env) {
  LimitedRun result;
  const std::string out = dir + "/.stdout", err = dir + "/.stderr";
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string &v : env) putenv(const_cast<char *>(v.c_str()));
    const struct rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (bytes > 0) setrlimit(RLIMIT_AS, &limit);
    execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
  if (WIFEXITED(status)) result.rc = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  for (auto [path, text] : {std::pair{out, &result.out}, std::pair{err, &result.err}}) {
    File f(std::fopen(path.c_str(), "rb"));
    if (f) *text = ReadAll(f.get());
    unlink(path.c_str());
  }
  return result;
}

inline LimitedRun RunWithMemoryLimit(const std::string &program, const std::string &dir, long long bytes) {
  return RunWithEnvironment(program, dir, bytes, {});
}

#endif
