// The terminal session: the user's terminal taken for the full-screen modes (its
// capabilities from terminfo, raw keys, the alternate screen) and given back as it was found.
// The drawing is in terminal_draw.h, the modes and signals in terminal_signals.h, the key
// input in terminal_input.h.
#pragma once

#include "console/console.h"

// Takes the terminal for the full-screen modes (alternate screen, raw keys). False when no
// terminal can be opened.
bool terminal_open();
// The same on the given descriptors (tests open it on a pseudo-terminal).
bool terminal_open_on(int in_fd, int out_fd);
// Gives the terminal back in the state it was found in. Safe to call when it is not open.
void terminal_close();
bool terminal_is_open();

// Hands the open terminal to a child program as a shell does: the full-screen mode left as
// curses' endwin leaves it (without clearing), the modes found at the start restored. False
// when no terminal is open or it is handed over already.
bool terminal_hand_over();
// Takes it back: raw modes, the alternate screen, the size queried again; the next update
// sends everything.
void terminal_take_back();

// Console output (clear, cursor position) while the terminal is not open: goes to the
// controlling terminal, never into redirected standard output; dropped without one.
void terminal_console_output(const char* text);

// Standard input raw and without echo while wait_key waits (a no-op when it is no terminal or
// the open terminal already has it raw); the end call restores the settings.
bool raw_stdin_begin();
void raw_stdin_end();
