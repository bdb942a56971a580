// Pop-up windows: the line buffer a window is filled through, and the plain form of a text
// table printed to standard output (the portrait of -Q).
#pragma once

#include <cstdint>

// One whole line of a fixed window text; a colour of -1 ends the table.
struct ColouredLine {
    int16_t colour;
    const char* text;
};

constexpr int WINDOW_LINE_BYTES = 96;  // 95 bytes of text and markers, and the terminator
constexpr int WINDOW_MAX_LINES = 19;

// The open window's lines (nullptr while no window is open) and the completed ones.
extern char (*window_lines)[WINDOW_LINE_BYTES];
extern int16_t window_line_count;
// Colour of the last marker put into the buffer; kept from window to window (0: none yet).
extern uint8_t window_colour;
// The next show_window only closes the window.
extern int16_t window_skip_wait;
// Title tabs in cells from the left edge of the text area; a column of -1 means none.
extern int16_t first_tab_col;
extern int16_t first_tab_width;
extern int16_t second_tab_col;
extern int16_t second_tab_width;

void set_title_tabs(int16_t col1, int16_t width1, int16_t col2, int16_t width2);
// Allocates the line buffer and blanks the area.
void open_window(int16_t col, int16_t row, int16_t width, int16_t height);
// Appends a piece to the current line; end_of_line completes it. The text is data, never
// a format. A line keeps at most 95 bytes; a 20th line is FATAL_LINES_FULL.
void add_window_text(int16_t colour, int16_t end_of_line, const char* text);
// Adds every entry as one completed line; with host_frame_style the first entry takes
// host_colour (and keeps it in the table).
void add_text_table(ColouredLine* table);
// Draws the lines, waits for a key, closes the window and redraws the viewer from month.
void show_window(int16_t col, int16_t row, int16_t width, int16_t height, int16_t month);
// Frees the line buffer (nothing when none is allocated).
void release_window_lines();
// Writes the table's texts to standard output, colours left out; with indent a line feed
// first and four spaces before every line.
void print_text_table(const ColouredLine* table, int16_t indent);

// The drawn form's frame and key wait.
void draw_window_frame(int16_t col, int16_t row, int16_t width, int16_t height, int16_t draw);
int16_t wait_key_ticking();
