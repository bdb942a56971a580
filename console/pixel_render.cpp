/*
 * Composes the console's text and graphics into one RGB picture. render_console first unpacks the
 * four planes into a colour index per pixel, then walks the text cells, where cell_pattern turns
 * character and attribute into 16 rows of lit dots. A lit dot takes the text colour and any other
 * dot lets the plane pixel through. The glyphs come from the pixel font lookups, so the fonts must
 * be loaded beforehand for characters to appear.
 */
#include "console/pixel_render.h"

#include "console/cell_view.h"
#include "console/pixel_font.h"

namespace {

constexpr uint8_t ATTR_VISIBLE = 0x01, ATTR_REVERSE = 0x04, ATTR_UNDERLINE = 0x08, ATTR_VLINE = 0x10;

// Default analog palette levels (R, G, B, 0-15) of colours 0-15.
constexpr uint8_t palette_levels[16][3] = {
    {0, 0, 0},  {0, 0, 7},  {7, 0, 0},  {7, 0, 7},  {0, 7, 0},  {0, 7, 7},  {7, 7, 0},  {7, 7, 7},
    {4, 4, 4},  {0, 0, 15}, {15, 0, 0}, {15, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 15, 0}, {15, 15, 15},
};

// The colour index 0-15 of each pixel of the planes.
void plane_pixels(const ConsoleModel& m, uint8_t* out) {
    // Each plane byte covers eight pixels, bit 7 leftmost, so `out` needs room for PLANE_BYTES * 8
    // entries.
    for (int offset = 0; offset < PLANE_BYTES; ++offset) {
        const uint8_t b = m.planes[0][offset], r = m.planes[1][offset], g = m.planes[2][offset],
                      i = m.planes[3][offset];
        for (int bit = 0; bit < 8; ++bit) {
            const int shift = 7 - bit;
            // The planes supply bits 0 to 3 in the order blue, red, green, intensity: red with
            // intensity is 2 + 8 = 10, bright red in the palette.
            out[offset * 8 + bit] = static_cast<uint8_t>((b >> shift & 1) | (r >> shift & 1) << 1 |
                                                         (g >> shift & 1) << 2 | (i >> shift & 1) << 3);
        }
    }
}

// The lit dots of one cell's 16 scan lines (bit 15 leftmost; 8 or 16 wide) after its attribute.
void cell_pattern(const ConsoleModel& m, int row, int col, uint16_t* lines, int& width, bool& shown) {
    const int cell = row * SCREEN_COLS + col;
    const uint8_t attr = static_cast<uint8_t>(m.attrs[cell]);
    const CellGlyph g = cell_glyph(m, row, col);
    width = g.kind == cell_wide_left ? 16 : 8;
    // `width` is set before a hidden cell returns, because the caller steps over the right half by
    // it.
    shown = attr & ATTR_VISIBLE;
    if (!shown) return;
    // Stays null for the remaining cell kinds, which get no character but still take underline,
    // vertical line and reverse.
    const GlyphBitmap* glyph = nullptr;
    if (g.kind == cell_wide_left)
        glyph = &full_width_glyph(cell_word_jis(m.chars[cell]), g.ch);
    else if (g.kind == cell_single)
        glyph = &half_width_glyph(g.ch);
    // Reversing also sets the low eight bits, which lie outside a half-width cell: a blank row
    // becomes 0xFFFF and is cut to 0xFF00.
    const uint16_t mask = width == 16 ? 0xFFFF : 0xFF00;
    for (int y = 0; y < 16; ++y) {
        uint16_t bits = glyph ? glyph->rows[y] : 0;
        if ((attr & ATTR_UNDERLINE) && y == 15) bits = 0xFFFF;
        if (attr & ATTR_VLINE) bits |= width == 16 ? 0x8080 : 0x8000;
        // Reverse comes last so that it inverts the lines too: an underline in a reversed cell
        // shows as a dark row.
        if (attr & ATTR_REVERSE) bits = static_cast<uint16_t>(~bits);
        lines[y] = static_cast<uint16_t>(bits & mask);
    }
}

}  // namespace

Rgb RgbImage::at(int x, int y) const {
    // `x` and `y` must lie inside the picture.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

Rgb plane_rgb(int colour) {
    // The index is masked to 0-15, and times 17 spreads a level over the full byte: 7 becomes 119,
    // 15 becomes 255.
    const uint8_t* level = palette_levels[colour & 15];
    return Rgb{static_cast<uint8_t>(level[0] * 17), static_cast<uint8_t>(level[1] * 17),
               static_cast<uint8_t>(level[2] * 17)};
}

Rgb text_rgb(uint8_t attr) {
    // Attribute 0xA5 has bits 7 and 5 set, green and blue, which makes cyan.
    return Rgb{static_cast<uint8_t>(attr & 0x40 ? 255 : 0), static_cast<uint8_t>(attr & 0x80 ? 255 : 0),
               static_cast<uint8_t>(attr & 0x20 ? 255 : 0)};
}

void render_console(const ConsoleModel& model, RgbImage& out) {
    out.width = PIXEL_WIDTH;
    out.height = PIXEL_HEIGHT;
    out.rgb.resize(static_cast<size_t>(PIXEL_WIDTH) * PIXEL_HEIGHT * 3);
    // Static because a quarter of a megabyte is much for the stack; plane_pixels refills it on
    // every call.
    static uint8_t planes[PIXEL_WIDTH * PIXEL_HEIGHT];
    plane_pixels(model, planes);
    Rgb palette[16];
    for (int c = 0; c < 16; ++c) palette[c] = plane_rgb(c);

    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            uint16_t lines[16] = {};
            int width;
            bool shown;
            cell_pattern(model, row, col, lines, width, shown);
            // Both halves of a full-width character take the colour of the left cell.
            const Rgb ink = text_rgb(static_cast<uint8_t>(model.attrs[row * SCREEN_COLS + col]));
            for (int y = 0; y < 16; ++y) {
                const int py = row * 16 + y;
                for (int x = 0; x < width; ++x) {
                    const int px = col * 8 + x;
                    const bool lit = shown && (lines[y] & (0x8000 >> x));
                    const Rgb c = lit ? ink : palette[planes[py * PIXEL_WIDTH + px]];
                    uint8_t* p = &out.rgb[(static_cast<size_t>(py) * PIXEL_WIDTH + static_cast<size_t>(px)) * 3];
                    p[0] = c.r;
                    p[1] = c.g;
                    p[2] = c.b;
                }
            }
            if (width == 16) ++col;  // the right half is drawn with the left
        }
    }
}
