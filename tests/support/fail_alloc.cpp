// Preloaded into a program that a test runs: FAIL_AT=N makes the program's
// N-th allocation fail as one does when memory runs out, FAIL_FROM=N makes
// the N-th and every later one fail, as memory that stays exhausted does,
// and FAIL_COUNT=PATH writes to PATH how many allocations the program made.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {

long long calls = 0, fail_at = 0, fail_from = 0;
bool armed = false;

bool Failing() {
  if (!armed) return false;
  ++calls;
  if (calls != fail_at && (fail_from == 0 || calls < fail_from)) return false;
  errno = ENOMEM;
  return true;
}

void WriteCount() {
  const char *path = std::getenv("FAIL_COUNT");
  if (!path) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%lld\n", calls);
  if (n > 0 && write(fd, text, static_cast<size_t>(n)) < 0) {
  }
  close(fd);
}

__attribute__((constructor)) void Arm() {
  if (const char *at = std::getenv("FAIL_AT")) fail_at = std::atoll(at);
  if (const char *from = std::getenv("FAIL_FROM")) fail_from = std::atoll(from);
  std::atexit(WriteCount);
  armed = true;
}

}  // namespace

extern "C" {
void *malloc(size_t n) { return Failing() ? nullptr : __libc_malloc(n); }
void *calloc(size_t count, size_t n) { return Failing() ? nullptr : __libc_calloc(count, n); }
void *realloc(void *p, size_t n) { return Failing() ? nullptr : __libc_realloc(p, n); }
void *memalign(size_t align, size_t n) { return Failing() ? nullptr : __libc_memalign(align, n); }
void *aligned_alloc(size_t align, size_t n) { return Failing() ? nullptr : __libc_memalign(align, n); }
int posix_memalign(void **p, size_t align, size_t n) {
  if (Failing()) return ENOMEM;
  void *r = __libc_memalign(align, n);
  if (!r) return ENOMEM;
  *p = r;
  return 0;
}
}
