#include "report/hour_sums.h"

namespace {

constexpr int64_t HOUR_SECS = 3600;
constexpr int64_t DAY_SECS = 24 * HOUR_SECS;

HourSums run_sums;

}  // namespace

void add_call_hours(HourSums& sums, int32_t start, int32_t end) {
    if (end <= start) return;
    int64_t s = start, e = end;
    // Whole days add an hour to every hour; what is left is under a day from s.
    const int64_t days = (e - s) / DAY_SECS;
    if (days > 0) {
        for (int64_t& h : sums.secs) h += days * HOUR_SECS;
        s += days * DAY_SECS;
    }
    while (s < e) {
        const int64_t in_day = ((s % DAY_SECS) + DAY_SECS) % DAY_SECS;
        const int64_t hour_end = s - in_day % HOUR_SECS + HOUR_SECS;
        const int64_t to = e < hour_end ? e : hour_end;
        sums.secs[in_day / HOUR_SECS] += to - s;
        s = to;
    }
}

HourSums& run_hour_sums() { return run_sums; }

void count_call_hours(int32_t start, int32_t end) { add_call_hours(run_sums, start, end); }
