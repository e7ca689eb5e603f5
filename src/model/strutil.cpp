/*
 * Copies a string into malloc memory the caller must free; null yields null.
 */
#include <cstring>

#include "qalloc.h"

char *QenStrDup(const char *text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text) + 1;
  char *copy = static_cast<char *>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}
