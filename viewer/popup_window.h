// Pop-up windows: the line buffer a window is filled through, and the plain form of a text
// table printed to standard output (the portrait of -Q).
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

// One whole line of a fixed window text; a colour of -1 ends the table.
struct ColouredLine {
    int16_t colour;
    const char* text;
};

// The window's lines live in viewer.popup.

// Allocates the line buffer and blanks the area.
void open_window(int16_t col, int16_t row, int16_t width, int16_t height);
// Appends a piece to the current line; end_of_line completes it. The text is data, never
// a format. A line keeps at most 95 bytes; a 20th line is FATAL_LINES_FULL.
void add_window_text(int16_t colour, int16_t end_of_line, const char* text);
// Adds every entry as one completed line; with host_frame_style the first entry takes
// host_colour (and keeps it in the table).
void add_text_table(ColouredLine* table);
// With wait_key, draws the lines and the frame and waits for a key; then closes the window:
// blanks its area and erases the frame. The caller asks the key loop for the viewer's redraw.
void show_window(int16_t col, int16_t row, int16_t width, int16_t height, bool wait_key);
// Frees the line buffer (nothing when none is allocated); no line is left completed.
void release_window_lines();
// Writes the table's texts to standard output, colours left out; with indent a line feed
// first and four spaces before every line.
void print_text_table(const ColouredLine* table, int16_t indent);
