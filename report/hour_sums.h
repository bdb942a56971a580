// Seconds of all counted calls by hour of the day, for the history chart.
#pragma once

#include <cstdint>

struct HourSums {
    int64_t secs[24] = {};
};

// Adds the call from start to end (seconds from its record date's midnight; start may be
// before it, end past the next one) to the hours it covers. Nothing when end <= start.
void add_call_hours(HourSums& sums, int32_t start, int32_t end);

// The run's sums, which count_call_hours adds to (the accounting's hook under --chart).
HourSums& run_hour_sums();
void count_call_hours(int32_t start, int32_t end);
