#ifndef QEN_QCLOCK_H
#define QEN_QCLOCK_H
// The one place the programs read the clock; tests link their own definition.

#include <ctime>

// Current local time, broken down.
struct tm QenLocalTime(void);

// Today's local date as the number YYYYMMDD.
int QenDateStamp(void);

#endif
