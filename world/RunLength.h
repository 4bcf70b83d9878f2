#pragma once
// How long the application had run when a world was saved.
#include "common/SystemTime.h"

// The time from start to save, both local calendar times, measured on one
// clock and written back as a length: days, hours, minutes, seconds and
// milliseconds (year, month and day of the week stay 0). A save before the
// start, or a time that is not a calendar date, gives the zero length.
SYSTEMTIME RunLengthBetween(const SYSTEMTIME& start, const SYSTEMTIME& save);
