// The time of day: the system clock, or a source put in its place by tests.
#pragma once

#include <cstdint>

#include "core/run_state.h"

// Brings the record up to the time of day and the date and returns the seconds passed
// since its last reading (the seconds fields' difference modulo 60). For the viewer's
// running clock (run.clock_reading) an unchanged second returns 0 and leaves it as it is.
int16_t read_clock(Timestamp& target);
// Replaces the system clock (nullptr puts it back).
void set_clock_source(void (*source)(Timestamp& target));

// Milliseconds of the monotonic clock (any origin; it never goes back, whatever the time of day does).
int64_t monotonic_ms();
// Sleeps ms milliseconds, going on after a signal's interruption.
void sleep_ms(int64_t ms);
