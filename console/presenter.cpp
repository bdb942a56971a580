/*
 * Passes the console's show, hand-over and take-back calls to the presenter held in console_state,
 * where null stands for the terminal presenter.
 */
#include "console/presenter.h"

#include "console/console.h"
#include "console/console_state.h"
#include "console/terminal.h"
#include "console/terminal_presenter.h"

namespace {

void nothing() {}
bool no_key(int, DecodedKey&) { return false; }
bool never() { return false; }

// Nothing is shown; cells and pixels are read back from console_model().
const Presenter headless_presenter{nothing, nothing, nothing, no_key, never, KeyWait::none};

}  // namespace

const Presenter& current_presenter() {
    return console_state.presenter ? *console_state.presenter : terminal_presenter;
}

void use_presenter(const Presenter* p) {
    // With headless off, null is stored as it is and current_presenter falls back to the terminal.
    if (!p && console_state.headless) p = &headless_presenter;
    console_state.presenter = p;
}

void console_present() { current_presenter().show(); }

void console_hand_over() { current_presenter().hand_over(); }

void console_take_back() { current_presenter().take_back(); }

void console_set_headless(bool on) {
    if (on) terminal_close();
    console_state.headless = on;
    // Another presenter put in place (the window) stays.
    const Presenter* p = console_state.presenter;
    // The flag is set first because use_presenter reads it; turning headless off thus replaces
    // headless_presenter with null.
    if (!p || p == &headless_presenter) use_presenter(nullptr);
}
