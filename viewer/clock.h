// The one-second tick table, the countdown to 23:00 and the analog clock
// of the add-in layout.
#pragma once

#include <cstdint>

#include "core/run_state.h"

struct TickEntry {
    int16_t enabled;      // -1 ends the table
    int16_t accumulated;  // seconds since the handler last ran
    int16_t period;
    void (*handler)();
};

enum TickIndex : int { TICK_HEADER = 0, TICK_COUNTDOWN = 1, TICK_DANCE = 2, TICK_CELEBRATION = 3 };
constexpr int TICK_TABLE_SIZE = 5;  // the four entries and the end marker
extern TickEntry tick_table[TICK_TABLE_SIZE];

// Puts the tick table and the clock state to their start values.
void reset_ticks();
// At the viewer's start: reads the running clock afresh, brings the narrow clock up to it and
// switches the celebration on when the current month has paid off since the last run.
void start_ticks();
// Runs every enabled entry whose period has accumulated (each at most once).
void tick(int16_t elapsed);
// Runs the handler of every enabled entry once; the accumulators stay.
void run_tick_handlers();
void countdown_tick();
void clear_countdown_area();

// The analog clock (add-in layout): absolute pixels around the centre (56, 150).
struct ClockTime {
    uint8_t minute = 0;
    uint8_t hour = 0;
    uint8_t second = 0;
};
struct ClockPoint {
    int16_t x;
    int16_t y;
};
extern ClockTime clock_shown;
extern ClockTime clock_new;
extern int16_t clock_fill;

// The tip of a hand at dial position p (0-59) from the long (minute, second) or short table.
ClockPoint hand_tip(int16_t p, bool long_hand);
void draw_clock_time(const ClockTime& time, int16_t second_colour, int16_t hand_colour);
// Draws the analog clock face of the add-in layout.
void draw_clock_face();
// The digital clock and the hands; `first` draws clock_new as it stands.
void update_clock(bool first);
