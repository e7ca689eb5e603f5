#ifndef QEN_TEST_PFGEN_SCRIPT_H
#define QEN_TEST_PFGEN_SCRIPT_H
// A scripted solver seam for the run tests: records every solve, can fail a
// chosen solve or load, and otherwise solves and loads for real.

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "kmo_reader.h"
#include "pfgen_run.h"
#include "vell.h"

struct SolveCall {
  std::string input, output, directory, job, kmi;  // kmi: the input's text at the call
};

struct ScriptedSolver {
  bool real = true;       // run the solver; otherwise the solve only succeeds
  int fail_solve_at = 0;  // 1-based solve that returns solve_code
  int solve_code = 7;
  int solve_out_of_memory = 0;  // the failed solve ran out of memory
  int garbage_kmo_at = 0;  // solve that writes an unreadable output instead
  int corrupt_kmi_at = 0;  // solve whose input is spoilt before the solver reads it
  int fail_load_at = 0;    // 1-based load that returns 1
  std::vector<SolveCall> calls;
  int loads = 0;
  std::function<void(Model *, int)> after_load;  // model, load number

  SolverSeam Seam() { return SolverSeam{&Solve, &Load, this}; }

  static std::string FileText(const std::string &path) {
    File f(std::fopen(path.c_str(), "rb"));
    return f ? ReadAll(f.get()) : std::string();
  }
  static void WriteText(const std::string &path, const std::string &text) {
    File f(std::fopen(path.c_str(), "wb"));
    if (f) std::fputs(text.c_str(), f.get());
  }

  static int Solve(void *context, const char *input, const char *output, const char *directory, int memory,
                   const char *version, const char *job, int *out_of_memory) {
    auto *s = static_cast<ScriptedSolver *>(context);
    *out_of_memory = 0;
    s->calls.push_back({input, output, directory, job, FileText(input)});
    const int n = static_cast<int>(s->calls.size());
    if (n == s->fail_solve_at) {
      *out_of_memory = s->solve_out_of_memory;
      return s->solve_code;
    }
    if (n == s->garbage_kmo_at) {
      WriteText(output, "not a result file\n");
      return 0;
    }
    if (n == s->corrupt_kmi_at) WriteText(input, "spoilt\n");
    if (!s->real) return 0;
    return DefaultSolverSeam()->solve(nullptr, input, output, directory, memory, version, job, out_of_memory);
  }

  static int Load(void *context, Model *model) {
    auto *s = static_cast<ScriptedSolver *>(context);
    const int n = ++s->loads;
    if (n == s->fail_load_at) return 1;
    const int rc = AutoLoadResults(model);
    if (s->after_load) s->after_load(model, n);
    return rc;
  }
};

// The data line of block VI in a KMI text: the line after its title.
inline std::string BlockVILine(const std::string &kmi) {
  const std::string title = "Block VI Vell Boundary Condition Tables\n";
  const std::size_t at = kmi.find(title);
  if (at == std::string::npos) return std::string();
  const std::size_t from = at + title.size();
  return kmi.substr(from, kmi.find('\n', from) - from);
}

// What the call printed on standard output (the solver prints there too).
template <class F>
std::string CaptureStdout(F f) {
  std::fflush(stdout);
  File tmp(std::tmpfile());
  const int saved = dup(1);
  if (!tmp || saved < 0 || dup2(fileno(tmp.get()), 1) < 0) {
    f();
    return "<stdout not captured>";
  }
  f();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  return ReadAll(tmp.get());
}

// Runs f with the directory as the current one.
template <class F>
bool InDirectory(const std::string &dir, F f) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) return false;
  f();
  return chdir(cwd) == 0;
}

// Small-field NASTRAN of an nx by ny grid of unit quadrilaterals at height
// z, numbered row by row from (x0, y0); the nodes inside the outline lie
// dip lower.
inline std::string GridNas(int nx, int ny, float z = 0.0f, float x0 = 0.0f, float y0 = 0.0f, float dip = 0.0f) {
  std::string text;
  char line[96];
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const bool inside = i > 0 && i < nx && j > 0 && j < ny;
      std::snprintf(line, sizeof line, "GRID,%d,,%g,%g,%g\n", j * (nx + 1) + i + 1, x0 + i, y0 + j,
                    inside ? z - dip : z);
      text += line;
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i + 1;
      std::snprintf(line, sizeof line, "CQUAD4,%d,1,%d,%d,%d,%d\n", j * nx + i + 1, a, a + 1, a + nx + 2, a + nx + 1);
      text += line;
    }
  return text;
}

#endif
