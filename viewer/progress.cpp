/*
 * Draws the progress box and a figure whose poses take three rows each in figure_rows.
 * draw_figure_frame does the drawing for the calculation, dance and celebration animations and
 * returns the frame to store for the next call. Each animation keeps its own frame, but all share
 * viewer.hold_pose, so whichever draws next uses it up.
 */
#include "viewer/progress.h"

#include "console/console.h"
#include "core/clock.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "viewer/draw.h"
#include "viewer/figure_tables.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace {

// The figure in the viewer: the small one left of the narrow table, the large one beside the summary.
constexpr int16_t SMALL_COL = -10, SMALL_ROW = 13;
constexpr int16_t LARGE_COL = 56, LARGE_ROW = 18;

// A frame that is no pose's first row (a history file from elsewhere) starts at the first pose.
int16_t pose_frame(int16_t frame) { return frame >= 0 && frame < FIGURE_ROWS && frame % 3 == 0 ? frame : 0; }

// The dance and the celebration draw at the same place.
int16_t draw_viewer_figure(int16_t frame, int16_t celebrate) {
    if (!run.addin_layout) return draw_figure_frame(LARGE_COL, LARGE_ROW, frame, 0, celebrate);
    clear_figure_area();
    return draw_figure_frame(SMALL_COL, SMALL_ROW, frame, 1, celebrate);
}

}  // namespace

void show_progress_box(int16_t show) {
    const int16_t col = run.addin_layout ? 23 : 30;
    // Erasing writes entry 1 on every row, so it relies on that entry covering what the others
    // left.
    for (int16_t i = 0; i < PROGRESS_TEXT_COUNT; ++i)
        put_at(6 + i, col + 1, COLOUR_PLAIN, progress_texts[show ? i : 1]);
    set_title_tabs(4, 11, -1, 0);
    draw_window_frame(col, 5, 19, 4, show);
    viewer.progress_box_drawn = 1;
}

int16_t draw_figure_frame(int16_t col, int16_t row, int16_t frame, int16_t small, int16_t celebrate) {
    // A frame is a row index: frame 6 is pose 2, takes rows 6 to 8 and is followed by frame 9,
    // wrapped at FIGURE_ROWS.
    frame = pose_frame(frame);
    int16_t word = static_cast<int16_t>(frame / 3);
    if (celebrate) {
        if (small)
            put_at(row + 5, col + 1, COLOUR_PLAIN, small_words[WORD_PAID_OFF]);
        else
            put_at(row + 3, col + 11, COLOUR_PLAIN, large_words[WORD_PAID_OFF]);
        if (frame == 0) word = WORD_CHEER;
    }
    if (small)
        put_at(row - 1, col + 1, COLOUR_PLAIN, small_words[word]);
    else
        put_at(row + 1, col + 11, COLOUR_PLAIN, large_words[word]);
    for (int16_t i = 0; i < 3; ++i) put_at(row + 1 + i, col + 1, COLOUR_PLAIN, figure_rows[frame + i]);
    if (viewer.hold_pose) {
        viewer.hold_pose = 0;
        return frame;
    }
    return static_cast<int16_t>((frame + 3) % FIGURE_ROWS);
}

void animate_calculation() {
    // Costs only a clock reading until a second has passed, so it can be called often.
    if (read_clock(run.clock_reading) == 0) return;
    run.figure_frame = draw_figure_frame(run.addin_layout ? 22 : 29, 14, run.figure_frame, 0, 0);
    console_present();
}

void dance_tick() {
    // Both figures share one place, so the dance pauses while the celebration runs.
    if (viewer.ticks[TICK_CELEBRATION].enabled) return;
    viewer.dance_frame = draw_viewer_figure(viewer.dance_frame, 0);
}

void celebration_tick() {
    viewer.celebration_frame = draw_viewer_figure(viewer.celebration_frame, 1);
    // This is the pose to draw next, not the one just drawn. Poses 0 to 4 are shown first; then
    // the frame returns to 0, pose 0 is drawn once more, and the entry switches itself off.
    const int16_t pose = static_cast<int16_t>(viewer.celebration_frame / 3);
    if (viewer.celebration_repeat && pose >= 1) {
        viewer.ticks[TICK_CELEBRATION].enabled = 0;
    } else if (pose >= 5) {
        viewer.celebration_repeat = 1;
        viewer.celebration_frame = 0;
    }
}

void clear_figure_area() {
    if (!run.addin_layout) return;
    // Rows 12 to 18 span the small figure at row 13, from its word one row above to the paid-off
    // text five rows below.
    for (int16_t row = 12; row <= 18; ++row) put_at(row, -9, COLOUR_PLAIN, "        ");
}
