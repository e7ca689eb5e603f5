// Only the clock lives here, so a test program can link its own.
#include <cstring>

#include "qclock.h"

struct tm QenLocalTime(void) {
  std::time_t now = std::time(nullptr);
  struct tm out;
  std::memset(&out, 0, sizeof out);
  localtime_r(&now, &out);
  return out;
}
