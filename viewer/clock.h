// The time of day and the date, from the system clock or from a source tests inject.
#pragma once

#include "core/run_state.h"

void read_clock(Timestamp& target);
// Replaces the system clock (nullptr puts it back).
void set_clock_source(void (*source)(Timestamp& target));
// Draws the analog clock face of the add-in layout.
void draw_clock_face();
