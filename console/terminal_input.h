// Key input sources: the open terminal's input, and standard input for wait_key.
#pragma once

#include <cstddef>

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

// The terminal is open and reads in_fd (attach), or closed (detach: what was read and not yet
// taken is dropped).
void attach_terminal_input(int in_fd);
void detach_terminal_input(int in_fd);
