#pragma once
// How long the application had run when a world was saved, field by field.
#include "common/SystemTime.h"

// Each field of save minus the same field of start, 0 where the start's is
// not the smaller (a start day after the save day, when the month turned
// over, gives day 0); the day of the week stays 0.
SYSTEMTIME RunLengthBetween(const SYSTEMTIME& start, const SYSTEMTIME& save);
