/*
 * Cuts one key off the front of a terminal's bytes and reports how many bytes it used up.
 * decode_terminal_key looks at the first bytes and hands CSI, SS3 and UTF-8 input to a decoder of
 * its own; small helpers map final letters, numbers and parameters to key codes. A count of 0 asks
 * for more bytes, so with complete set those three decoders take at least one, or the caller could
 * not move on. A positive count with key.code 0 means the bytes are dropped.
 */
#include "console/key_decoder.h"

#include <iterator>

#include "console/key_codes.h"
#include "console/terminfo_keys.h"
#include "core/code_point.h"

namespace {

// Past this length an unfinished sequence is dropped even without complete, so input that never
// brings a final byte cannot hold up the keys after it.
constexpr size_t MAX_SEQUENCE = 32;
constexpr unsigned char DEL_BYTE = 0x7F;

// Final byte of a cursor-style sequence (CSI or SS3) to its key; 0 = none.
int16_t letter_key(unsigned char f) {
    switch (f) {
    case 'A': return KEYCODE_UP;
    case 'B': return KEYCODE_DOWN;
    case 'C': return KEYCODE_RIGHT;
    case 'D': return KEYCODE_LEFT;
    case 'H': return KEYCODE_HOME;
    case 'F': return KEYCODE_HELP;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<int16_t>(KEYCODE_F1 + (f - 'P'));
    default: return 0;
    }
}

// The number of a "CSI n ~" key to its key, with the shift the code itself implies.
int16_t tilde_key(int n, int16_t& implied_shift) {
    implied_shift = 0;
    switch (n) {
    case 1: case 7: return KEYCODE_HOME;
    case 4: case 8: return KEYCODE_HELP;
    case 2: return KEYCODE_INS;
    case 3: return KEYCODE_DEL;
    case 5: return KEYCODE_ROLL_DOWN;
    case 6: return KEYCODE_ROLL_UP;
    default: break;
    }
    // The numbering skips 16, hence two ranges: 15 is F5 and 17 is F6.
    if (n >= 11 && n <= 15) return static_cast<int16_t>(KEYCODE_F1 + n - 11);
    if (n >= 17 && n <= 21) return static_cast<int16_t>(KEYCODE_F1 + 5 + n - 17);
    // rxvt and the Linux console send SHIFT+F3 ... F10 as 25, 26, 28, 29, 31 ... 34.
    static const int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < static_cast<int>(std::size(shifted)); ++i) {
        if (shifted[i] == n) {
            implied_shift = SHIFT_BIT;
            // Index 0 is F3, so 28 at index 2 gives F5; make_key later turns it into the shifted
            // code.
            return static_cast<int16_t>(KEYCODE_F1 + 2 + i);
        }
    }
    return 0;
}

// Parameters "a;b;..." of a sequence; false when they are not plain numbers.
bool parse_params(const unsigned char* p, size_t n, int* values, int& count) {
    count = 0;
    // -1 marks an empty parameter: ";5" gives the values -1 and 5, while an empty string gives
    // count 0.
    int value = -1;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = p[i];
        if (c >= '0' && c <= '9') {
            if (value < 0) value = 0;
            // Growth stops at five digits, so a long run of digits cannot overflow the int.
            if (value < 10000) value = value * 10 + (c - '0');
        } else if (c == ';') {
            // Values past the fourth are dropped, as the callers' arrays hold four.
            if (count < 4) values[count++] = value;
            value = -1;
        } else {
            return false;  // private parameters ("<", "=", ">", "?", ":")
        }
    }
    if (n > 0 && count < 4) values[count++] = value;
    return true;
}

size_t decode_csi(const unsigned char* b, size_t n, bool complete, DecodedKey& key) {
    key = DecodedKey{};
    if (n >= 3 && b[2] == '[') {  // Linux console F1-F5: ESC [ [ A ... E
        if (n < 4) return complete ? n : 0;
        if (b[3] >= 'A' && b[3] <= 'E') key = DecodedKey{static_cast<int16_t>(KEYCODE_F1 + (b[3] - 'A')), 0};
        return 4;
    }
    // Parameter bytes come first, then intermediate bytes, then one final byte that names the key.
    size_t i = 2;
    while (i < n && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    const size_t params_end = i;
    while (i < n && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
    if (i >= n) {
        if (complete || n > MAX_SEQUENCE) return n;  // an unfinished sequence is dropped
        return 0;
    }
    const unsigned char f = b[i];
    if (f < 0x40 || f > 0x7E) return i;  // broken off by another byte, which is decoded next
    const size_t taken = i + 1;
    if (params_end != i) return taken;   // intermediate bytes: no key
    int values[4];
    int count;
    if (!parse_params(b + 2, params_end - 2, values, count)) return taken;
    const int first = count > 0 ? values[0] : -1;
    const int mod = count > 1 ? values[1] : 1;
    // The sequence is still taken whole, so its tail is not read as typed characters.
    if (count > 2) return taken;
    if (f == '~') {
        int16_t implied;
        int16_t code = tilde_key(first, implied);
        if (code == 0) return taken;
        int16_t shift = static_cast<int16_t>(modifier_shift(mod) | implied);
        key = make_key(code, shift);
        return taken;
    }
    if (f == 'Z' && count == 0) {  // SHIFT+TAB
        key = DecodedKey{KEYCODE_TAB, SHIFT_BIT};
        return taken;
    }
    int16_t code = letter_key(f);
    // A letter key allows no parameters, or a first one that is 1 or empty. ESC [ 1 ; 5 A is UP
    // with CTRL: 5 - 1 = 4 is the ctrl bit.
    if (code == 0 || (count > 0 && first != 1 && first != -1)) return taken;
    key = make_key(code, modifier_shift(mod));
    return taken;
}

size_t decode_ss3(const unsigned char* b, size_t n, bool complete, DecodedKey& key) {
    key = DecodedKey{};
    size_t i = 2;
    while (i < n && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
    if (i >= n) {
        if (complete || n > MAX_SEQUENCE) return n;
        return 0;
    }
    const unsigned char f = b[i];
    const size_t taken = i + 1;
    int values[4];
    int count;
    // The result can be ignored: the loop above lets only digits and semicolons through, which
    // parse_params accepts.
    parse_params(b + 2, i - 2, values, count);
    // The last parameter is the modifier, so ESC O 5 P and ESC O 1 ; 5 P both mean CTRL with F1.
    const int mod = count > 0 ? values[count - 1] : 1;
    if (int16_t code = letter_key(f)) {
        key = make_key(code, modifier_shift(mod));
        return taken;
    }
    // The keypad in application mode.
    static const char keypad[] = "*+,-./0123456789";
    if (f == 'M') key = DecodedKey{KEYCODE_RETURN, 0};
    else if (f == 'X') key = DecodedKey{'=', 0};
    else if (f >= 'j' && f <= 'y') key = DecodedKey{static_cast<int16_t>(keypad[f - 'j']), 0};
    // A control byte or one from 0x7F up is not part of the sequence and stays for the next call.
    return f >= 0x20 && f <= 0x7E ? taken : i;
}

// One UTF-8 character to its Shift-JIS code; 0 when it has none.
int16_t shift_jis_code(char32_t c) {
    if (c == 0xA5) return 0x5C;
    if (c < 0x80) return static_cast<int16_t>(c);
    unsigned char bytes[2];
    const size_t len = cp932_bytes(c, bytes);
    if (len == 1) return bytes[0];
    // The lead byte has its top bit set, so the int16_t is negative: 81 40 comes back as -32448.
    // Test for no key with == 0, not with a sign check.
    if (len == 2) return static_cast<int16_t>(bytes[0] << 8 | bytes[1]);
    return 0;
}

size_t decode_utf8(const unsigned char* b, size_t n, bool complete, DecodedKey& key) {
    key = DecodedKey{};
    const unsigned char lead = b[0];
    size_t len;
    char32_t c;
    // Bytes that cannot begin a character, such as C0 or a lone continuation byte, are dropped one
    // at a time so decoding resumes at the next byte.
    if (lead >= 0xC2 && lead <= 0xDF) { len = 2; c = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { len = 3; c = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { len = 4; c = lead & 0x07; }
    else return 1;
    for (size_t i = 1; i < len; ++i) {
        if (i >= n) return complete ? n : 0;
        // Only the broken part is dropped: E3 41 takes one byte, and 41 is decoded next as A.
        if ((b[i] & 0xC0) != 0x80) return i;
        c = c << 6 | (b[i] & 0x3F);
    }
    const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (!overlong && c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF)) key.code = shift_jis_code(c);
    return len;
}

}  // namespace

const uint8_t grph_letter_bytes[26] = {0x9E, 0x84, 0x82, 0xE6, 0xE4, 0xE7, 0xEC, 0xED, 0xE8, 0xEA, 0xEB, 0x8E, 0x86,
                                       0x85, 0xE9, 0x8D, 0x9C, 0xE5, 0x9F, 0xEE, 0xF0, 0x83, 0x9D, 0x81, 0xEF, 0x80};

size_t decode_terminal_key(const unsigned char* b, size_t n, bool complete, bool utf8, DecodedKey& key) {
    key = DecodedKey{};
    if (n == 0) return 0;
    const unsigned char first = b[0];
    size_t taken;
    if (first < 0x20 && match_terminfo_key(b, n, complete, key, taken)) return taken;
    if (first == KEYCODE_ESC) {
        if (n == 1) {
            // A lone ESC may be the key itself or the start of a sequence; only complete settles
            // it.
            if (!complete) return 0;
            key.code = KEYCODE_ESC;
            return 1;
        }
        const unsigned char c = b[1];
        if (c == '[') return decode_csi(b, n, complete, key);
        // When complete is set and nothing follows, ESC O is GRPH with O and falls through to the
        // letter test.
        if (c == 'O' && (n > 2 || !complete)) return decode_ss3(b, n, complete, key);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {  // Alt stands for GRPH
            // Setting 0x20 folds the case, so ESC b and ESC B both give 0x242.
            key = DecodedKey{static_cast<int16_t>(KEYCODE_GRPH_A + ((c | 0x20) - 'a')), GRPH_BIT};
            return 2;
        }
        if (c == KEYCODE_ESC || c >= 0x80) {  // this ESC stands alone
            key.code = KEYCODE_ESC;
            return 1;
        }
        return 2;  // Alt with another key: no key here
    }
    if (first == DEL_BYTE) {  // the Backspace key of most terminals
        key.code = KEYCODE_BS;
        return 1;
    }
    if (first < 0x80) {
        key.code = first;  // 0 (NUL) is no key
        return 1;
    }
    if (utf8) return decode_utf8(b, n, complete, key);
    // Without UTF-8 a high byte is passed on as it came; lead and trail bytes are not joined here.
    key.code = first;
    return 1;
}
