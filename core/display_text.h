// Shift-JIS text made fit for a terminal: decoded, control bytes shown in caret notation.
#pragma once

#include <cstddef>
#include <string>

// True when the terminal's character set (the locale's codeset) is UTF-8.
bool terminal_is_utf8();

// Converts Shift-JIS bytes to the terminal's character set and appends them to out.
// Line feeds pass; every other control character becomes caret notation (ESC as ^[);
// bytes that are no valid Shift-JIS become a visible replacement. Returns the number
// of bytes consumed: a trailing lead byte is left unconsumed unless `final` is set.
size_t convert_for_display(const char* data, size_t n, std::string& out, bool final);
// The same conversion, to UTF-8 whatever the locale's codeset.
size_t convert_to_utf8(const char* data, size_t n, std::string& out, bool final);

// The Shift-JIS bytes kept as they are, only control characters other than line feed put in
// caret notation (for a terminal that takes Shift-JIS).
size_t keep_sjis_for_display(const char* data, size_t n, std::string& out, bool final);

// Appends the UTF-8 bytes of a code point.
void append_utf8(std::string& out, char32_t c);

// The Unicode code point of one Shift-JIS character (one or two bytes); the display
// rules above applied (0x5C is the yen sign, the PC-98 half-width rows 85/86 their
// half-width characters). Returns 0xFFFD for bytes that are no character.
char32_t sjis_code_point(unsigned char lead, unsigned char trail);

// True for the lead bytes of double-byte Shift-JIS characters (81-9F, E0-FC).
inline bool is_sjis_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The length of the longest start of text[0..n) within `limit` bytes that splits no
// double-byte character (a lead byte that ends the text counts as one byte).
inline size_t sjis_prefix_length(const char* text, size_t n, size_t limit) {
    size_t i = 0;
    while (i < n) {
        const size_t step = is_sjis_lead(static_cast<unsigned char>(text[i])) && i + 1 < n ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}
