// Lines, boxes, bars and bevelled boxes on the graphics planes, pixel by pixel.
#pragma once

#include <cstdint>

// Both ends included; the minor offset is rounded with truncating integer division.
void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour);
// Outline: left, bottom, right, top.
void draw_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour);
// One horizontal line per row from y0 to y1 (in either order).
void fill_bar(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour);
// Outline with lit and shaded sides (draw set), or erased in colour 2 (draw clear).
void draw_bevel_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t draw, int16_t inverted);
