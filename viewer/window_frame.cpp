/*
 * Turns a window's place and size in text cells into pixels and draws one of three frames around
 * it, chosen by the run flags at the time of the call. No record of a drawn frame is kept: erasing
 * goes over the same shapes again, so it needs the same cell arguments, flags and title tabs as
 * the drawing did. The tabs are shared state that only the host style reads.
 */
#include "viewer/window_frame.h"

#include "core/colours.h"
#include "core/run_state.h"
#include "viewer/plane_lines.h"
#include "viewer/viewer_state.h"

namespace {

struct FrameRect {
    int16_t x0, y0, x1, y1;  // the text area's first pixel, and the pixels just past its last cell
};

// A cell is 8 by 16 pixels, counted from the table's origin. With both origins 0, column 17, row 5
// and 49 by 16 cells give x 136 to 528 and y 80 to 336. The sums run in 32 bits, but the results
// must still fit int16_t.
FrameRect frame_rect(int16_t col, int16_t row, int16_t width, int16_t height) {
    const int32_t x = int32_t{run.table_col_origin} + col;
    const int32_t y = int32_t{run.table_row_origin} + row;
    return {static_cast<int16_t>(8 * x), static_cast<int16_t>(16 * y), static_cast<int16_t>(8 * (x + width)),
            static_cast<int16_t>(16 * (y + height))};
}

// One title tab: a raised box around its cells on the first text line.
void draw_title_tab(const FrameRect& r, int16_t tab_col, int16_t tab_width, int16_t shift, int16_t draw) {
    // tab_col counts from the text area's left edge, not the screen's: with x0 at 136, column 12
    // and width 19 span 232 to 384.
    const int32_t left = r.x0 + 8 * int32_t{tab_col};
    const int32_t right = left + 8 * int32_t{tab_width};
    draw_bevel_box(static_cast<int16_t>(left + shift - 1), static_cast<int16_t>(r.y0 - 1),
                   static_cast<int16_t>(right + shift + 2), static_cast<int16_t>(r.y0 + 17), draw, 0);
}

void draw_host_frame(const FrameRect& r, int16_t draw) {
    draw_bevel_box(static_cast<int16_t>(r.x0 - 5), static_cast<int16_t>(r.y0 - 6), static_cast<int16_t>(r.x1 + 5),
                   static_cast<int16_t>(r.y1 + 5), draw, 1);
    draw_bevel_box(r.x0, static_cast<int16_t>(r.y0 + 20), r.x1, r.y1, draw, 0);
    const TitleTabs& tabs = viewer.popup.tabs;
    // A first column of -1 means no tabs at all, even if a second one is set.
    if (tabs.first_col == -1) return;
    // A lone tab sits one pixel further right.
    const int16_t shift = tabs.second_col == -1 ? 1 : 0;
    draw_title_tab(r, tabs.first_col, tabs.first_width, shift, draw);
    if (tabs.second_col != -1) draw_title_tab(r, tabs.second_col, tabs.second_width, shift, draw);
}

void draw_addin_frame(const FrameRect& r, int16_t draw) {
    const int16_t outline = draw ? PLANE_LIGHT_RED : HOST_BACKGROUND;
    const int16_t shadow = draw ? PLANE_LIGHT_BLUE : HOST_BACKGROUND;
    draw_box(static_cast<int16_t>(r.x0 - 1), static_cast<int16_t>(r.y0 - 1), r.x1, r.y1, outline);
    draw_line(r.x0, static_cast<int16_t>(r.y0 + 16), r.x1, static_cast<int16_t>(r.y0 + 16), outline);
    fill_bar(static_cast<int16_t>(r.x1 + 1), static_cast<int16_t>(r.y0 + 4), static_cast<int16_t>(r.x1 + 4),
             static_cast<int16_t>(r.y1 + 4), shadow);
    fill_bar(static_cast<int16_t>(r.x0 + 4), static_cast<int16_t>(r.y1 + 1), static_cast<int16_t>(r.x1 + 4),
             static_cast<int16_t>(r.y1 + 4), shadow);
}

void draw_plain_frame(const FrameRect& r, int16_t draw) {
    const int16_t colour = draw ? PLANE_LIGHT_GREEN : PLANE_BLACK;
    draw_line(static_cast<int16_t>(r.x0 - 1), static_cast<int16_t>(r.y0 + 16), r.x1, static_cast<int16_t>(r.y0 + 16),
              colour);
    // The two boxes are offset by a pixel, so neither touches a corner such as (x0 - 1, y0 - 1)
    // and the frame looks rounded.
    draw_box(static_cast<int16_t>(r.x0 - 1), r.y0, r.x1, r.y1, colour);
    draw_box(r.x0, static_cast<int16_t>(r.y0 - 1), static_cast<int16_t>(r.x1 - 1), static_cast<int16_t>(r.y1 + 1),
             colour);
}

}  // namespace

void set_title_tabs(int16_t col1, int16_t width1, int16_t col2, int16_t width2) {
    viewer.popup.tabs = TitleTabs{col1, width1, col2, width2};
}

void draw_window_frame(int16_t col, int16_t row, int16_t width, int16_t height, int16_t draw) {
    const FrameRect r = frame_rect(col, row, width, height);
    // The host style wins when both flags are set.
    if (run.host_frame_style)
        draw_host_frame(r, draw);
    else if (run.addin_layout)
        draw_addin_frame(r, draw);
    else
        draw_plain_frame(r, draw);
}
