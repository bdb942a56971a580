// The viewer's key table and its scroll commands.
#pragma once

#include <cstdint>

#include "viewer/commands.h"

struct KeyBinding {
    int16_t key;    // -1 ends the table
    int16_t shift;  // exact shift state, or -1: any shift state, letter case folded
    Reaction (*command)(int16_t amount);
    int16_t amount;  // handed to the command: the rows to scroll, 0 for commands that take none
};

extern const KeyBinding key_table[];

// Runs the command of the first entry matching the key and shift state (CAPS lock aside) and
// returns what it asks of the key loop; REACT_NONE when no entry matches.
Reaction dispatch_key(int16_t key, int16_t shift);

Reaction scroll_down(int16_t rows);
Reaction scroll_up(int16_t rows);
Reaction scroll_first();
Reaction scroll_last();
Reaction next_year();
Reaction previous_year();
Reaction toggle_minutes_display();
Reaction toggle_dance();
Reaction request_leave();
