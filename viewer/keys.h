// The viewer's key table and its scroll commands.
#pragma once

#include <cstdint>

struct KeyBinding {
    int16_t key;    // -1 ends the table
    int16_t shift;  // exact shift state, or -1: any shift state, letter case folded
    void (*command)(int16_t amount);
    int16_t amount;  // handed to the command: the rows to scroll, 0 for commands that take none
};

extern const KeyBinding key_table[];

// Runs the command of the first entry matching the key and shift state (CAPS lock aside).
void dispatch_key(int16_t key, int16_t shift);

void scroll_down(int16_t rows);
void scroll_up(int16_t rows);
void scroll_first();
void scroll_last();
void next_year();
void previous_year();
void toggle_minutes_display();
void toggle_dance();
void request_leave();
