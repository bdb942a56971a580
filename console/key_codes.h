// The uniform key codes of the keys a terminal sends as sequences (0x100 plus the PC/AT
// scan code), and the shift-state bits.
#pragma once

#include <cstdint>

constexpr int16_t KEYCODE_UP = 0x148, KEYCODE_DOWN = 0x150, KEYCODE_LEFT = 0x14B, KEYCODE_RIGHT = 0x14D;
constexpr int16_t KEYCODE_HOME = 0x147, KEYCODE_HELP = 0x14F, KEYCODE_INS = 0x152, KEYCODE_DEL = 0x153;
constexpr int16_t KEYCODE_ROLL_UP = 0x151, KEYCODE_ROLL_DOWN = 0x149;
constexpr int16_t KEYCODE_F1 = 0x13B, KEYCODE_SHIFT_F1 = 0x154, KEYCODE_SHIFT_HOME = 0x177;

constexpr int16_t SHIFT_BIT = 1, CTRL_BIT = 2, GRPH_BIT = 4;
