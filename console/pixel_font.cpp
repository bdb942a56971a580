/*
 * Serves 16-row glyph bitmaps out of three bitmap fonts that FreeType reads from memory.
 * pixel_fonts_load opens all three faces or none into the one shared `fonts` state. A glyph
 * request looks in the cache first, then in the shinonome face, then in Unifont, and the result is
 * stored for the next request. The references handed out point into those caches, so they hold
 * only until pixel_fonts_unload, which a load from another directory also runs.
 */
#include "console/pixel_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

struct FontFile {
    const char* name;
    const char* package;
};
constexpr FontFile HALF_FONT = {"shnm8x16r", "xfonts-shinonome"};
constexpr FontFile FULL_FONT = {"shnmk16", "xfonts-shinonome"};
constexpr FontFile FALLBACK_FONT = {"unifont", "xfonts-unifont"};

struct Fonts {
    FT_Library library = nullptr;
    FT_Face half = nullptr, full = nullptr, fallback = nullptr;
    // FT_New_Memory_Face does not copy its input, so these vectors must stay unchanged for as long
    // as their faces are open.
    std::vector<unsigned char> half_file, full_file, fallback_file;  // what each face reads from
    std::string dir;
    std::unordered_map<char32_t, GlyphBitmap> half_glyphs;
    std::unordered_map<uint64_t, GlyphBitmap> full_glyphs;
    std::set<char32_t> fallbacks;
};
Fonts fonts;
const GlyphBitmap blank_half{};
const GlyphBitmap blank_full{{}, 16};

// Reads a font file whole: regular files only, opened without blocking (a FIFO or a device of
// that name is passed over as if absent). False when there is none to read.
bool read_font_file(const std::string& path, std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    // The type is checked on the open descriptor, so it is that of the very file read below.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes.clear();
    while (ok) {
        unsigned char chunk[1 << 16];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero is the end of the file; a read error makes the result false, and open_font goes
            // on to the next suffix.
            ok = n == 0;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return ok;
}

bool open_font(const std::string& dir, const FontFile& file, FT_Face& face, std::vector<unsigned char>& bytes,
               std::string& error) {
    // The gzip'd PCF first, as Debian ships it.
    std::string path;
    for (const char* suffix : {".pcf.gz", ".pcf"}) {
        path = dir + "/" + file.name + suffix;
        if (read_font_file(path, bytes)) break;
        path.clear();
    }
    if (path.empty()) {
        error = std::string("フォント ") + file.name + " がありません (" + dir + "/" + file.name +
                ".pcf.gz。Debian のパッケージ " + file.package + " を入れてください)";
        return false;
    }
    const FT_Error e = FT_New_Memory_Face(fonts.library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    // The charmap and size calls below use entry 0 of each list, so a face with an empty list is
    // refused. It is closed and nulled here, which keeps pixel_fonts_unload from closing it again.
    if (e != 0 || face->num_fixed_sizes < 1 || face->num_charmaps < 1) {
        if (e == 0) FT_Done_Face(face);
        face = nullptr;
        error = std::string("フォント ") + path + " を読めません (FreeType のエラー " + std::to_string(e) +
                "。Debian のパッケージ " + file.package + " を入れ直してください)";
        return false;
    }
    // PCF fonts have one charmap, in their own encoding (JIS codes for shinonome, Unicode for Unifont).
    FT_Set_Charmap(face, face->charmaps[0]);
    // Selecting the fixed size also fills in the size metrics from which load_glyph takes the
    // ascent.
    FT_Select_Size(face, 0);
    return true;
}

// The glyph's dots in a 16 x 16 box, its baseline where the font's ascent puts it.
bool load_glyph(FT_Face face, FT_ULong code, GlyphBitmap& out) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is FreeType's missing glyph. `out` is still untouched on this and the other false
    // returns, so a caller's blank glyph stays blank.
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    out = GlyphBitmap{};
    // The advance is in 26.6 fixed point: 1024 >> 6 is 16 pixels, which makes the glyph
    // full-width.
    out.width = (slot->advance.x >> 6) > 8 ? 16 : 8;
    // With an ascent of 14 and a bitmap_top of 12, the bitmap's first line lands in row 2.
    const int top = static_cast<int>(face->size->metrics.ascender >> 6) - slot->bitmap_top;
    for (unsigned y = 0; y < bm.rows; ++y) {
        const int row = top + static_cast<int>(y);
        if (row < 0 || row >= 16) continue;
        // The cast keeps the product signed, since pitch may be negative while y is unsigned.
        const unsigned char* line = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x) {
            const int col = slot->bitmap_left + static_cast<int>(x);
            if (col < 0 || col >= 16) continue;
            // Both sides count from the highest bit: x = 9 tests 0x40 of the second byte, and
            // column 9 sets 0x0040 of the row.
            if (line[x / 8] & (0x80 >> (x % 8))) out.rows[row] |= static_cast<uint16_t>(0x8000 >> col);
        }
    }
    return true;
}

// Unifont's glyph of a code point (its replacement character when it has none), noted as a fallback.
GlyphBitmap fallback_glyph(char32_t ch) {
    GlyphBitmap g;
    if (!fonts.fallback) return g;
    if (!load_glyph(fonts.fallback, ch, g)) load_glyph(fonts.fallback, 0xFFFD, g);
    fonts.fallbacks.insert(ch);
    return g;
}

// The JIS X 0201 byte of a code point as cell_glyph decodes half-width characters; 0 when none.
unsigned jis_x0201_byte(char32_t ch) {
    if (ch == 0xA5) return 0x5C;    // the yen sign
    if (ch == 0x203E) return 0x7E;  // the overline
    if (ch >= 0x20 && ch <= 0x7E) return ch;
    // The half-width katakana run in the same order in both codes: U+FF71 gives 0xA1 + 0x10 =
    // 0xB1.
    if (ch >= 0xFF61 && ch <= 0xFF9F) return 0xA1 + (ch - 0xFF61);
    return 0;
}

}  // namespace

bool pixel_fonts_load(std::string& error, const std::string& dir) {
    // A failed load unloads everything, so an open half-width face means that all three are open.
    if (fonts.half && fonts.dir == dir) return true;
    pixel_fonts_unload();
    if (FT_Init_FreeType(&fonts.library) != 0) {
        fonts.library = nullptr;
        error = "FreeType を初期化できません";
        return false;
    }
    if (!open_font(dir, HALF_FONT, fonts.half, fonts.half_file, error) ||
        !open_font(dir, FULL_FONT, fonts.full, fonts.full_file, error) ||
        !open_font(dir, FALLBACK_FONT, fonts.fallback, fonts.fallback_file, error)) {
        pixel_fonts_unload();
        return false;
    }
    fonts.dir = dir;
    return true;
}

bool pixel_fonts_loaded() { return fonts.half != nullptr; }

void pixel_fonts_unload() {
    // The order matters: faces go before their library, and both before the assignment below frees
    // the font bytes they read.
    for (FT_Face* face : {&fonts.half, &fonts.full, &fonts.fallback}) {
        if (*face) FT_Done_Face(*face);
        *face = nullptr;
    }
    if (fonts.library) FT_Done_FreeType(fonts.library);
    fonts = Fonts{};
}

const GlyphBitmap& half_width_glyph(char32_t ch) {
    // Nothing is cached while no font is loaded, so a later load still yields the real glyph.
    if (!fonts.half || ch == U' ') return blank_half;
    auto found = fonts.half_glyphs.find(ch);
    if (found != fonts.half_glyphs.end()) return found->second;
    GlyphBitmap g;
    const unsigned byte = jis_x0201_byte(ch);
    if (byte == 0 || !load_glyph(fonts.half, byte, g)) g = fallback_glyph(ch);
    if (g.width == 16) {
        // A full-width fallback in one cell: each pair of dots becomes one.
        for (uint16_t& row : g.rows) {
            // Either dot of a pair lights the result, so thin strokes survive: for x = 1 the mask
            // is 0x3000, and a hit sets 0x4000.
            uint16_t squeezed = 0;
            for (int x = 0; x < 8; ++x)
                if (row & (0xC000 >> (2 * x))) squeezed |= static_cast<uint16_t>(0x8000 >> x);
            row = squeezed;
        }
    }
    g.width = 8;
    // load_glyph clips at 16 columns, so even a narrow glyph may have dots past column 7; they
    // would spill out of the cell.
    for (uint16_t& row : g.rows) row &= 0xFF00;
    // Growth of an unordered_map does not move its elements, so references returned earlier stay
    // valid.
    return fonts.half_glyphs.emplace(ch, g).first->second;
}

const GlyphBitmap& full_width_glyph(uint16_t jis, char32_t ch) {
    if (!fonts.full) return blank_full;
    // The key holds both codes because the JIS code picks the shinonome glyph and the code point
    // the fallback.
    const uint64_t key = static_cast<uint64_t>(jis) << 32 | ch;
    auto found = fonts.full_glyphs.find(key);
    if (found != fonts.full_glyphs.end()) return found->second;
    GlyphBitmap g;
    if (!load_glyph(fonts.full, jis, g)) {
        // An 8-dot fallback is moved to columns 4-11: 0xFF00 becomes 0x0FF0.
        g = fallback_glyph(ch);
        if (g.width == 8)
            for (uint16_t& row : g.rows) row = static_cast<uint16_t>(row >> 4);
    }
    g.width = 16;
    return fonts.full_glyphs.emplace(key, g).first->second;
}

uint16_t cell_word_jis(uint16_t word) {
    // Word 0x2101 gives (0x01 + 0x20) << 8 | 0x21 = 0x2121, and its right half 0x2181 gives the
    // same.
    return static_cast<uint16_t>(((word & 0x7F) + 0x20) << 8 | (word >> 8));
}

std::vector<char32_t> pixel_font_fallbacks() { return {fonts.fallbacks.begin(), fonts.fallbacks.end()}; }
