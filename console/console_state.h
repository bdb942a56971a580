// The console's own state: the model and the positions, colour and cursor that write to it,
// and the presenter chosen to show it. One record, reset in one place (console_reset_state);
// not for use outside console/.
#pragma once

#include <cstdint>

#include "console/console.h"

struct Presenter;

struct ConsoleState {
    ConsoleModel model;
    int16_t cur_row = 1;
    int16_t cur_col = 1;
    int16_t cur_colour = 37;
    int16_t pending_lead = 0;
    int16_t cursor_kind = 1;    // 0 hidden, 1 block, 2 underline
    int16_t console_row = 1;    // the console cursor (moved by locate and console output)
    int16_t console_col = 1;
    bool started = false;
    bool headless = false;      // no terminal is used (the headless and the window presenters)
    bool changed = true;        // the model changed since it was last presented
    bool keep_screen = false;   // the screen is neither cleared at the start nor at the end
    const Presenter* presenter = nullptr;  // nullptr: the terminal presenter
};

extern ConsoleState console_state;


// The model as the presenter reads it (console_model() marks it changed).
const ConsoleModel& displayed_model();

// The attribute word of a colour code (30-37, 40-47).
uint8_t colour_attribute(int16_t colour);

constexpr uint16_t BLANK_CHAR = 0x20;
constexpr uint16_t BLANK_ATTR = 0xE1;  // white, visible
