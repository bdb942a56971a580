// The settings window: which class, dates, access points, formats and files the run used.
#pragma once

#include <cstdint>

// Builds the settings window's lines (drawn, or written while window_to_stream is set).
void show_settings_window();
// The last n bytes of the path when it is longer, else the whole path.
const char* path_tail(const char* path, int16_t n);
