/*
 * Turns a cell's character word, attribute word and plane bytes into a CellGlyph. cell_glyph
 * decides between a single character, one half of a full-width pair and a blank; a blank goes to
 * blank_glyph, which may put Braille dots from cell_dot_bits in its place. The model is only read,
 * and row and col must lie on the screen, since they index its arrays unchecked.
 */
#include "console/cell_view.h"

#include "core/display_text.h"

namespace {

// Text colour bits (5 blue, 6 red, 7 green) to the palette: the text colours are full level.
uint8_t text_colour(uint16_t attr) {
    // Bits 5, 6 and 7 move to bits 0, 1 and 2, and 8 adds the intensity bit: attribute 0xE1 gives
    // 7, then 15. Black stays 0.
    const uint8_t c = static_cast<uint8_t>(((attr >> 5) & 1) | ((attr >> 6) & 1) << 1 | ((attr >> 7) & 1) << 2);
    return c == 0 ? 0 : static_cast<uint8_t>(c | 8);
}

bool is_left_word(uint16_t w) {
    const unsigned low = w & 0xFF, high = w >> 8;
    return high != 0 && low < 0x80 && !(low >= 9 && low <= 11);
}

// The ideographic space (81 40): blank text over two cells, the graphics showing through
// each half as through a half-width space.
constexpr uint16_t IDEOGRAPHIC_SPACE = 0x2101;

}  // namespace

void jis_word_to_sjis(uint16_t word, uint8_t& lead, uint8_t& trail) {
    const unsigned j1 = (word & 0x7F) + 0x20;
    const unsigned j2 = word >> 8;
    // Two JIS rows share one lead byte; odd rows use the lower trail bytes, even rows those from
    // 0x9F. Word 0x2101 gives j1 = j2 = 0x21 and so the bytes 81 40.
    unsigned l = ((j1 - 0x21) >> 1) + 0x81;
    // Lead bytes jump from 0x9F to 0xE0, leaving out the half-width katakana between them.
    if (l > 0x9F) l += 0x40;
    unsigned t;
    if (j1 & 1) {
        t = j2 + 0x1F;
        // 0x7F is no trail byte, so j2 = 0x60 gives 0x80.
        if (t >= 0x7F) ++t;
    } else {
        t = j2 + 0x7E;
    }
    lead = static_cast<uint8_t>(l);
    trail = static_cast<uint8_t>(t);
}

uint16_t sjis_cell_word(unsigned lead, unsigned trail) {
    const unsigned a = (lead * 2) & 0xFF;
    unsigned t = (trail - 0x1F) & 0xFF;
    // A trail below 0x9F belongs to the odd row: t wraps to a value under 0x5F, so the subtraction
    // below borrows one from the row byte. For 81 40, t becomes 0, w is 0x0200 - 0x5F = 0x01A1,
    // masked 0x0121, and the swap returns 0x2101.
    if (t < 0x80) t = (t + 0xDE + (t < 0x61 ? 1 : 0)) & 0xFF;
    const unsigned w = (((a * 256 + t) - 0x5F) & 0xFFFF) & 0x7F7F;
    return static_cast<uint16_t>((w & 0xFF) << 8 | w >> 8);
}

uint8_t cell_dot_bits(const ConsoleModel& m, int row, int col, uint8_t& colour) {
    // Each dot stands for 4 x 4 pixels: k / 4 picks the row, the high or low nibble the column.
    static const uint8_t dot_bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    int counts[16] = {};
    uint8_t dots = 0;
    for (int k = 0; k < 16; ++k) {
        const int offset = (row * 16 + k) * 80 + col;
        const uint8_t b = m.planes[0][offset], r = m.planes[1][offset], g = m.planes[2][offset],
                      i = m.planes[3][offset];
        const uint8_t any = b | r | g | i;
        if (!any) continue;
        if (any & 0xF0) dots |= dot_bit[k / 4][0];
        if (any & 0x0F) dots |= dot_bit[k / 4][1];
        for (int bit = 0; bit < 8; ++bit) {
            const uint8_t mask = static_cast<uint8_t>(0x80 >> bit);
            int c = ((b & mask) ? 1 : 0) | ((r & mask) ? 2 : 0) | ((g & mask) ? 4 : 0) | ((i & mask) ? 8 : 0);
            if (c) ++counts[c];
        }
    }
    colour = 0;
    int best = 0;
    for (int c = 1; c < 16; ++c) {
        // With >= a tie goes to the higher colour number: eight pixels each of 1 and 4 give 4.
        if (counts[c] >= best && counts[c] > 0) {
            best = counts[c];
            colour = static_cast<uint8_t>(c);
        }
    }
    return dots;
}

namespace {

// A blank cell: a space, or the planes' dots behind it when they show through.
void blank_glyph(const ConsoleModel& m, int row, int col, bool dots_show, CellGlyph& g) {
    g.ch = U' ';
    g.sjis[0] = 0x20;
    g.sjis[1] = 0;
    if (!dots_show) return;
    uint8_t dot_colour;
    const uint8_t dots = cell_dot_bits(m, row, col, dot_colour);
    if (dots) {
        g.kind = cell_dots;
        g.ch = 0x2800 + dots;
        g.fg = dot_colour;
        g.bg = 0;
        g.sjis[0] = 0;
    }
}

}  // namespace

CellGlyph cell_glyph(const ConsoleModel& m, int row, int col) {
    CellGlyph g;
    const int cell = row * SCREEN_COLS + col;
    const uint16_t w = m.chars[cell];
    const uint16_t attr = m.attrs[cell];
    const bool visible = attr & 0x01;
    const bool reverse = attr & 0x04;
    const uint8_t colour = text_colour(attr);
    g.fg = reverse ? 0 : colour;
    g.bg = reverse ? colour : 0;
    if (!visible) {
        g.fg = 0;
        g.bg = 0;
    }

    bool blank = !visible || w == 0x20 || w == 0x00;
    if (visible && !blank) {
        const unsigned low = w & 0xFF;
        if (w < 0x100) {
            g.sjis[0] = static_cast<uint8_t>(w);
            g.ch = w < 0x20 || w == 0x7F ? U'\uFFFD' : sjis_code_point(static_cast<uint8_t>(w), 0);
        } else if (low >= 9 && low <= 11) {
            jis_word_to_sjis(w, g.sjis[0], g.sjis[1]);
            g.ch = sjis_code_point(g.sjis[0], g.sjis[1]);
        } else if (is_left_word(w)) {
            // Both halves in this row: one full-width character; a broken pair shows blank.
            if (col + 1 < SCREEN_COLS && m.chars[cell + 1] == w + 0x80 && m.attrs[cell + 1] == attr &&
                w != IDEOGRAPHIC_SPACE) {
                jis_word_to_sjis(w, g.sjis[0], g.sjis[1]);
                g.ch = sjis_code_point(g.sjis[0], g.sjis[1]);
                g.kind = cell_wide_left;
                return g;
            }
            blank = true;
        } else {
            // The left half's test seen from the right, so both cells of a pair reach the same
            // verdict. Changing one test alone would leave half a character on the screen.
            if (col > 0 && is_left_word(m.chars[cell - 1]) && w == m.chars[cell - 1] + 0x80 &&
                m.attrs[cell - 1] == attr && m.chars[cell - 1] != IDEOGRAPHIC_SPACE) {
                g.kind = cell_wide_right;
                g.ch = 0;
                g.sjis[0] = g.sjis[1] = 0;
                return g;
            }
            blank = true;
        }
    }
    if (!blank) return g;
    // A reversed blank keeps its filled background and hides the planes; an invisible cell lets
    // them through even when reversed.
    blank_glyph(m, row, col, !reverse || !visible, g);
    return g;
}
