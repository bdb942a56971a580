/*
 * Holds the console's one state record and the access to its model. initial_state builds the value
 * both for program start and for console_reset_state, so the two stay alike. Code that only reads
 * should use displayed_model, as console_model causes a redraw mark.
 */
#include "console/console_state.h"

namespace {

ConsoleState initial_state() {
    ConsoleState s;
    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
        s.model.chars[i] = BLANK_CHAR;
        s.model.attrs[i] = BLANK_ATTR;
    }
    for (auto& plane : s.model.planes)
        for (uint8_t& b : plane) b = 0;
    return s;
}

}  // namespace

ConsoleState console_state = initial_state();

void console_reset_state() {
    const bool headless = console_state.headless;
    const Presenter* presenter = console_state.presenter;
    console_state = initial_state();
    console_state.headless = headless;
    console_state.presenter = presenter;
}

ConsoleModel& console_model() {
    console_state.changed = true;  // the caller may write to it
    return console_state.model;
}

const ConsoleModel& displayed_model() { return console_state.model; }

uint8_t colour_attribute(int16_t colour) {
    // The last digit picks the colour bits: 31 gives 0x41, 41 gives 0x45 with reverse, -1 gives
    // 0xE1.
    static const uint8_t bits[10] = {0x00, 0x40, 0x80, 0xC0, 0x20, 0x60, 0xA0, 0xE0, 0xE0, 0xE0};
    int c = colour < 0 ? 37 : colour;
    uint8_t attr = static_cast<uint8_t>(bits[c % 10] | 0x01);
    if (c >= 40) attr |= 0x04;
    return attr;
}
