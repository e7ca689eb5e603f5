#ifndef QEN_SOLVER_ARRAY_H
#define QEN_SOLVER_ARRAY_H
// The solver's arrays: 1-based (or from a given lower bound) in every
// dimension, first index innermost. Index checks run in the sanitized build.

#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "qassert.h"

#ifdef QEN_SANITIZE
#define QEN_ARRAY_CHECK(expr) QEN_ASSERT(expr)
#else
#define QEN_ARRAY_CHECK(expr) ((void)0)
#endif

enum { SOLVER_ARRAY_MAX_RANK = 4, SOLVER_ARRAY_NO_MEMORY = 2 };

// Bounds of one dimension, lo..hi inclusive; hi = lo - 1 is an empty dimension.
struct SolverBounds {
  int lo;
  int hi;
};

template <class T>
struct SolverArray {
  T *data;          // null when not created or of length 0
  int created;      // 1 once created (also with length 0)
  int rank;
  int lower[SOLVER_ARRAY_MAX_RANK];
  int extent[SOLVER_ARRAY_MAX_RANK];
  long long count;  // number of entries

  bool exists() const { return created != 0; }
  int lo(int dim) const { return lower[dim - 1]; }
  int hi(int dim) const { return lower[dim - 1] + extent[dim - 1] - 1; }
  int size(int dim) const { return extent[dim - 1]; }

  long long offset(int d, int i) const {
    QEN_ARRAY_CHECK(created && d < rank && i >= lower[d] && i < lower[d] + extent[d]);
    return static_cast<long long>(i - lower[d]);
  }
  T &operator()(int i) {
    QEN_ARRAY_CHECK(rank == 1);
    return data[offset(0, i)];
  }
  T &operator()(int i, int j) {
    QEN_ARRAY_CHECK(rank == 2);
    return data[offset(0, i) + extent[0] * offset(1, j)];
  }
  T &operator()(int i, int j, int k) {
    QEN_ARRAY_CHECK(rank == 3);
    return data[offset(0, i) + extent[0] * (offset(1, j) + extent[1] * offset(2, k))];
  }
  T &operator()(int i, int j, int k, int l) {
    QEN_ARRAY_CHECK(rank == 4);
    return data[offset(0, i) +
                extent[0] * (offset(1, j) + extent[1] * (offset(2, k) + extent[2] * offset(3, l)))];
  }
  const T &operator()(int i) const { return const_cast<SolverArray *>(this)->operator()(i); }
  const T &operator()(int i, int j) const { return const_cast<SolverArray *>(this)->operator()(i, j); }
  const T &operator()(int i, int j, int k) const {
    return const_cast<SolverArray *>(this)->operator()(i, j, k);
  }
  const T &operator()(int i, int j, int k, int l) const {
    return const_cast<SolverArray *>(this)->operator()(i, j, k, l);
  }
};

// Frees the entries; the array no longer exists. Safe on an absent array.
template <class T>
void solver_array_release(SolverArray<T> &a) {
  std::free(a.data);
  a.data = nullptr;
  a.created = 0;
  a.rank = 0;
  a.count = 0;
}

// Creates the array with the given bounds, every entry 0; an array that
// existed is released first. Returns 0, 1 for a negative extent or more than
// 2^31 - 1 entries, or SOLVER_ARRAY_NO_MEMORY when memory is exhausted (the
// array then does not exist).
template <class T>
int solver_array_create_bounds(SolverArray<T> &a, std::initializer_list<SolverBounds> bounds) {
  solver_array_release(a);
  if (bounds.size() == 0 || bounds.size() > SOLVER_ARRAY_MAX_RANK) return 1;
  long long count = 1;
  int d = 0;
  for (const SolverBounds &b : bounds) {
    long long ext = static_cast<long long>(b.hi) - b.lo + 1;
    if (ext < 0) return 1;
    count *= ext;
    if (count > INT_MAX) return 1;
    a.lower[d] = b.lo;
    a.extent[d] = static_cast<int>(ext);
    ++d;
  }
  if (count > 0) {
    a.data = static_cast<T *>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
    if (!a.data) return SOLVER_ARRAY_NO_MEMORY;
  }
  a.rank = d;
  a.count = count;
  a.created = 1;
  return 0;
}

// The same with lower bound 1 in every dimension: create(a, {3, npoin}).
template <class T>
int solver_array_create(SolverArray<T> &a, std::initializer_list<int> extents) {
  SolverBounds b[SOLVER_ARRAY_MAX_RANK] = {};
  std::size_t n = 0;
  for (int e : extents) {
    if (n == SOLVER_ARRAY_MAX_RANK) return 1;
    b[n].lo = 1;
    b[n].hi = e;
    ++n;
  }
  switch (n) {
    case 1: return solver_array_create_bounds(a, {b[0]});
    case 2: return solver_array_create_bounds(a, {b[0], b[1]});
    case 3: return solver_array_create_bounds(a, {b[0], b[1], b[2]});
    case 4: return solver_array_create_bounds(a, {b[0], b[1], b[2], b[3]});
    default: return 1;
  }
}

template <class T>
void solver_array_fill(SolverArray<T> &a, T value) {
  for (long long i = 0; i < a.count; ++i) a.data[i] = value;
}

#endif
