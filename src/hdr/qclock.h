#ifndef QEN_QCLOCK_H
#define QEN_QCLOCK_H
// The one place the programs read the clock; tests link their own definition.

#include <ctime>

// Current local time, broken down.
struct tm QenLocalTime(void);

// Today's local date as the number YYYYMMDD.
int QenDateStamp(void);

// A clock reading with the zone's offset from UTC and milliseconds.
struct QenClockReading {
  int year, month, day;
  int zone_minutes;
  int hour, minute, second, millisecond;
};

// The current local date and time.
QenClockReading QenDateAndTime(void);

#endif
