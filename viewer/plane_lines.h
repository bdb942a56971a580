// Lines, boxes, bars and bevelled boxes on the graphics planes, pixel by pixel.
#pragma once

#include <cstdint>

#include "core/colours.h"

// Both ends included; the minor offset is rounded with truncating integer division.
void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour);
// Outline: left, bottom, right, top.
void draw_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour);
// One horizontal line per row from y0 to y1 (in either order).
void fill_bar(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour);
// The colour that erases the add-in and host-style frames: the host screen's background. There
// is no host screen here, so it is the blank planes (the host's own colour 2 would leave the
// erased frames standing in red).
constexpr int16_t HOST_BACKGROUND = PLANE_BLACK;

// Outline with lit and shaded sides (draw set), or erased in the host's background (draw clear).
void draw_bevel_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t draw, int16_t inverted);
