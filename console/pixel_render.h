// The pixel presenter's picture: the console model drawn as the PC-98 showed it, 640 x 400
// pixels, each text cell 8 x 16 of them in front of the four graphics planes.
#pragma once

#include <cstdint>
#include <vector>

#include "console/console.h"

constexpr int PIXEL_WIDTH = 640;
constexpr int PIXEL_HEIGHT = 400;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Three bytes (R, G, B) a pixel, row after row from the top left.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    Rgb at(int x, int y) const;
};

// The graphics planes' colour 0-15 in the default analog palette (each 4-bit level times 17).
Rgb plane_rgb(int colour);
// The colour of a text attribute (bits 5 blue, 6 red, 7 green): the eight digital colours at full level.
Rgb text_rgb(uint8_t attr);

// Draws the model (the fonts loaded by pixel_fonts_load; without them the text is blank).
// A lit text dot shows the text colour, a dark one the planes' pixel behind it. Attribute bits:
// 0 visible (clear: secret, nothing of the cell shown), 2 reverse, 3 underline (the cell's last
// scan line), 4 vertical line (the cell's left dot column); blinking (bit 1) is drawn steady.
void render_console(const ConsoleModel& model, RgbImage& out);
