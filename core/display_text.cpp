/*
 * Turns Shift-JIS bytes into text a terminal can show, one character at a time: a byte or pair
 * becomes a code point, which is written as UTF-8 or in the locale's codeset. convert does this
 * for both converting functions, which differ only in the codeset they ask for;
 * keep_sjis_for_display runs its own loop and copies bytes undecoded. Each returns the bytes
 * consumed, so a caller feeding text in pieces puts the unconsumed rest before the next piece and
 * sets final on the last.
 */
#include "core/display_text.h"

#include <cstring>
#include <vector>

#include "core/code_point.h"
#include "core/cp932.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
// Marks a cache slot not looked up yet. It lies above the last code point, 0x10FFFF, so it cannot
// be mistaken for a stored result.
constexpr char32_t UNKNOWN = 0xFFFFFFFF;

// A code point in the locale's codeset when that is not UTF-8; '?' when it has none.
void append_locale(std::string& out, char32_t c) {
    if (!append_in_locale(out, c)) out += '?';
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
    // The shifts split the code point into six-bit groups from the low end: U+00A5 becomes C2 A5,
    // U+FF61 becomes EF BD A1.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool terminal_is_utf8() { return locale_is_utf8(); }

char32_t sjis_code_point(unsigned char lead, unsigned char trail) {
    if (!is_sjis_lead(lead)) {
        if (lead == 0x5C) return 0xA5;  // the yen sign of the PC-98 font
        if (lead < 0x80) return lead;
        if (lead >= 0xA1 && lead <= 0xDF) return 0xFF61 + (lead - 0xA1);
        return REPLACEMENT;
    }
    if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return REPLACEMENT;
    // 0x7F is no trail byte, so later ones move down by one to leave no gap: 0x7E gives 62, 0x80
    // gives 63.
    int t = trail < 0x7F ? trail - 0x40 : trail - 0x41;  // 0..187 within the lead byte
    if (lead == 0x85) {
        // PC-98 half-width rows: JIS row 0x29 (ASCII), row 0x2A (katakana).
        if (t < 94) {
            const char32_t c = static_cast<char32_t>(0x21 + t);
            return c == 0x5C ? 0xA5 : c;
        }
        // The second row starts at trail 0x9F: t is 94 there, 0 after the subtraction, giving
        // U+FF61.
        t -= 94;
        return t < 63 ? static_cast<char32_t>(0xFF61 + t) : REPLACEMENT;
    }
    if (lead == 0x86) return REPLACEMENT;
    static std::vector<char32_t> cache(65536, UNKNOWN);
    // Indexed by both bytes, 81 40 at 0x8140, so each pair is looked up in CP932 once.
    char32_t& slot = cache[lead << 8 | trail];
    if (slot == UNKNOWN) {
        unsigned char b[2] = {lead, trail};
        slot = cp932_code_point(b, 2);
    }
    return slot;
}

namespace {

size_t convert(const char* data, size_t n, std::string& out, bool final, bool utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        char32_t c;
        if (is_sjis_lead(b)) {
            if (i + 1 >= n) {
                if (!final) break;
                c = REPLACEMENT;
                i += 1;
            } else {
                // After 81 0A only the lead is consumed, so the line feed is still read as one; 86
                // 40 also yields the replacement but takes both bytes.
                c = sjis_code_point(b, p[i + 1]);
                // A lead byte with an impossible trail byte stands alone.
                if (c == REPLACEMENT && (p[i + 1] < 0x40 || p[i + 1] == 0x7F || p[i + 1] > 0xFC))
                    i += 1;
                else
                    i += 2;
            }
        } else {
            c = sjis_code_point(b, 0);
            i += 1;
        }
        if (c == '\n') {
            out += '\n';
            continue;
        }
        // Adding 0x40 gives the caret letter, so a tab (0x09) shows as ^I; 0x7F has no such letter
        // and takes '?'.
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += static_cast<char>(c == 0x7F ? '?' : c + 0x40);
            continue;
        }
        if (utf8)
            append_utf8(out, c);
        else if (c == 0xA5)
            out += '\\';
        else
            append_locale(out, c);
    }
    return i;
}

}  // namespace

size_t convert_for_display(const char* data, size_t n, std::string& out, bool final) {
    return convert(data, n, out, final, terminal_is_utf8());
}

size_t convert_to_utf8(const char* data, size_t n, std::string& out, bool final) {
    return convert(data, n, out, final, true);
}

size_t keep_sjis_for_display(const char* data, size_t n, std::string& out, bool final) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (is_sjis_lead(b)) {
            if (i + 1 >= n && !final) break;
            // A trail byte is never a control character; a lead byte before one stands alone.
            const bool pair = i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] != 0x7F;
            // A lead byte that ends the final piece is copied alone, so nothing past data + n is
            // read.
            out.append(data + i, pair ? 2 : 1);
            i += pair ? 2 : 1;
        } else if ((b < 0x20 && b != '\n') || b == 0x7F) {
            out += '^';
            out += static_cast<char>(b == 0x7F ? '?' : b + 0x40);
            ++i;
        } else {
            out += static_cast<char>(b);
            ++i;
        }
    }
    return i;
}
