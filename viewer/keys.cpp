/*
 * Maps key codes to viewer commands and carries out the ones that scroll or switch a display.
 * dispatch_key walks key_table, and the first entry that matches runs with its amount; the
 * Reaction it returns tells the key loop what to redraw. Scroll commands just move
 * viewer.top_month and may leave it outside the table, since the clamping is done when the rows
 * are drawn.
 */
#include "viewer/keys.h"

#include "console/key_codes.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "report/evaluation.h"
#include "report/report_store.h"
#include "report/result_rows.h"
#include "viewer/viewer_state.h"

constexpr int16_t SHIFT_ANY = -1;
constexpr int16_t SHIFT_NONE = 0;
constexpr int16_t SHIFT_SHIFT = SHIFT_BIT;
constexpr int16_t SHIFT_CAPS = 8;

// A table entry for a command that takes no amount.
template <Reaction (*Command)()>
Reaction no_amount(int16_t) {
    // Gives commands without an amount the function type the table holds; the 0 in their entries
    // is dropped.
    return Command();
}

// The search takes the first match, so order counts if two entries fit one key. A SHIFT_ANY entry
// needs a code with bit 0x20 clear, or it cannot match, and the -1 entry has to stay last because
// it ends the search.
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
    {'I', SHIFT_ANY, no_amount<show_settings_window>, 0},               // I i
    {'P', SHIFT_ANY, no_amount<show_item_help>, 0},                     // P p
    {'Q', SHIFT_ANY, no_amount<show_portrait>, 0},                      // Q q
    {ctrl_key('?'), SHIFT_ANY, no_amount<show_name_marquee>, 0},        // ? (0x3F with bit 0x20 cleared)
    {KEYCODE_SPACE, SHIFT_NONE, no_amount<toggle_minutes_display>, 0},  // SPACE
    {-1, 0, nullptr, 0},
};

Reaction dispatch_key(int16_t key, int16_t shift) {
    // Without this an arrow key pressed with CAPS on would equal neither SHIFT_NONE nor
    // SHIFT_SHIFT.
    shift = static_cast<int16_t>(shift & ~SHIFT_CAPS);
    for (const KeyBinding* b = key_table; b->key != -1; ++b) {
        // Clearing bit 0x20 folds 't' (0x74) into 'T' (0x54), and by the same step '8' (0x38) into
        // CTRL+X (0x18). Entries with a fixed shift state compare the whole code.
        const bool match = b->shift == SHIFT_ANY ? static_cast<int16_t>(key & ~0x20) == b->key
                                                 : key == b->key && shift == b->shift;
        if (match) return b->command(b->amount);
    }
    return REACT_NONE;
}

Reaction scroll_down(int16_t rows) {
    viewer.top_month = add16(viewer.top_month, rows);
    return REACT_ROWS;
}

Reaction scroll_up(int16_t rows) {
    viewer.top_month = low16(viewer.top_month - rows);
    return REACT_ROWS;
}

Reaction scroll_first() {
    viewer.top_month = run.report_first_month;
    return REACT_ROWS;
}

Reaction scroll_last() {
    // The clamp turns this into the last full page: with slots 10 to 40 the table starts at 29.
    viewer.top_month = run.report_last_month;
    return REACT_ROWS;
}

Reaction next_year() {
    const int16_t m = slot_month(viewer.top_month);
    // Goes to the next January: April adds 12 - 3 = 9, January adds 12.
    viewer.top_month = low16(viewer.top_month + 12 - (m - 1) % 12);
    return REACT_ROWS;
}

Reaction previous_year() {
    const int16_t m = slot_month(viewer.top_month);
    // Inside a year this goes back to its own January, from April by 3; from January it goes back
    // a whole year.
    if (m - 1 > 0)
        viewer.top_month = low16(viewer.top_month - (m - 1) % 12);
    else
        viewer.top_month = low16(viewer.top_month - 12);
    return REACT_ROWS;
}

Reaction toggle_minutes_display() {
    run.hm_toggle = run.hm_toggle ? 0 : 1;
    // The standard layout asks for no redraw. In the add-in layout the stored rows are rebuilt
    // first, because the redraw copies them from the store as they are.
    if (!run.addin_layout) return REACT_NONE;
    run.row_cursor = run.report_first_month;
    run.report_channels = CHANNEL_STORE;
    for (int32_t m = run.report_first_month; m <= run.report_last_month; ++m) {
        run.row_month = static_cast<int16_t>(m);
        build_month_row(static_cast<int16_t>(m));
    }
    return REACT_ALL;
}

Reaction toggle_dance() {
    TickSlot& dance = viewer.ticks[TICK_DANCE];
    dance.enabled = dance.enabled ? 0 : 1;
    // Set on switching on and on switching off alike.
    viewer.hold_pose = 1;
    return REACT_NONE;
}

Reaction request_leave() { return REACT_LEAVE; }
