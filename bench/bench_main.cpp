// Main of the benchmark programs that run CHOLMOD. Its OpenMP runtime and a
// threaded BLAS take their settings from the environment when the program
// is loaded, so the program starts itself again with them set: one thread,
// so that CPU times compare one core each, and waiting threads that sleep
// instead of spinning on a shared machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  const char *const settings[][2] = {
      {"OMP_WAIT_POLICY", "passive"}, {"OMP_THREAD_LIMIT", "1"}, {"OMP_NUM_THREADS", "1"}, {"OPENBLAS_NUM_THREADS", "1"}};
  bool again = false;
  for (const auto &s : settings) {
    const char *v = std::getenv(s[0]);
    if (v && std::strcmp(v, s[1]) == 0) continue;
    setenv(s[0], s[1], 1);
    again = true;
  }
  if (again) {
    execv("/proc/self/exe", argv);
    std::perror("qen_bench: cannot start again with the thread settings; going on without them");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
