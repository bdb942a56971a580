// The viewer's own state: what its drawing, ticks, figure, pop-up windows and marquee keep
// from one call to the next. One record, put to its start values in one place.
#pragma once

#include <cstdint>

#include "console/console.h"

// The entries of the one-second tick table; their handlers are fixed (viewer/ticks.h).
enum TickIndex : int { TICK_HEADER = 0, TICK_COUNTDOWN = 1, TICK_DANCE = 2, TICK_CELEBRATION = 3 };
constexpr int TICK_COUNT = 4;

struct TickSlot {
    int16_t enabled;
    int16_t accumulated;  // seconds since the handler last ran
};

// A time on the analog clock of the add-in layout.
struct ClockTime {
    uint8_t minute = 0;
    uint8_t hour = 0;
    uint8_t second = 0;
};

constexpr int WINDOW_LINE_BYTES = 96;  // 95 bytes of text and markers, and the terminator
constexpr int WINDOW_MAX_LINES = 19;

// Title tabs in cells from the left edge of a frame's text area; a column of -1 means none.
struct TitleTabs {
    int16_t first_col = -1;
    int16_t first_width = 0;
    int16_t second_col = -1;
    int16_t second_width = 0;
};

struct PopupState {
    // The open window's lines (nullptr while no window is open) and the completed ones.
    char (*lines)[WINDOW_LINE_BYTES] = nullptr;
    int16_t line_count = 0;
    // Colour of the last marker put into the buffer; kept from window to window (0: none yet).
    uint8_t colour = 0;
    TitleTabs tabs;
};

struct ViewerState {
    int16_t started = 0;
    // The month slot of the first table row shown; -1 before the table is drawn.
    int16_t top_month = -1;
    // Keys taken since the clock was last read without waiting for it.
    int16_t key_poll_count = 0;
    // The next figure frame repeats its pose once.
    int16_t hold_pose = 1;
    // The composed status row.
    char status_text[SCREEN_COLS + 1] = {};

    TickSlot ticks[TICK_COUNT] = {{1, 0}, {1, 0}, {0, 0}, {0, 0}};
    ClockTime clock_shown;  // the analog clock's hands on the planes

    // Set once the progress box has been drawn or erased.
    int16_t progress_box_drawn = 0;
    // The idle dance's and the celebration's next frames; the celebration has run through once.
    int16_t dance_frame = 0;
    int16_t celebration_frame = 0;
    int16_t celebration_repeat = 0;

    PopupState popup;

    // The marquee's colour step (7 on every opening) and milliseconds per step (a sixth of a
    // second on the first pass of every opening, then changed by the cursor keys).
    int16_t marquee_step = 7;
    int32_t marquee_delay = 0;
};

extern ViewerState viewer;

// Puts the viewer's state to its start values and frees an open window's lines.
void reset_viewer_state();
