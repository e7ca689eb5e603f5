// Test clock: a fixed, settable local time in place of the system clock.
#include <cstring>
#include <deque>

#include "fixtures.h"
#include "qclock.h"

namespace {
struct tm g_fake = [] {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 15;
  t.tm_hour = 12;
  t.tm_wday = 2;
  t.tm_yday = 348;
  return t;
}();

// Readings handed out one by one before the fixed time is used.
std::deque<QenClockReading> g_script;
}  // namespace

struct tm QenLocalTime(void) { return g_fake; }

void SetFakeClock(int year, int month, int day, int hour, int minute, int second) {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  struct tm *norm = std::localtime(&when);
  g_fake = norm ? *norm : t;
}

QenClockReading QenDateAndTime(void) {
  if (!g_script.empty()) {
    QenClockReading r = g_script.front();
    g_script.pop_front();
    return r;
  }
  QenClockReading r;
  r.year = g_fake.tm_year + 1900;
  r.month = g_fake.tm_mon + 1;
  r.day = g_fake.tm_mday;
  r.zone_minutes = 0;
  r.hour = g_fake.tm_hour;
  r.minute = g_fake.tm_min;
  r.second = g_fake.tm_sec;
  r.millisecond = 0;
  return r;
}

void ScriptFakeClock(const std::vector<QenClockReading> &readings) {
  g_script.assign(readings.begin(), readings.end());
}
