// Terminal key sequences to the uniform key codes of the keyboard layer.
#pragma once

#include <cstddef>
#include <cstdint>

struct DecodedKey {
    int16_t code = 0;   // uniform key code; 0 = the bytes were no key and are dropped
    int16_t shift = 0;  // shift state bits: 1 SHIFT, 2 CTRL, 4 GRPH (Alt)
};

// Decodes the first key in the bytes a terminal sent: the key strings of the terminal's own
// description first (terminfo_keys.h), then the sequences of the common terminals. Returns
// the number of bytes taken; 0 when the bytes begin a longer sequence and more may follow (call again with more bytes,
// or with `complete` set once no more came in time). With `utf8`, bytes 80-FF are UTF-8 and
// come back as Shift-JIS codes (one byte, or lead x 256 + trail).
size_t decode_terminal_key(const unsigned char* bytes, size_t n, bool complete, bool utf8, DecodedKey& key);

// An xterm modifier parameter (1 + bits: 1 shift, 2 alt, 4 ctrl) as shift state bits.
int16_t modifier_shift(int m);
// The key with its shift state; SHIFT gives the keys that have a shifted code of their own
// (F1-F10, HOME/CLR) that code.
DecodedKey make_key(int16_t code, int16_t shift);

// The byte the PC-98 keyboard gives for GRPH with a letter (index 0 = A).
extern const uint8_t grph_letter_bytes[26];
