// The viewer's window keys with fixed texts: key help, item help and portrait.
#include <cstdint>

#include "core/run_state.h"
#include "viewer/commands.h"
#include "viewer/draw.h"
#include "viewer/popup_window.h"
#include "viewer/window_frame.h"
#include "viewer/window_tables.h"

namespace {

// One fixed window: its table, its place in cells for either layout, its size and its lone title
// tab. width and height must match the table's line length and line count, the closing row left
// out; nothing here derives them from the table.
struct TextWindow {
    ColouredLine* table;
    int16_t narrow_col, wide_col;
    int16_t narrow_row, wide_row;
    int16_t width, height;
    int16_t tab_col, tab_width;
    bool title_bar;
};

const TextWindow key_help_window{key_help_table, 5, 17, 3, 5, 49, 16, 12, 19, true};
const TextWindow portrait_window{portrait_table, 5, 17, 3, 5, 42, 12, 13, 16, true};
const TextWindow item_help_window{item_help_table, 3, 14, 2, 3, 55, 18, 17, 18, false};

Reaction show_text_window(const TextWindow& w) {
    const int16_t col = run.addin_layout ? w.narrow_col : w.wide_col;
    const int16_t row = run.addin_layout ? w.narrow_row : w.wide_row;
    if (w.title_bar) draw_title_line();
    // The tabs go in before the window is opened and shown, because a host-style frame reads them
    // from viewer.popup.tabs. The -1 means no second tab.
    set_title_tabs(w.tab_col, w.tab_width, -1, 0);
    open_window(col, row, w.width, w.height);
    add_text_table(w.table);
    show_window(col, row, w.width, w.height, true);
    return REACT_ALL;
}

}  // namespace

Reaction show_key_help() { return show_text_window(key_help_window); }
Reaction show_item_help() { return show_text_window(item_help_window); }
Reaction show_portrait() { return show_text_window(portrait_window); }
