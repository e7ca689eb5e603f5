/*
 * Packs the local date into one integer that sorts by day.
 */
#include "qclock.h"

int QenDateStamp(void) {
  struct tm t = QenLocalTime();
  return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}
