#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/pixel_font.h"
#include "console/pixel_render.h"
#include "console/png_file.h"

namespace {

constexpr Rgb BLACK{0, 0, 0}, WHITE{255, 255, 255};

struct PixelRender : ::testing::Test {
    RgbImage image;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(pixel_fonts_load(error)) << error;
        console_set_headless(true);
        ConsoleModel& m = console_model();
        for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
            m.chars[i] = 0x20;
            m.attrs[i] = 0xE1;
        }
        std::memset(m.planes, 0, sizeof m.planes);
    }
    void text(int row, int col, int16_t colour, const char* s) {
        set_position(static_cast<int16_t>(row), static_cast<int16_t>(col));
        set_colour(colour);
        put_text(s);
    }
    void fill_planes(int x0, int y0, int x1, int y1, int16_t colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) plot(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    }
    void render() { render_console(console_model(), image); }
    // The glyph's dots of the cell at row, col (from 1) as the picture shows them: true where the
    // pixel has the colour `ink`.
    std::vector<uint16_t> lit_rows(int row, int col, int width, Rgb ink) const {
        std::vector<uint16_t> rows(16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < width; ++x)
                if (image.at((col - 1) * 8 + x, (row - 1) * 16 + y) == ink) rows[static_cast<size_t>(y)] |= static_cast<uint16_t>(0x8000 >> x);
        return rows;
    }
    static std::vector<uint16_t> glyph_rows(const GlyphBitmap& g) { return {g.rows, g.rows + 16}; }
};

TEST_F(PixelRender, FullWidthCharacterCoversSixteenBySixteenAtItsTwoCells) {
    text(3, 5, 37, "あ");  // JIS 2422
    text(3, 80, 37, "漢");  // at column 80: its right half would be in the next row, so it is no pair
    render();
    const GlyphBitmap& a = full_width_glyph(0x2422, U'あ');
    ASSERT_EQ(a.width, 16);
    bool left = false, right = false;
    for (uint16_t r : a.rows) {
        left |= (r & 0xFF00) != 0;
        right |= (r & 0x00FF) != 0;
    }
    ASSERT_TRUE(left && right) << "the glyph has dots in both halves";
    EXPECT_EQ(lit_rows(3, 5, 16, WHITE), glyph_rows(a));
    // Nothing lit outside the two cells in that row of cells.
    for (int y = 32; y < 48; ++y)
        for (int x = 0; x < PIXEL_WIDTH; ++x)
            if (x < 32 || x >= 48) {
                EXPECT_EQ(image.at(x, y), BLACK) << x << "," << y;
            }
}

TEST_F(PixelRender, NarrowRowsOfThePc98UseTheHalfWidthFont) {
    // Shift-JIS 85 60 and 85 AF: JIS rows 0x29 and 0x2A, one cell each ("A" and the katakana "ｱ").
    text(1, 1, 37, "\x85\x60\x85\xAF" "A\xB1");
    render();
    EXPECT_EQ(lit_rows(1, 1, 8, WHITE), lit_rows(1, 3, 8, WHITE));
    EXPECT_EQ(lit_rows(1, 2, 8, WHITE), lit_rows(1, 4, 8, WHITE));
    EXPECT_EQ(lit_rows(1, 3, 8, WHITE), glyph_rows(half_width_glyph(U'A')));
    EXPECT_EQ(lit_rows(1, 4, 8, WHITE), glyph_rows(half_width_glyph(U'ｱ')));
    // 0x5C is the yen sign, as on the PC-98.
    text(2, 1, 37, "\x5C");
    render();
    EXPECT_EQ(lit_rows(2, 1, 8, WHITE), glyph_rows(half_width_glyph(U'¥')));
    EXPECT_NE(lit_rows(2, 1, 8, WHITE), std::vector<uint16_t>(16));
}

TEST_F(PixelRender, CharactersShinonomeLacksComeFromUnifont) {
    // Fonts loaded afresh: no fallback drawn yet by an earlier test.
    pixel_fonts_unload();
    std::string error;
    ASSERT_TRUE(pixel_fonts_load(error)) << error;
    const auto before = pixel_font_fallbacks();
    text(1, 1, 37, "\x87\x40");  // NEC row 13: ①, full-width
    render();
    const auto after = pixel_font_fallbacks();
    EXPECT_NE(std::find(after.begin(), after.end(), U'①'), after.end());
    EXPECT_NE(lit_rows(1, 1, 16, WHITE), std::vector<uint16_t>(16));
    // One more, unless an earlier test drew it already.
    const bool known = std::find(before.begin(), before.end(), U'①') != before.end();
    EXPECT_EQ(before.size() + (known ? 0 : 1), after.size());
    // The program's own full-width and half-width texts need none.
    text(2, 1, 37, "テレホーダイ損得計算 ｿﾝ ￥年月日");
    render();
    EXPECT_EQ(pixel_font_fallbacks().size(), after.size());
}

TEST_F(PixelRender, PlanesShowThroughDarkTextDotsOnly) {
    text(2, 2, 37, "A");
    fill_planes(0, 0, 639, 399, 9);  // blue, full level
    render();
    const Rgb blue{0, 0, 255};
    const auto glyph = glyph_rows(half_width_glyph(U'A'));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool lit = glyph[static_cast<size_t>(y)] & (0x8000 >> x);
            EXPECT_EQ(image.at(8 + x, 16 + y), lit ? WHITE : blue) << x << "," << y;
        }
    // A blank cell shows the planes whole.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(image.at(x, y), blue);
}

TEST_F(PixelRender, ReverseSwapsLitAndDarkDots) {
    text(1, 1, 37, "A");
    text(1, 2, 47, "A");
    text(1, 3, 42, " ");  // a bar: the whole cell in green, over the planes
    fill_planes(16, 0, 23, 15, 2);
    render();
    const Rgb green{0, 255, 0};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool lit = image.at(x, y) == WHITE;
            EXPECT_EQ(image.at(8 + x, y), lit ? BLACK : WHITE) << x << "," << y;
            EXPECT_EQ(image.at(16 + x, y), green);
        }
    }
}

TEST_F(PixelRender, AttributeBitsSecretUnderlineVerticalLine) {
    ConsoleModel& m = console_model();
    fill_planes(0, 0, 639, 15, 4);  // green, half level
    const Rgb planes{0, 119, 0};
    text(1, 1, 37, "AAAA");
    m.attrs[0] = 0xE0;         // secret: nothing of the cell, the planes behind
    m.attrs[1] = 0xE1 | 0x08;  // underline
    m.attrs[2] = 0xE1 | 0x10;  // vertical line
    m.attrs[3] = 0xE1 | 0x02;  // blinking: drawn steady
    render();
    const auto glyph = glyph_rows(half_width_glyph(U'A'));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(image.at(x, y), planes);
    auto underlined = glyph;
    underlined[15] = 0xFF00;
    EXPECT_EQ(lit_rows(1, 2, 8, WHITE), underlined);
    auto lined = glyph;
    for (auto& r : lined) r |= 0x8000;
    EXPECT_EQ(lit_rows(1, 3, 8, WHITE), lined);
    EXPECT_EQ(lit_rows(1, 4, 8, WHITE), glyph);
}

TEST_F(PixelRender, PaletteAndTextColours) {
    // The default analog palette: levels times 17 (R, G, B).
    const Rgb planes[16] = {{0, 0, 0},     {0, 0, 119},   {119, 0, 0},   {119, 0, 119},
                            {0, 119, 0},   {0, 119, 119}, {119, 119, 0}, {119, 119, 119},
                            {68, 68, 68},  {0, 0, 255},   {255, 0, 0},   {255, 0, 255},
                            {0, 255, 0},   {0, 255, 255}, {255, 255, 0}, {255, 255, 255}};
    for (int c = 0; c < 16; ++c) fill_planes(c * 8, 399, c * 8 + 7, 399, static_cast<int16_t>(c));
    // Text colours 30-37 in reverse (40-47) fill their cells: black, red, green, yellow, blue,
    // magenta, cyan, white at full level.
    const Rgb texts[8] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                          {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int c = 0; c < 8; ++c) text(1, c + 1, static_cast<int16_t>(40 + c), " ");
    render();
    for (int c = 0; c < 16; ++c) EXPECT_EQ(image.at(c * 8 + 3, 399), planes[c]) << "plane colour " << c;
    for (int c = 0; c < 8; ++c) EXPECT_EQ(image.at(c * 8 + 3, 7), texts[c]) << "text colour " << 30 + c;
}

// ---- Fonts missing -----------------------------------------------------------------------

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char name[] = "/tmp/xub_pixel_XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(PixelFonts, MissingFontNamesItsPackage) {
    struct Case {
        std::vector<const char*> present;
        const char* font;
        const char* package;
    };
    const Case cases[] = {
        {{}, "shnm8x16r", "xfonts-shinonome"},
        {{"shnm8x16r"}, "shnmk16", "xfonts-shinonome"},
        {{"shnm8x16r", "shnmk16"}, "unifont", "xfonts-unifont"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        TempDir dir;
        for (const char* f : c.present)
            std::filesystem::create_symlink(std::string(PIXEL_FONT_DIR) + "/" + f + ".pcf.gz",
                                            dir.path / (std::string(f) + ".pcf.gz"));
        std::string error;
        EXPECT_FALSE(pixel_fonts_load(error, dir.path.string()));
        EXPECT_FALSE(pixel_fonts_loaded());
        EXPECT_NE(error.find(c.font), std::string::npos) << error;
        EXPECT_NE(error.find(c.package), std::string::npos) << error;
    }
    // A file that is no font is reported too; the default directory still loads afterwards.
    TempDir dir;
    std::ofstream(dir.path / "shnm8x16r.pcf") << "not a font";
    std::string error;
    EXPECT_FALSE(pixel_fonts_load(error, dir.path.string()));
    EXPECT_NE(error.find("shnm8x16r.pcf"), std::string::npos) << error;
    EXPECT_TRUE(pixel_fonts_load(error)) << error;
}

// ---- PNG files ---------------------------------------------------------------------------

RgbImage pattern_image() {
    RgbImage img;
    img.width = PIXEL_WIDTH;
    img.height = PIXEL_HEIGHT;
    img.rgb.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
    for (size_t i = 0; i < img.rgb.size(); ++i) img.rgb[i] = static_cast<uint8_t>(i * 7 + i / 1920);
    return img;
}

size_t entries(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(PngFile, RoundTripKeepsEveryPixel) {
    TempDir dir;
    const std::string path = (dir.path / "shot.png").string();
    const RgbImage img = pattern_image();
    std::string error;
    ASSERT_TRUE(write_png_file(path, img, error)) << error;
    EXPECT_EQ(entries(dir.path), 1u);  // no temporary file left
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    RgbImage back;
    ASSERT_TRUE(read_png_file(path, back, error)) << error;
    EXPECT_EQ(back.width, img.width);
    EXPECT_EQ(back.height, img.height);
    EXPECT_TRUE(back.rgb == img.rgb);
}

TEST(PngFile, FailuresAreReportedAndLeaveNoHalfFile) {
    TempDir dir;
    const RgbImage img = pattern_image();
    std::string error;
    // Cannot create: the directory is missing.
    const std::string missing = (dir.path / "no" / "shot.png").string();
    EXPECT_FALSE(write_png_file(missing, img, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // The file system refuses the bytes (a file size limit stands in for a full disk): the
    // older picture stays whole and nothing else is left.
    const std::string path = (dir.path / "shot.png").string();
    std::ofstream(path) << "older";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = write_png_file(path, img, error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(entries(dir.path), 1u);
    std::ifstream in(path);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "older");

    // Not a PNG.
    RgbImage back;
    EXPECT_FALSE(read_png_file(path, back, error));
    EXPECT_NE(error.find(path), std::string::npos);
}

TEST(PngFile, AReplacedPictureKeepsItsModeAndNoRegularFileIsReplaced) {
    TempDir dir;
    const RgbImage img = pattern_image();
    std::string error;
    const std::string path = (dir.path / "shot.png").string();
    std::ofstream(path) << "older";
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(write_png_file(path, img, error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const std::string link = (dir.path / "link.png").string();
    ASSERT_EQ(symlink("shot.png", link.c_str()), 0);
    EXPECT_FALSE(write_png_file(link, img, error));
    EXPECT_NE(error.find(link + " を作れません"), std::string::npos) << error;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(entries(dir.path), 2u);
}

}  // namespace
