// The bridge: callers' strings into fixed fields, one fresh run record per call.
#include <cstring>

#include "vell.h"

int ConvertStringToArray(const char *text, char *buffer, int capacity) {
  std::size_t len = text ? std::strlen(text) : 0;
  if (capacity < 1 || len >= static_cast<std::size_t>(capacity)) return 1;
  if (len) std::memcpy(buffer, text, len);
  buffer[len] = '\0';
  return 0;
}

char *PadFieldString(char *buffer, int capacity) {
  if (!buffer || capacity < 2) return buffer;
  std::size_t len = std::strlen(buffer);
  for (std::size_t k = len; k < static_cast<std::size_t>(capacity); ++k) buffer[k] = ' ';
  return buffer;
}
