// The one set of text colour codes: 30-37 a foreground colour, 40-47 the same colour reversed
// (console/ turns them into attributes; the report store and the windows keep them in "@"
// markers as the code + 35).
#pragma once

#include <cstdint>

constexpr int16_t COLOUR_BLACK = 30;
constexpr int16_t COLOUR_RED = 31;
constexpr int16_t COLOUR_GREEN = 32;
constexpr int16_t COLOUR_YELLOW = 33;
constexpr int16_t COLOUR_BLUE = 34;
constexpr int16_t COLOUR_MAGENTA = 35;
constexpr int16_t COLOUR_CYAN = 36;
constexpr int16_t COLOUR_WHITE = 37;
constexpr int16_t COLOUR_REVERSED = 10;  // added to a foreground code
constexpr int16_t COLOUR_REVERSED_GREEN = COLOUR_GREEN + COLOUR_REVERSED;

// A colour change within a stored row or a window's text: COLOUR_MARKER, then the byte
// colour + COLOUR_MARKER_OFFSET.
constexpr char COLOUR_MARKER = '@';
constexpr int16_t COLOUR_MARKER_OFFSET = 35;

// What the colours stand for.
constexpr int16_t COLOUR_PLAIN = COLOUR_WHITE;
constexpr int16_t COLOUR_GAIN = COLOUR_CYAN;
constexpr int16_t COLOUR_LOSS = COLOUR_RED;
constexpr int16_t COLOUR_MISSING = COLOUR_RED;          // a format or file never matched or found
constexpr int16_t COLOUR_BAR = COLOUR_REVERSED_GREEN;   // title, status and heading bars

// The graphics planes' colours 0-15 (console's plot): one bit per plane, 1 blue, 2 red,
// 4 green, 8 intensity.
constexpr int16_t PLANE_BLACK = 0;
constexpr int16_t PLANE_BLUE = 1;
constexpr int16_t PLANE_RED = 2;
constexpr int16_t PLANE_GREEN = 4;
constexpr int16_t PLANE_BRIGHT = 8;  // added to a colour
constexpr int16_t PLANE_LIGHT_BLUE = PLANE_BRIGHT + PLANE_BLUE;
constexpr int16_t PLANE_LIGHT_RED = PLANE_BRIGHT + PLANE_RED;
constexpr int16_t PLANE_LIGHT_GREEN = PLANE_BRIGHT + PLANE_GREEN;
constexpr int16_t PLANE_LIGHT_CYAN = PLANE_BRIGHT + PLANE_GREEN + PLANE_BLUE;
constexpr int16_t PLANE_LIGHT_YELLOW = PLANE_BRIGHT + PLANE_GREEN + PLANE_RED;
