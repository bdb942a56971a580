/*
 * Maps a key and its shift state to a command through a table searched from the top. The scroll
 * commands work out a new top month, mostly from run.top_month, and pass it to scroll_to without
 * checking its range here. The remaining commands defined here change flags in run or the dance
 * entry of the tick table, which other code acts on.
 */
#include "viewer/keys.h"

#include "console/key_codes.h"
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
// Masked out in dispatch_key, so entries with an exact shift state still match while CAPS is on:
// state 9 becomes 1.
constexpr int16_t SHIFT_CAPS = 8;

// A table entry for a command that takes no amount.
template <void (*Command)()>
void no_amount(int16_t) {
    Command();
}

// The first match wins. A SHIFT_ANY entry needs bit 0x20 clear in its key, because dispatch_key
// clears that bit in the pressed key before comparing; with the bit set the entry could not match.
const KeyBinding key_table[] = {
    {KEYCODE_HELP, SHIFT_NONE, no_amount<show_key_help>, 0},            // HELP
    {KEYCODE_DOWN, SHIFT_NONE, scroll_down, 1},                         // down
    {KEYCODE_UP, SHIFT_NONE, scroll_up, 1},                             // up
    {KEYCODE_RIGHT, SHIFT_NONE, scroll_down, 6},                        // right
    {KEYCODE_LEFT, SHIFT_NONE, scroll_up, 6},                           // left
    {KEYCODE_UP, SHIFT_SHIFT, no_amount<scroll_first>, 0},              // SHIFT+up
    {KEYCODE_DOWN, SHIFT_SHIFT, no_amount<scroll_last>, 0},             // SHIFT+down
    {KEYCODE_RIGHT, SHIFT_SHIFT, no_amount<next_year>, 0},              // SHIFT+right
    {KEYCODE_LEFT, SHIFT_SHIFT, no_amount<previous_year>, 0},           // SHIFT+left
    {KEYCODE_ROLL_UP, SHIFT_NONE, scroll_down, 12},                     // ROLL UP
    {KEYCODE_ROLL_DOWN, SHIFT_NONE, scroll_up, 12},                     // ROLL DOWN
    {KEYCODE_RETURN, SHIFT_NONE, no_amount<start_companion>, 0},        // RETURN
    {KEYCODE_BS, SHIFT_NONE, no_amount<request_leave>, 0},              // BS
    {'T', SHIFT_ANY, no_amount<toggle_dance>, 0},                       // T t
    {ctrl_key('X'), SHIFT_ANY, scroll_down, 1},                         // CTRL+X 8
    {ctrl_key('E'), SHIFT_ANY, scroll_up, 1},                           // CTRL+E %
    {ctrl_key('D'), SHIFT_ANY, scroll_down, 6},                         // CTRL+D $
    {ctrl_key('S'), SHIFT_ANY, scroll_up, 6},                           // CTRL+S 3
    {'J', SHIFT_ANY, scroll_down, 1},                                   // J j
    {'K', SHIFT_ANY, scroll_up, 1},                                     // K k
    {'L', SHIFT_ANY, scroll_down, 6},                                   // L l
    {'H', SHIFT_ANY, scroll_up, 6},                                     // H h
    {'W', SHIFT_ANY, no_amount<scroll_first>, 0},                       // W w
    {'Z', SHIFT_ANY, no_amount<scroll_last>, 0},                        // Z z
    {ctrl_key('R'), SHIFT_ANY, no_amount<next_year>, 0},                // CTRL+R 2
    {ctrl_key('C'), SHIFT_ANY, no_amount<previous_year>, 0},            // CTRL+C #
    {'I', SHIFT_ANY, no_amount<open_settings_window>, 0},               // I i
    {'P', SHIFT_ANY, no_amount<show_item_help>, 0},                     // P p
    {'Q', SHIFT_ANY, no_amount<show_portrait>, 0},                      // Q q
    {ctrl_key('?'), SHIFT_ANY, no_amount<show_name_marquee>, 0},        // ? (0x3F with bit 0x20 cleared)
    {KEYCODE_SPACE, SHIFT_NONE, no_amount<toggle_minutes_display>, 0},  // SPACE
    {-1, 0, nullptr, 0},
};

void dispatch_key(int16_t key, int16_t shift) {
    shift = static_cast<int16_t>(shift & ~SHIFT_CAPS);
    for (const KeyBinding* b = key_table; b->key != -1; ++b) {
        // Clearing 0x20 folds 't' (0x74) to 'T' (0x54), but also turns some digits and signs into
        // control codes: '8' (0x38) becomes 0x18, the code of CTRL+X. Exact entries compare the
        // key unfolded.
        const bool match = b->shift == SHIFT_ANY ? static_cast<int16_t>(key & ~0x20) == b->key
                                                 : key == b->key && shift == b->shift;
        if (match) {
            b->command(b->amount);
            return;
        }
    }
}

void scroll_down(int16_t rows) { scroll_to(add16(run.top_month, rows)); }
void scroll_up(int16_t rows) { scroll_to(low16(run.top_month - rows)); }
void scroll_first() { scroll_to(run.report_first_month); }
void scroll_last() { scroll_to(run.report_last_month); }

void next_year() {
    const int16_t m = slot_month(run.top_month);
    // Moves to the next January: with m = 4 the top goes 12 - 3 = 9 months on, with m = 1 a full
    // 12.
    run.top_month = low16(run.top_month + 12 - (m - 1) % 12);
    scroll_to(run.top_month);
}

void previous_year() {
    const int16_t m = slot_month(run.top_month);
    // Within a year this goes back to its own January first, 3 months for m = 4; from January it
    // goes back 12 months to the one before.
    if (m - 1 > 0)
        run.top_month = low16(run.top_month - (m - 1) % 12);
    else
        run.top_month = low16(run.top_month - 12);
    scroll_to(run.top_month);
}

void toggle_minutes_display() {
    run.hm_toggle = run.hm_toggle ? 0 : 1;
    // Outside the add-in layout the flag flips without a rebuild or redraw here.
    if (!run.addin_layout) return;
    run.row_cursor = run.report_first_month;
    run.report_channels = CHANNEL_STORE;
    // The counter is wider than the month index, so a last month of 32767 cannot wrap it and keep
    // the loop running.
    for (int32_t m = run.report_first_month; m <= run.report_last_month; ++m) {
        run.row_month = static_cast<int16_t>(m);
        build_month_row(static_cast<int16_t>(m));
    }
    redraw_all(run.top_month);
}

void toggle_dance() {
    TickEntry& dance = tick_table[TICK_DANCE];
    // Flips the entry that tick checks; its accumulated seconds are kept, and hold_pose is set
    // whether the dance goes on or off.
    dance.enabled = dance.enabled ? 0 : 1;
    run.hold_pose = 1;
}

// Just raises a flag; dispatch_key then returns to its caller as after other commands.
void request_leave() { run.leave_requested = 1; }
