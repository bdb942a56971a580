// The piece read_log_line just delivered, as it stands in the reader's buffer: the same
// bytes as run.line's text, except that its final line feed may be the CR of a CR LF.
// Recognition reads its fields from there, which spares waiting for the bytes just stored
// into run.line.
#pragma once

#include <cstddef>

#include "core/run_state.h"

struct LineHint {
    const char* text = nullptr;
    size_t length = 0;  // of the text, up to the terminator
    bool valid = false;
};

extern LineHint line_hint;

// Once after read_log_line: the piece and its length. False when unknown or when a text
// was put into run.line since (then run.line itself is to be judged).
inline bool take_line_hint(const char*& text, size_t& length) {
    if (!line_hint.valid) return false;
    line_hint.valid = false;
    const size_t n = line_hint.length;
    if (n == 0 || n > LINE_CAPACITY || run.line[n] != '\0' || run.line[n - 1] != '\n') return false;
    text = line_hint.text;
    length = n;
    return true;
}
