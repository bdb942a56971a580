// What a viewer command asks of the key loop when it returns, and the commands that open
// pop-up windows or start the companion program (each asks for a full redraw).
#pragma once

#include <cstdint>

enum Reaction : uint8_t {
    REACT_NONE = 0,
    REACT_ROWS = 1,   // draw the table from viewer.top_month (clamped), with its block averages
    REACT_ALL = 2,    // redraw the whole viewer from viewer.top_month
    REACT_LEAVE = 3,  // end the viewer
};

Reaction show_key_help();
Reaction show_item_help();
Reaction show_portrait();
Reaction show_name_marquee();
// The settings lines (report/settings_lines.h) that fit in a pop-up window (key I).
Reaction show_settings_window();
Reaction start_companion();
