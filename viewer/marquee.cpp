#include "viewer/marquee.h"

#include <time.h>

#include <cstdio>
#include <limits>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/key_wait.h"
#include "core/clock.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "viewer/commands.h"
#include "viewer/draw.h"
#include "viewer/popup_window.h"
#include "viewer/ticks.h"
#include "viewer/window_frame.h"

namespace {

constexpr int32_t STEPS_PER_SECOND = 6;
// While a step waits, the clock is read at least this often, however long the step is.
constexpr int64_t CLOCK_CONSULT_MS = 250;
// However short the delay has become, the name is redrawn at most 30 times a second: faster
// colours cannot be told apart on a terminal, and each redraw costs a screen update.
constexpr int32_t SHORTEST_STEP_MS = 1000 / 30;

constexpr int16_t NAME_LETTERS = 6;
const char* const name_letters[NAME_LETTERS] = {"ピ", "ロ", "ル", "ち", "ゃ", "ん"};

void consult_clock() {
    const int16_t elapsed = read_clock(run.clock_reading);
    if (elapsed != 0) tick(elapsed);
}

// Steps follow each other delay_ms apart, counted from the previous step's end, so the
// drawing and the key poll fall inside the period; a step that is late starts the count anew.
int64_t step_deadline = 0;

void timer_wait(int32_t delay_ms) {
    const int64_t now = monotonic_ms();
    step_deadline += delay_ms < SHORTEST_STEP_MS ? SHORTEST_STEP_MS : delay_ms;
    if (step_deadline < now) step_deadline = now;
    for (int64_t left = step_deadline - now; left > 0; left = step_deadline - monotonic_ms()) {
        console_present();
        sleep_ms(left < CLOCK_CONSULT_MS ? left : CLOCK_CONSULT_MS);
        consult_clock();
    }
}

void (*step_wait)(int32_t) = timer_wait;

int32_t slower(int32_t delay) {
    const int64_t d = (int64_t{delay} * 110 + 90) / 100;
    return d > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(d);
}

int32_t faster(int32_t delay) { return static_cast<int32_t>(int64_t{delay} * 90 / 100); }

void draw_name(int16_t col) {
    for (int16_t i = 0; i < NAME_LETTERS; ++i) {
        // The seven colours from red to white.
        const int16_t colour = static_cast<int16_t>((viewer.marquee_step - i + 7) % 7 + COLOUR_RED);
        put_at(13, col + 3 + 2 * i, colour, name_letters[i]);
    }
}

void draw_credits(int16_t col) {
    put_at(11, col + 2, COLOUR_PLAIN, "[↑][↓]　　　　");
    char version[16];
    std::snprintf(version, sizeof version, " Ver.%4s", VERSION_TEXT);
    put_at(13, col + 14, COLOUR_PLAIN, version);
    put_at(15, col + 2, COLOUR_PLAIN, "　　 1996/07 ぬまぺＸ");
}

}  // namespace

void set_marquee_wait(void (*wait)(int32_t)) { step_wait = wait ? wait : timer_wait; }

Reaction show_name_marquee() {
    const int16_t col = run.addin_layout ? 18 : 28;
    constexpr int16_t row = 10, width = 23, height = 6;
    set_title_tabs(-1, 0, -1, 0);
    open_window(col, row, width, height);
    draw_window_frame(col, row, width, height, 1);
    put_at(11, col + 2, COLOUR_PLAIN, "チョット待ってネ");

    viewer.marquee_step = 7;
    int16_t polls = 0;
    for (bool first = true;; first = false) {
        draw_name(col);
        if (first) {
            // The timer needs no measuring: the first step lasts a sixth of a second.
            viewer.marquee_delay = 1000 / STEPS_PER_SECOND;
            step_deadline = monotonic_ms();
            draw_credits(col);
        }
        step_wait(viewer.marquee_delay);
        viewer.marquee_step = static_cast<int16_t>((viewer.marquee_step + 1) % 7);  // the colours repeat every 7 steps

        const int16_t taken = polls++;
        if (taken == 25) {
            polls = 0;
            consult_clock();
        }
        int16_t key = read_key_no_wait();  // the step's wait has passed: a key is taken as it stands
        if ((key & 0xFF) == 0) key = 0;
        if (key == KEYCODE_UP)
            viewer.marquee_delay = slower(viewer.marquee_delay);
        else if (key == KEYCODE_DOWN)
            viewer.marquee_delay = faster(viewer.marquee_delay);
        else if (key != 0)
            break;
    }
    show_window(col, row, width, height, false);
    return REACT_ALL;
}
