// Logs converted to UTF-8: told apart from Shift-JIS logs by the lines of their first bytes,
// and read line by line as the CP932 file they were made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logs/line_source.h"


// True when every byte of the text belongs to a Shift-JIS character the program knows: ASCII,
// half-width katakana, a double-byte CP932 character or one of the PC-98's rows 85 and 86.
// With `cut` the text may end on a lead byte.
bool is_valid_shift_jis(const char* text, size_t n, bool cut);

// How the lines of a sample that hold bytes of 0x80 and above read. A line that is valid in one
// encoding only counts for it. One valid in both counts for UTF-8 when its UTF-8 holds a
// character of three or four bytes (as Japanese text does) and CP932 has a form for every
// character, and for Shift-JIS otherwise: pairs of half-width katakana read as two-byte UTF-8
// (ﾎｽ is CE BD, "ν"). A line valid in neither counts for none.
struct SampleWeights {
    int utf8_lines = 0;
    int sjis_lines = 0;
    int other_lines = 0;           // valid in neither
    bool byte_order_mark = false;  // the sample starts with one: it counts as a UTF-8 line
};
SampleWeights weigh_sample(const char* sample, size_t n, bool cut);

// A line with bytes of 0x80 and above that a sample would weigh as UTF-8 even were it valid
// Shift-JIS too: valid UTF-8 with a character of three or four bytes, each with a CP932 form.
bool line_reads_as_utf8(const char* line, size_t n);

// True when the sample (a log's first bytes, up to a Ctrl-Z) is to be read as UTF-8: more of its
// lines count for UTF-8 than for Shift-JIS. `cut`: the log goes on after the sample.
bool sample_is_utf8(const char* sample, size_t n, bool cut);

// The state of a converted log between pieces.
struct LineConversion {
    std::string raw;            // UTF-8 of the line not converted yet: a character cut by a segment
    std::string text;           // CP932 bytes converted and not yet given out
    std::vector<size_t> marks;  // offsets in text of the marks for characters without a CP932 form
    bool at_start = true;       // nothing read yet (a byte-order mark there is dropped)
    bool at_end = false;        // the data is all read (its end or a Ctrl-Z)
    bool line_as_is = false;    // the current line is no UTF-8: its bytes are taken as CP932
    bool line_marked = false;   // the current line has had a mark
    int32_t lines_marked = 0;   // lines with a character that has no CP932 form
    int32_t lines_as_is = 0;    // lines that are no valid UTF-8, read as CP932 as they stand
};

void conversion_reset(LineConversion& cv);

// The next piece of a UTF-8 log into in.line, as the reader cuts the CP932 file: at most
// LINE_CAPACITY bytes, ending after a line feed. Its length, 0 at the end. Each line is judged
// on its own (a line longer than a segment of 4096 bytes, segment by segment): valid UTF-8 is
// converted, a character without a CP932 form becoming NO_CP932_MARK; anything else is taken
// as CP932 as it stands. `unconvertible` tells whether the piece holds a mark.
size_t read_converted_piece(LineSource& in, LineConversion& cv, bool& unconvertible);
