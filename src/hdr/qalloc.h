#ifndef QEN_QALLOC_H
#define QEN_QALLOC_H
// Records are plain zero-filled structs made with calloc and freed with free.

#include <cstdlib>

template <class T>
T *QenNew(std::size_t count = 1) {
  return static_cast<T *>(std::calloc(count, sizeof(T)));
}

// Grows or shrinks an array; returns null and leaves the old block untouched
// on failure.
template <class T>
T *QenResize(T *ptr, std::size_t count) {
  return static_cast<T *>(std::realloc(ptr, (count ? count : 1) * sizeof(T)));
}

// Owned copy of a text, or null.
char *QenStrDup(const char *text);

#endif
