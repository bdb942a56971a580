// The one-second tick table of the viewer and the countdown to 23:00.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

// The fixed part of a tick entry; its slot in viewer.ticks says whether it runs.
struct TickHandler {
    int16_t period;  // seconds between two runs
    void (*handler)();
};
extern const TickHandler tick_handlers[TICK_COUNT];

// At the viewer's start: reads the running clock afresh, brings the narrow clock up to it and
// switches the celebration on when the current month has paid off since the last run.
void start_ticks();
// A second or more has passed: moves the narrow clock and runs the tick table.
void tick(int16_t elapsed);
// Adds the seconds to every enabled slot and runs each handler whose period has accumulated
// (each at most once), starting its count anew.
void advance_ticks(TickSlot* slots, const TickHandler* handlers, int16_t elapsed);
// Runs the handler of every enabled entry once; the accumulators stay.
void run_tick_handlers();
void countdown_tick();
void clear_countdown_area();
