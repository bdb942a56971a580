// The progress box and the animated figure shown while the logs are read, and the
// figure's dance and celebration in the viewer.
#pragma once

#include <cstdint>

// Draws (1) or erases (0) the box; the caller presents the screen. Sets viewer.progress_box_drawn.
void show_progress_box(int16_t show);
// Draws the pose of `frame` with its word at (col, row) of the viewer, large or small; with
// `celebrate` the paid-off text too, and the cheer in place of pose 0's word. Returns the
// next frame, or the same one once when viewer.hold_pose is set (which it clears).
int16_t draw_figure_frame(int16_t col, int16_t row, int16_t frame, int16_t small, int16_t celebrate);
// Reads the running clock and, when a second has passed, draws the calculation figure's
// next pose and presents the screen.
void animate_calculation();
// Handlers of the dance and celebration entries of the tick table.
void dance_tick();
void celebration_tick();
// Wipes the small figure's area of the add-in layout.
void clear_figure_area();
