// A call record as recognised on one log line, handed to the accounting.
#pragma once

#include <cstdint>

#include "logs/format_check.h"

struct CallRecord {
    CallFields call;
    // The rates of the call: the class's own, or those of the access point it matched.
    int16_t window_unit_secs = 0;
    int16_t day_unit_secs = 0;
    int16_t access_point = -1;  // the access point the call matched; -1: none
};
