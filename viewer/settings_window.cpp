// Key I: the settings lines in a pop-up window.
#include "core/run_state.h"
#include "report/settings_lines.h"
#include "viewer/commands.h"
#include "viewer/draw.h"
#include "viewer/popup_window.h"
#include "viewer/window_frame.h"

namespace {

constexpr int16_t SETTINGS_ROW = 2;
constexpr int16_t SETTINGS_WIDTH = 61;

// The window shows the lines that fit and leaves out the rest; the listing has them all.
void add_piece(void*, int16_t colour, int16_t end_of_line, const char* text) {
    if (viewer.popup.line_count >= WINDOW_MAX_LINES) return;
    add_window_text(colour, end_of_line, text);
}

}  // namespace

Reaction show_settings_window() {
    const int16_t col = run.addin_layout ? 1 : 11;
    draw_title_line();
    set_title_tabs(1, 16, 18, 24);
    open_window(col, SETTINGS_ROW, SETTINGS_WIDTH, WINDOW_MAX_LINES);
    build_settings_lines(LineSink{add_piece, nullptr});
    show_window(col, SETTINGS_ROW, SETTINGS_WIDTH, viewer.popup.line_count, true);
    return REACT_ALL;
}
