// Pop-up windows: their line buffer, and the stream form used by the listings.
#pragma once

#include <cstdint>

// While set, window lines are written to text_out instead of being drawn.
extern int16_t window_to_stream;
// Builds the settings window's lines (drawn, or written while window_to_stream is set).
void show_settings_window();
