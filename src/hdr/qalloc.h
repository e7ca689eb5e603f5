#ifndef QEN_QALLOC_H
#define QEN_QALLOC_H
// Records are plain zero-filled structs made with calloc and freed with free.

#include <cstdlib>
#include <new>

template <class T>
T *QenNew(std::size_t count = 1) {
  return static_cast<T *>(std::calloc(count, sizeof(T)));
}

// The same for code whose every caller ends its stage on memory (the
// profile stage and the meshes' boundary lines): a record that cannot be
// made throws std::bad_alloc rather than giving null, so that no failure
// reads as a result.
template <class T>
T *QenMake(std::size_t count = 1) {
  T *p = QenNew<T>(count);
  if (!p) throw std::bad_alloc();
  return p;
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
