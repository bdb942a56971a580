#include "viewer/keys.h"

#include "core/run_state.h"
#include "core/wrap.h"
#include "report/evaluation.h"
#include "report/report_store.h"
#include "report/result_rows.h"
#include "viewer/clock.h"
#include "viewer/commands.h"
#include "viewer/viewer.h"

constexpr int16_t SHIFT_ANY = -1;
constexpr int16_t SHIFT_NONE = 0;
constexpr int16_t SHIFT_SHIFT = 1;
constexpr int16_t SHIFT_CAPS = 8;

const KeyBinding key_table[] = {
    {0x14F, SHIFT_NONE, show_key_help, 0},            // HELP
    {0x150, SHIFT_NONE, scroll_down, 1},              // down
    {0x148, SHIFT_NONE, scroll_up, 1},                // up
    {0x14D, SHIFT_NONE, scroll_down, 6},              // right
    {0x14B, SHIFT_NONE, scroll_up, 6},                // left
    {0x148, SHIFT_SHIFT, scroll_first, 0},            // SHIFT+up
    {0x150, SHIFT_SHIFT, scroll_last, 0},             // SHIFT+down
    {0x14D, SHIFT_SHIFT, next_year, 0},               // SHIFT+right
    {0x14B, SHIFT_SHIFT, previous_year, 0},           // SHIFT+left
    {0x151, SHIFT_NONE, scroll_down, 12},             // ROLL UP
    {0x149, SHIFT_NONE, scroll_up, 12},               // ROLL DOWN
    {0x0D, SHIFT_NONE, start_companion, 0},           // RETURN
    {0x08, SHIFT_NONE, request_leave, 0},             // BS
    {0x54, SHIFT_ANY, toggle_dance, 0},               // T t
    {0x18, SHIFT_ANY, scroll_down, 1},                // CTRL+X 8
    {0x05, SHIFT_ANY, scroll_up, 1},                  // CTRL+E %
    {0x04, SHIFT_ANY, scroll_down, 6},                // CTRL+D $
    {0x13, SHIFT_ANY, scroll_up, 6},                  // CTRL+S 3
    {0x4A, SHIFT_ANY, scroll_down, 1},                // J j
    {0x4B, SHIFT_ANY, scroll_up, 1},                  // K k
    {0x4C, SHIFT_ANY, scroll_down, 6},                // L l
    {0x48, SHIFT_ANY, scroll_up, 6},                  // H h
    {0x57, SHIFT_ANY, scroll_first, 0},               // W w
    {0x5A, SHIFT_ANY, scroll_last, 0},                // Z z
    {0x12, SHIFT_ANY, next_year, 0},                  // CTRL+R 2
    {0x03, SHIFT_ANY, previous_year, 0},              // CTRL+C #
    {0x49, SHIFT_ANY, open_settings_window, 0},       // I i
    {0x50, SHIFT_ANY, show_item_help, 0},             // P p
    {0x51, SHIFT_ANY, show_portrait, 0},              // Q q
    {0x1F, SHIFT_ANY, show_name_marquee, 0},          // ? (0x3F with bit 0x20 cleared)
    {0x20, SHIFT_NONE, toggle_minutes_display, 0},    // SPACE
    {-1, 0, nullptr, 0},
};

int16_t key_amount = 0;

void dispatch_key(int16_t key, int16_t shift) {
    shift = static_cast<int16_t>(shift & ~SHIFT_CAPS);
    for (const KeyBinding* b = key_table; b->key != -1; ++b) {
        const bool match = b->shift == SHIFT_ANY ? static_cast<int16_t>(key & ~0x20) == b->key
                                                 : key == b->key && shift == b->shift;
        if (match) {
            key_amount = b->amount;
            b->command();
            return;
        }
    }
}

void scroll_down() { scroll_to(add16(run.top_month, key_amount)); }
void scroll_up() { scroll_to(low16(run.top_month - key_amount)); }
void scroll_first() { scroll_to(run.report_first_month); }
void scroll_last() { scroll_to(run.report_last_month); }

void next_year() {
    const int16_t m = slot_month(run.top_month);
    run.top_month = low16(run.top_month + 12 - (m - 1) % 12);
    scroll_to(run.top_month);
}

void previous_year() {
    const int16_t m = slot_month(run.top_month);
    if (m - 1 > 0)
        run.top_month = low16(run.top_month - (m - 1) % 12);
    else
        run.top_month = low16(run.top_month - 12);
    scroll_to(run.top_month);
}

void toggle_minutes_display() {
    run.hm_toggle = run.hm_toggle ? 0 : 1;
    if (!run.addin_layout) return;
    run.row_cursor = run.report_first_month;
    run.report_channels = CHANNEL_STORE;
    for (int32_t m = run.report_first_month; m <= run.report_last_month; ++m) {
        run.row_month = static_cast<int16_t>(m);
        build_month_row(static_cast<int16_t>(m));
    }
    redraw_all(run.top_month);
}

void toggle_dance() {
    TickEntry& dance = tick_table[TICK_DANCE];
    dance.enabled = dance.enabled ? 0 : 1;
    run.hold_pose = 1;
}

void request_leave() { run.leave_requested = 1; }
