// The frame around a pop-up window, on the graphics planes: plain (wide layout), add-in
// (narrow layout) or in the host's style (bevelled boxes with title tabs).
#pragma once

#include <cstdint>

// Sets the title tabs the next host-style frames draw (viewer.popup.tabs).
void set_title_tabs(int16_t col1, int16_t width1, int16_t col2, int16_t width2);
// Draws (draw set) or erases the frame around the text area of width x height cells.
void draw_window_frame(int16_t col, int16_t row, int16_t width, int16_t height, int16_t draw);
