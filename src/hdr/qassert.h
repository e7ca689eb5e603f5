#ifndef QEN_QASSERT_H
#define QEN_QASSERT_H
// Preconditions stay checked in release builds: a failed one prints the
// expression text and stops the program.

#include <cstdio>
#include <cstdlib>

#define QEN_ASSERT(expr)                                                        \
  do {                                                                          \
    if (!(expr)) {                                                              \
      std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", #expr, \
                   __FILE__, __LINE__);                                         \
      std::fflush(stderr);                                                      \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

#endif
