#pragma once
// The calendar time that saved worlds carry: the platform's structure, with
// its field names and order (the archive writes the fields in an order of
// its own).
#include "platform/Time.h"

using SYSTEMTIME = platform::SYSTEMTIME;
