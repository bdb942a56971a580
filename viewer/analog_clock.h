// The analog and digital clock of the add-in layout: absolute pixels around the centre (56, 150).
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

struct ClockPoint {
    int16_t x;
    int16_t y;
};

// The tip of a hand at dial position p (0-59) from the long (minute, second) or short table.
ClockPoint hand_tip(int16_t p, bool long_hand);
// The three hands at the time, as lines or (filled) as bars.
void draw_clock_time(const ClockTime& time, int16_t second_colour, int16_t hand_colour, bool filled);
// Draws the analog clock face of the add-in layout.
void draw_clock_face();
// The digital clock and the hands at the running clock's time (run.clock_reading); the hands
// shown before are drawn over in the face's colour.
void update_clock();
