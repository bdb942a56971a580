// The one set of key codes. read_key returns a character byte (below 0x100), 0x100 plus the
// PC/AT scan code for a key without a character (the cursor and function keys), 0x241-0x25A
// for GRPH with a letter, or a Shift-JIS character word. wait_key gives
// bytes: the cursor keys there are the PC-98's control bytes (KEYBYTE_*).
#pragma once

#include <cstdint>

constexpr int16_t KEYCODE_UP = 0x148, KEYCODE_DOWN = 0x150, KEYCODE_LEFT = 0x14B, KEYCODE_RIGHT = 0x14D;
constexpr int16_t KEYCODE_HOME = 0x147, KEYCODE_HELP = 0x14F, KEYCODE_INS = 0x152, KEYCODE_DEL = 0x153;
constexpr int16_t KEYCODE_ROLL_UP = 0x151, KEYCODE_ROLL_DOWN = 0x149;
constexpr int16_t KEYCODE_F1 = 0x13B, KEYCODE_SHIFT_F1 = 0x154, KEYCODE_SHIFT_HOME = 0x177;
constexpr int16_t KEYCODE_GRPH_A = 0x241, KEYCODE_GRPH_Z = 0x25A;
// F12: the key that writes a snapshot. The keyboard layer takes it; the viewer never sees it.
constexpr int16_t KEYCODE_F12 = 0x186;
// Keys with a character byte.
constexpr int16_t KEYCODE_BS = 0x08, KEYCODE_TAB = 0x09, KEYCODE_RETURN = 0x0D, KEYCODE_ESC = 0x1B, KEYCODE_SPACE = 0x20;
// The byte CTRL with the letter sends.
constexpr int16_t ctrl_key(char letter) { return static_cast<int16_t>(letter & 0x1F); }

// The PC-98's bytes of the cursor keys outside the console's redefinition.
constexpr uint8_t KEYBYTE_LEFT = 0x08, KEYBYTE_DOWN = 0x0A, KEYBYTE_UP = 0x0B, KEYBYTE_RIGHT = 0x0C;

// Shift state bits: SHIFT, CTRL, GRPH (Alt).
constexpr int16_t SHIFT_BIT = 1, CTRL_BIT = 2, GRPH_BIT = 4;

struct DecodedKey {
    int16_t code = 0;   // uniform key code; 0 = the bytes were no key and are dropped
    int16_t shift = 0;  // shift state bits
};

// An xterm modifier parameter (1 + bits: 1 shift, 2 alt, 4 ctrl) as shift state bits.
constexpr int16_t modifier_shift(int m) {
    if (m < 2) return 0;
    const int bits = m - 1;
    return static_cast<int16_t>(((bits & 1) ? SHIFT_BIT : 0) | ((bits & 4) ? CTRL_BIT : 0) | ((bits & 2) ? GRPH_BIT : 0));
}

// The key with its shift state; SHIFT gives the keys that have a shifted code of their own
// (F1-F10, HOME/CLR) that code.
constexpr DecodedKey make_key(int16_t code, int16_t shift) {
    if (shift & SHIFT_BIT) {
        if (code >= KEYCODE_F1 && code <= KEYCODE_F1 + 9) code = static_cast<int16_t>(code - KEYCODE_F1 + KEYCODE_SHIFT_F1);
        if (code == KEYCODE_HOME) code = KEYCODE_SHIFT_HOME;
    }
    return DecodedKey{code, shift};
}
