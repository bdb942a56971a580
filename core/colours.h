// The one set of text colour codes: 30-37 a foreground colour, 40-47 the same colour reversed
// (console/ turns them into attributes; the report store and the windows keep them in "@"
// markers as the code + 35).
#pragma once

#include <cstdint>

constexpr int16_t COLOUR_RED = 31;
constexpr int16_t COLOUR_GREEN = 32;
constexpr int16_t COLOUR_YELLOW = 33;
constexpr int16_t COLOUR_BLUE = 34;
constexpr int16_t COLOUR_MAGENTA = 35;
constexpr int16_t COLOUR_CYAN = 36;
constexpr int16_t COLOUR_WHITE = 37;
constexpr int16_t COLOUR_REVERSED = 10;  // added to a foreground code
constexpr int16_t COLOUR_REVERSED_GREEN = COLOUR_GREEN + COLOUR_REVERSED;

// What the colours stand for.
constexpr int16_t COLOUR_PLAIN = COLOUR_WHITE;
constexpr int16_t COLOUR_GAIN = COLOUR_CYAN;
constexpr int16_t COLOUR_LOSS = COLOUR_RED;
constexpr int16_t COLOUR_MISSING = COLOUR_RED;          // a format or file never matched or found
constexpr int16_t COLOUR_BAR = COLOUR_REVERSED_GREEN;   // title, status and heading bars
