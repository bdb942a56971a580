// Terminal key sequences to the uniform key codes of the keyboard layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/key_codes.h"

// Decodes the first key in the bytes a terminal sent: the key strings of the terminal's own
// description first (terminfo_keys.h), then the sequences of the common terminals. Returns
// the number of bytes taken; 0 when the bytes begin a longer sequence and more may follow (call again with more bytes,
// or with `complete` set once no more came in time). With `utf8`, bytes 80-FF are UTF-8 and
// come back as Shift-JIS codes (one byte, or lead x 256 + trail).
size_t decode_terminal_key(const unsigned char* bytes, size_t n, bool complete, bool utf8, DecodedKey& key);

// The byte the PC-98 keyboard gives for GRPH with a letter (index 0 = A).
extern const uint8_t grph_letter_bytes[26];
