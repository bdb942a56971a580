/*
 * Collects a pop-up window's lines in one heap buffer, then draws them, waits for a key and wipes
 * the area. The order is open_window, any number of add_window_text or add_text_table calls, then
 * show_window, which also frees the buffer. All of them share viewer.popup, so one window can be
 * open at a time. print_text_table stands apart and writes a table straight to standard output.
 */
#include "viewer/popup_window.h"

#include <cstdlib>
#include <cstring>

#include "core/colours.h"
#include "core/display_text.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "viewer/draw.h"
#include "viewer/window_frame.h"
#include "viewer/window_wait.h"

namespace {

constexpr int LINE_TEXT_BYTES = WINDOW_LINE_BYTES - 1;

// Covers the frame as well as the text: width 23 and height 6 at row 10 blank 25 cells on rows 10
// to 17. Lines of an allocated buffer within that height are emptied too.
void blank_area(int16_t col, int16_t row, int16_t width, int16_t height) {
    char spaces[101];
    int32_t n = int32_t{width} + 2;
    if (n > 100) n = 100;
    if (n < 0) n = 0;
    std::memset(spaces, ' ', static_cast<size_t>(n));
    spaces[n] = '\0';
    for (int32_t i = -1; i <= height; ++i) {
        if (viewer.popup.lines && i >= 0 && i < height && i < WINDOW_MAX_LINES) viewer.popup.lines[i][0] = '\0';
        put_at(row + i + 1, col, COLOUR_PLAIN, spaces);
    }
}

// Appends at most what the line still holds, never splitting a double-byte character.
void append_to_line(char* line, const char* text) {
    // The buffer comes zeroed from calloc and stays terminated, so used is at most 95 and the
    // remaining room cannot go below zero.
    const size_t used = std::strlen(line);
    const size_t n = sjis_prefix_length(text, std::strlen(text), LINE_TEXT_BYTES - used);
    std::memcpy(line + used, text, n);
    line[used + n] = '\0';
}

}  // namespace

void open_window(int16_t col, int16_t row, int16_t width, int16_t height) {
    // Opening over a window that was not closed frees its buffer instead of leaking it.
    release_window_lines();
    // Room for the most lines any window may complete, whatever height it asks for.
    viewer.popup.lines = static_cast<char (*)[WINDOW_LINE_BYTES]>(std::calloc(WINDOW_MAX_LINES, WINDOW_LINE_BYTES));
    if (!viewer.popup.lines) fatal_error(FATAL_MEMORY_WINDOW);
    blank_area(col, row, width, height);
    viewer.popup.line_count = 0;
}

void add_window_text(int16_t colour, int16_t end_of_line, const char* text) {
    if (!text) text = "";
    // Tested before indexing: once 19 lines are complete, even an empty piece is fatal, so callers
    // that may overrun check line_count first.
    if (viewer.popup.line_count >= WINDOW_MAX_LINES) fatal_error(FATAL_LINES_FULL);
    if (!viewer.popup.lines) return;
    char* line = viewer.popup.lines[viewer.popup.line_count];
    if (colour != viewer.popup.colour) {
        // A colour change is stored in the text as two bytes, which count towards the line's 95;
        // colour 7 becomes '@' and '*' (7 + 35 = 42).
        const char marker[3] = {'@', static_cast<char>(colour + 35), '\0'};
        append_to_line(line, marker);
        viewer.popup.colour = static_cast<uint8_t>(colour);
    }
    append_to_line(line, text);
    if (end_of_line) ++viewer.popup.line_count;
}

void add_text_table(ColouredLine* table) {
    // An empty table is left alone, as recolouring its first entry would overwrite the end mark.
    if (table[0].colour != -1 && run.host_frame_style) table[0].colour = run.host_colour;
    for (const ColouredLine* e = table; e->colour != -1; ++e) add_window_text(e->colour, 1, e->text);
}

void show_window(int16_t col, int16_t row, int16_t width, int16_t height, bool wait_key) {
    if (wait_key) {
        // Only completed lines are drawn; a last piece added without end_of_line does not appear.
        for (int16_t i = 0; i < viewer.popup.line_count && viewer.popup.lines; ++i) {
            put_at(row + i + 1, col + 1, COLOUR_PLAIN, viewer.popup.lines[i]);
        }
        draw_window_frame(col, row, width, height, 1);
        wait_key_ticking();
    }
    blank_area(col, row, width, height);
    draw_window_frame(col, row, width, height, 0);
    release_window_lines();
}

void release_window_lines() {
    std::free(viewer.popup.lines);
    viewer.popup.lines = nullptr;
    viewer.popup.line_count = 0;
}

void print_text_table(const ColouredLine* table, int16_t indent) {
    TextStream& out = std_out();
    if (indent) stream_puts(out, "\n");
    for (const ColouredLine* e = table; e->colour != -1; ++e) {
        if (indent) stream_puts(out, "    ");
        stream_puts(out, e->text);
        stream_puts(out, "\n");
    }
}
