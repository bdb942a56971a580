/*
 * Supplies the time of day, a monotonic millisecond count and an interruptible-proof sleep; a
 * replaced clock source affects only the time of day.
 */
#include "core/clock.h"

#include <cerrno>
#include <ctime>

namespace {

void (*clock_source)(Timestamp&) = nullptr;

void time_now(Timestamp& t) {
    if (clock_source) {
        clock_source(t);
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    t.year = static_cast<int16_t>(tm.tm_year + 1900);
    t.month = static_cast<int16_t>(tm.tm_mon + 1);
    t.day = static_cast<int16_t>(tm.tm_mday);
    t.hour = static_cast<int16_t>(tm.tm_hour);
    t.minute = static_cast<int16_t>(tm.tm_min);
    t.second = static_cast<int16_t>(tm.tm_sec);
}

}  // namespace

void set_clock_source(void (*source)(Timestamp&)) { clock_source = source; }

int16_t read_clock(Timestamp& record) {
    Timestamp now;
    time_now(now);
    // Only the seconds fields are compared: from 58 to 3 gives -55, and adding 60 makes 5.
    int16_t elapsed = static_cast<int16_t>(now.second - record.second);
    // The viewer's clock is recognised by its address, so a copy of it would be treated as an
    // ordinary record.
    if (&record == &run.clock_reading && elapsed == 0) return 0;
    if (elapsed < 0) elapsed = static_cast<int16_t>(elapsed + 60);
    record = now;
    return elapsed;
}

int64_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int64_t ms) {
    if (ms <= 0) return;
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep stores the time left in ts, so a restart sleeps only the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
