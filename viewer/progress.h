// The progress box and the animated figure shown while the logs are read, and the
// figure's dance and celebration in the viewer.
#pragma once

#include <cstdint>

extern int16_t progress_box_drawn;
extern int16_t dance_frame;
extern int16_t celebration_frame;
extern int16_t celebration_repeat;
void animate_calculation();
void show_progress_box(int16_t show);
// Handlers of the dance and celebration entries of the tick table.
void dance_tick();
void celebration_tick();
// Wipes the small figure's area of the add-in layout.
void clear_figure_area();
