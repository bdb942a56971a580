// Logs converted to UTF-8: told apart from Shift-JIS logs by their first bytes, and read as
// the CP932 file they were made from.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "logs/line_source.h"

// The bytes at the start of a log that decide how it is read.
constexpr size_t ENCODING_SAMPLE_BYTES = 64 * 1024;

// True when every byte of the text belongs to a Shift-JIS character the program knows: ASCII,
// half-width katakana, a double-byte CP932 character or one of the PC-98's rows 85 and 86.
// With `cut` the text may end on a lead byte.
bool is_valid_shift_jis(const char* text, size_t n, bool cut);

// True when the sample (a log's first bytes, up to a Ctrl-Z) is to be read as UTF-8: it holds
// bytes of 0x80 and above and is valid UTF-8, and it is not valid Shift-JIS, starts with a
// byte-order mark, or has a CP932 form for every character. `cut`: the log goes on after the
// sample.
bool sample_is_utf8(const char* sample, size_t n, bool cut);

// The state of a converted log between pieces.
struct LineConversion {
    std::string raw;            // UTF-8 of the line not converted yet: a character cut by a segment
    std::string text;           // CP932 bytes converted and not yet given out
    std::vector<size_t> marks;  // offsets in text of the marks for characters without a CP932 form
    bool at_start = true;       // nothing read yet (a byte-order mark there is dropped)
    bool at_end = false;        // the data is all read (its end or a Ctrl-Z)
};

void conversion_reset(LineConversion& cv);

// The next piece of a UTF-8 log into in.line, as the reader cuts the CP932 file: at most
// LINE_CAPACITY bytes, ending after a line feed. Its length, 0 at the end. `unconvertible`
// tells whether it holds a character that has no CP932 form (or a byte that is no UTF-8).
size_t read_converted_piece(LineSource& in, LineConversion& cv, bool& unconvertible);
