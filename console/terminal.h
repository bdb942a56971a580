// The terminal presenter: shows the console model on the user's terminal (ncursesw's
// terminfo), reads its keys, and gives it back as it was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
bool terminal_handed_over();
// The child that has the terminal (0: none). A signal that ends the program while it runs
// ends the child first, then puts the terminal back as it was found.
void terminal_set_child(int pid);

// Sends what changed in the model since the last call (everything after a resize).
void terminal_present(const ConsoleModel& model, int16_t cursor_kind, int16_t cursor_row, int16_t cursor_col);

// Console output (clear, cursor position) while the terminal is not open: goes to the
// controlling terminal, never into redirected standard output; dropped without one.
void terminal_console_output(const char* text);

// Key input. The terminal's input while it is open; standard input for wait_key.
struct InputSource {
    int fd = -1;
    unsigned char bytes[64] = {};
    size_t used = 0;
    bool at_end = false;
};
// The terminal's key source; nullptr while the terminal is not open.
InputSource* terminal_input();
// The standard input's source (the same as terminal_input() when the terminal reads fd 0).
InputSource& standard_input();
// Waits up to timeout_ms (-1: without limit) for bytes and appends them. False when nothing came.
bool fill_input(InputSource& source, int timeout_ms);

// Standard input raw and without echo while wait_key waits (a no-op when it is no terminal or
// the open terminal already has it raw); the end call restores the settings.
bool raw_stdin_begin();
void raw_stdin_end();

