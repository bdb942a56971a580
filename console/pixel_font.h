// The 16-dot bitmap fonts of the pixel presenter, read with FreeType from the X11 PCF files:
// half-width characters (JIS X 0201) from shnm8x16r and full-width ones (JIS X 0208) from
// shnmk16 (Debian xfonts-shinonome); what these lack from GNU Unifont (xfonts-unifont).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* PIXEL_FONT_DIR = "/usr/share/fonts/X11/misc";

struct GlyphBitmap {
    uint16_t rows[16] = {};  // one scan line each; bit 15 is the leftmost pixel
    int width = 8;           // 8 (half-width) or 16 (full-width)
};

// Opens the three fonts in `dir` (.pcf.gz or .pcf). False with a message naming the missing file
// and its Debian package; then no font is loaded. A second call for the same directory keeps what
// is loaded.
bool pixel_fonts_load(std::string& error, const std::string& dir = PIXEL_FONT_DIR);
bool pixel_fonts_loaded();
void pixel_fonts_unload();

// The glyph of a half-width character, by the code point cell_glyph gives it: shnm8x16r where
// the code point is a JIS X 0201 character, Unifont otherwise (squeezed to 8 dots when Unifont's
// glyph is full-width). Blank when no font is loaded.
const GlyphBitmap& half_width_glyph(char32_t ch);
// The glyph of a full-width character: shnmk16 by its JIS X 0208 code (row byte x 256 + column
// byte, 0x2121 ...), Unifont by its code point where shinonome has none (an 8-dot glyph centred).
const GlyphBitmap& full_width_glyph(uint16_t jis, char32_t ch);

// The JIS X 0208 code of a full-width cell word (JIS row - 0x20 in the low byte, column in the
// high byte; the right half's 0x80 ignored).
uint16_t cell_word_jis(uint16_t word);

// The code points drawn from Unifont so far, in ascending order.
std::vector<char32_t> pixel_font_fallbacks();
