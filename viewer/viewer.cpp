#include "viewer/viewer.h"

#include "console/console.h"
#include "console/key_codes.h"
#include "console/key_wait.h"
#include "core/clock.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "viewer/draw.h"
#include "viewer/keys.h"
#include "viewer/progress.h"
#include "viewer/ticks.h"
#include "viewer/viewer_state.h"

void redraw_all(int16_t month) {
    draw_status_line();
    // Sets run.top_month, which draw_summary needs for the averages.
    scroll_to(month);
    run_tick_handlers();
    draw_summary();
}

void run_viewer() {
    viewer.dance_frame = 0;
    viewer.celebration_frame = 0;
    viewer.celebration_repeat = 0;
    viewer.started = 1;
    set_exit_cleanup(leave_viewer);
    show_progress_box(0);
    start_ticks();
    redraw_all(run.report_last_month);
    while (poll_once()) {
    }
    leave_viewer();
}

bool react(Reaction reaction) {
    switch (reaction) {
        case REACT_NONE:
            break;
        case REACT_ROWS:
            scroll_to(viewer.top_month);
            break;
        case REACT_ALL:
            redraw_all(viewer.top_month);
            break;
        case REACT_LEAVE:
            return false;
    }
    return true;
}

bool handle_key(int16_t key, int16_t shift) { return react(dispatch_key(key, shift)); }

bool poll_once() {
    // Idle, the wait ends at the clock's next whole second, and the clock is read then.
    bool waited_out = false;
    const int16_t key = read_key_until_second(waited_out);
    const int16_t shift = shift_state();
    if (key == KEYCODE_ESC || key == KEYCODE_HOME) return false;
    const int16_t taken = viewer.key_poll_count;
    viewer.key_poll_count = add16(taken, 1);
    if (taken == 25) viewer.key_poll_count = 0;
    if (taken == 25 || waited_out) {
        const int16_t elapsed = read_clock(run.clock_reading);
        if (elapsed != 0) tick(elapsed);
    }
    return handle_key(key, shift);
}

void leave_viewer() {
    if (viewer.started) {
        clear_figure_area();
        clear_countdown_area();
        viewer.started = 0;
    }
    // The driver takes the console before the logs are read, so it is given back here also
    // when the run ends before the viewer started.
    console_stop();
}
