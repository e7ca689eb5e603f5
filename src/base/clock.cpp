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

// Date, time and milliseconds come from one clock reading, so they cannot straddle a second.
QenClockReading QenDateAndTime(void) {
  struct timespec ts;
  std::memset(&ts, 0, sizeof ts);
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  std::memset(&t, 0, sizeof t);
  localtime_r(&ts.tv_sec, &t);
  QenClockReading r;
  r.year = t.tm_year + 1900;
  r.month = t.tm_mon + 1;
  r.day = t.tm_mday;
  // tm_gmtoff is in seconds east of UTC, so 19800 gives 330 minutes and zones to the west come out
  // negative.
  r.zone_minutes = static_cast<int>(t.tm_gmtoff / 60);
  r.hour = t.tm_hour;
  r.minute = t.tm_min;
  r.second = t.tm_sec;
  r.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return r;
}
