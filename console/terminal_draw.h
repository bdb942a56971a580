// Drawing on the open terminal: the update being built, the pen (colours and cursor as the
// terminal has them), and the shadow of what it shows, so that an update sends only what
// changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "console/console.h"

// The terminal is open on out_fd (nothing is known of what it shows), or closed.
void attach_drawing(int out_fd);
void detach_drawing();

// The update: capability strings (expanded as tputs does) collected, then sent at once.
void begin_update();
void emit(const char* cap);
void emit_move(int row, int col);
void flush_update();
// The bytes of capability strings, prepared for the signal handlers; the length (at most
// capacity) comes back.
size_t prepare_bytes(char* target, size_t capacity, std::initializer_list<const char*> caps);

// The terminal's rows as last queried.
int terminal_rows();
// Queries the size again and forgets what the terminal shows: the next update sends
// everything (after a child program or a resize).
void forget_shown();
// The screen cleared in the plain colours.
void full_clear();
// The cursor form the terminal shows (-1: not known).
int16_t shown_cursor_kind();
void set_shown_cursor_kind(int16_t kind);

// Sends what changed in the model since the last call (everything after a resize).
void terminal_present(const ConsoleModel& model, int16_t cursor_kind, int16_t cursor_row, int16_t cursor_col);
