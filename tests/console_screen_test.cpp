/*
 * Exercises the console's in-memory screen without a terminal: each case writes through the
 * cursor, colour and plot calls, then inspects the model behind them. Text lives in two parallel
 * arrays of 80 x 25 cells, characters and attributes, and graphics in four bit planes of 640 x 400
 * pixels. Later cases pass the same model to cell_glyph, which turns a cell into what is
 * displayed. The screen calls count rows and columns from 1, cell_glyph from 0. Since the model is
 * shared by the whole process, the fixture resets it before every test.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "console/cell_view.h"
#include "console/console.h"
#include "core/display_text.h"
#include "core/run_state.h"

namespace {

struct ConsoleScreenTest : ::testing::Test {
    void SetUp() override {
        console_set_headless(true);
        console_stop();
        reset_run_state();
        clear_screen();
        std::memset(console_model().planes, 0, sizeof console_model().planes);
        set_colour(37);
    }
    // Rows and columns are 1-based, as for locate: ch(2, 10) reads index 1 * 80 + 9 = 89.
    static uint16_t ch(int row, int col) { return console_model().chars[(row - 1) * 80 + col - 1]; }
    static uint16_t at(int row, int col) { return console_model().attrs[(row - 1) * 80 + col - 1]; }
    // Eight pixels share a byte, the leftmost in the high bit: x = 100, y = 50 is byte 50 * 80 +
    // 12 with mask 0x80 >> 4 = 0x08.
    static bool pixel(int plane, int x, int y) { return console_model().planes[plane][y * 80 + x / 8] & (0x80 >> (x % 8)); }
};

TEST_F(ConsoleScreenTest, ColourCodesGiveTheirAttributes) {
    // The top three bits hold the colour: 0x20 blue, 0x40 red, 0x80 green. Codes 40 to 47 add 0x04
    // for reverse, so 37 gives 0xE1 and 47 gives 0xE5. Bit 0x01 is set in every case.
    struct Case { int16_t colour; uint16_t attr; } cases[] = {
        {37, 0xE1}, {42, 0x85}, {31, 0x41}, {36, 0xA1}, {47, 0xE5}, {30, 0x01}, {34, 0x21}, {43, 0xC5}};
    for (auto c : cases) {
        locate(1, 1);
        set_colour(c.colour);
        put_char('A');
        EXPECT_EQ(at(1, 1), c.attr) << c.colour;
    }
}

TEST_F(ConsoleScreenTest, FullWidthCharactersBecomeJisWordsOverTwoCells) {
    // The low byte is the JIS row less 0x20, the high byte the JIS column. 0x82 0xA0 is JIS
    // 0x2422, so the word is 0x2204.
    struct Case { unsigned lead, trail; uint16_t left; } cases[] = {
        {0x81, 0x40, 0x2101}, {0x82, 0xA0, 0x2204}, {0x88, 0x9F, 0x2110}, {0x83, 0x65, 0x4605}, {0xE0, 0x40, 0x213F}};
    for (auto c : cases) {
        // Passed byte by byte, and as one double-byte code.
        locate(2, 10);
        put_char(static_cast<int16_t>(c.lead));
        put_char(static_cast<int16_t>(c.trail));
        // A double-byte code from 0x8140 up is negative as int16_t, so the bytes have to come out
        // right despite the sign.
        put_char(static_cast<int16_t>(c.lead << 8 | c.trail));
        put_char('x');
        EXPECT_EQ(ch(2, 10), c.left) << std::hex << c.lead << c.trail;
        // The right half is the same word with bit 0x80 set, which tells the halves apart.
        EXPECT_EQ(ch(2, 11), c.left + 0x80);
        EXPECT_EQ(ch(2, 12), c.left);
        EXPECT_EQ(ch(2, 13), c.left + 0x80);
        EXPECT_EQ(ch(2, 14), 'x');
    }
}

TEST_F(ConsoleScreenTest, NarrowRowsTakeOneCell) {
    locate(1, 1);
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \x4f escape.
    put_text("\x85\x4f" "a");  // PC-98 half-width "0", JIS row 0x29
    EXPECT_EQ(ch(1, 1), 0x3009);
    EXPECT_EQ(ch(1, 2), 'a');
}

TEST_F(ConsoleScreenTest, LeadBytePendsUntilTheNextCharacter) {
    locate(1, 1);
    put_text("ab\x82");
    EXPECT_EQ(ch(1, 3), 0x20);  // nothing written yet
    // On its own 0xA0 is a single byte; only the pending 0x82 makes it a trail byte here.
    put_char(0xA0);
    EXPECT_EQ(ch(1, 3), 0x2204);
    EXPECT_EQ(ch(1, 4), 0x2284);
    // Half-width katakana and 0xA0-0xDF are single bytes.
    put_char(0xB1);
    EXPECT_EQ(ch(1, 5), 0xB1);
}

TEST_F(ConsoleScreenTest, WritingRunsOnIntoTheNextRowAndStopsAtTheEnd) {
    locate(3, 80);
    put_text("\x82\xa0");
    // Cells run on linearly, so a pair begun in column 80 is split, its right half landing in
    // column 1 of the next row.
    EXPECT_EQ(ch(3, 80), 0x2204);
    EXPECT_EQ(ch(4, 1), 0x2284);
    locate(25, 80);
    put_text("yz\x82\xa0");  // past the last cell: dropped
    EXPECT_EQ(ch(25, 80), 'y');
    locate(100, 1);
    put_char('q');
    locate(0, 0);
    put_char('q');
    int count = 0;
    for (int i = 0; i < 2000; ++i) count += console_model().chars[i] == 'q';
    EXPECT_EQ(count, 0);
}

TEST_F(ConsoleScreenTest, SetPositionMovesOnlyTheCharacterPosition) {
    set_position(5, 6);
    put_char('k');
    EXPECT_EQ(ch(5, 6), 'k');
}

TEST_F(ConsoleScreenTest, ClearAndLineCommandsActOnTheScreen) {
    for (int r = 1; r <= 25; ++r) {
        locate(static_cast<int16_t>(r), 1);
        put_char(static_cast<int16_t>('A' + r - 1));
    }
    locate(1, 1);
    // Deletes the cursor's row: the rows below move up, so 'B' reaches row 1, 'Y' row 24, and row
    // 25 becomes blank.
    console_write("\033[M");
    EXPECT_EQ(ch(1, 1), 'B');
    EXPECT_EQ(ch(24, 1), 'Y');
    EXPECT_EQ(ch(25, 1), 0x20);
    locate(1, 1);
    console_write("\033[L");
    EXPECT_EQ(ch(1, 1), 0x20);
    EXPECT_EQ(ch(2, 1), 'B');
    clear_screen();
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(console_model().chars[i], 0x20);
}

TEST_F(ConsoleScreenTest, ScreenStartClearsExceptInTheAddinLayout) {
    locate(4, 4);
    put_char('h');
    console_start(true);
    EXPECT_EQ(ch(4, 4), 'h');  // the host's screen stays
    // Stopping follows the mode given at the start: after console_start(true) the text stays,
    // after console_start(false) it is cleared.
    console_stop();
    EXPECT_EQ(ch(4, 4), 'h');
    console_start(false);
    EXPECT_EQ(ch(4, 4), 0x20);
    locate(4, 4);
    put_char('h');
    console_stop();
    EXPECT_EQ(ch(4, 4), 0x20);
}

TEST_F(ConsoleScreenTest, PlotSetsExactlyTheColourBits) {
    plot(0, 0, 15);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(console_model().planes[p][0], 0x80) << p;
    plot(639, 399, 15);
    plot(639, 399, 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(console_model().planes[p][31999], 0x00) << p;
    // Bit p of the colour goes to plane p: 5 is binary 0101, so planes 0 and 2 are set. The byte
    // is 1 * 80 + 9 / 8 = 81 and the mask 0x80 >> 1.
    plot(9, 1, 5);
    EXPECT_EQ(console_model().planes[0][81], 0x40);
    EXPECT_EQ(console_model().planes[1][81], 0x00);
    EXPECT_EQ(console_model().planes[2][81], 0x40);
    EXPECT_EQ(console_model().planes[3][81], 0x00);
    plot(100, 50, 3);
    // A second plot replaces the colour instead of merging with it: 3 then 4 must leave 4, not 7.
    plot(100, 50, 4);
    EXPECT_FALSE(pixel(0, 100, 50));
    EXPECT_FALSE(pixel(1, 100, 50));
    EXPECT_TRUE(pixel(2, 100, 50));
    // Outside the 640 x 400 area nothing is written.
    plot(640, 0, 15);
    plot(-1, 0, 15);
    plot(0, 400, 15);
    plot(0, -1, 15);
    EXPECT_EQ(console_model().planes[0][80], 0);
}

TEST_F(ConsoleScreenTest, EveryFullWidthCharacterDecodesBackFromItsCells) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    int checked = 0;
    for (unsigned lead = 0x81; lead <= 0xEF; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const char32_t expected = sjis_code_point(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (expected == 0xFFFD) continue;
            locate(1, 1);
            put_char(static_cast<int16_t>(lead << 8 | trail));
            CellGlyph g = cell_glyph(console_model(), 0, 0);
            if (lead == 0x81 && trail == 0x40) {  // the ideographic space: two blank cells
                EXPECT_EQ(g.ch, U' ');
                EXPECT_EQ(cell_glyph(console_model(), 0, 1).ch, U' ');
                continue;
            }
            ASSERT_EQ(g.ch, expected) << std::hex << lead << " " << trail;
            ++checked;
        }
    }
    // Pairs without a character are skipped, so this floor keeps the test from passing with little
    // or nothing compared.
    EXPECT_GT(checked, 7000);
}

TEST_F(ConsoleScreenTest, CellsShowTheirColoursAndTheirHalves) {
    locate(1, 1);
    set_colour(42);
    put_text(" \x82\xa0");
    CellGlyph bar = cell_glyph(console_model(), 0, 0);
    EXPECT_EQ(bar.ch, U' ');
    EXPECT_EQ(bar.bg, 12);  // reverse green: green background
    EXPECT_EQ(bar.fg, 0);
    EXPECT_EQ(cell_glyph(console_model(), 0, 1).kind, cell_wide_left);
    EXPECT_EQ(cell_glyph(console_model(), 0, 1).ch, U'あ');
    EXPECT_EQ(cell_glyph(console_model(), 0, 2).kind, cell_wide_right);
    // A half overwritten breaks the pair: both show blank.
    set_position(1, 3);
    set_colour(31);
    put_char('z');
    EXPECT_EQ(cell_glyph(console_model(), 0, 1).ch, U' ');
    EXPECT_EQ(cell_glyph(console_model(), 0, 2).ch, U'z');
    EXPECT_EQ(cell_glyph(console_model(), 0, 2).fg, 10);  // red
    // A pair split over two rows shows blank.
    locate(2, 80);
    put_text("\x82\xa0");
    EXPECT_EQ(cell_glyph(console_model(), 1, 79).ch, U' ');
    EXPECT_EQ(cell_glyph(console_model(), 2, 0).ch, U' ');
}

TEST_F(ConsoleScreenTest, GraphicsShowAsDotsBehindBlankCells) {
    // A horizontal line through the top quarter of cell (row 2, column 3) in red.
    for (int x = 16; x < 24; ++x) plot(static_cast<int16_t>(x), 17, 2);
    // A braille dot covers 4 x 4 pixels of the 8 x 16 cell. Offset (7, 14) falls in the right
    // column, bottom quarter, which is dot 0x80; the line at offset 1 gives 0x01 and 0x08. Red has
    // eight pixels against one, so it sets the cell's colour.
    plot(23, 30, 12);
    CellGlyph g = cell_glyph(console_model(), 1, 2);
    EXPECT_EQ(g.kind, cell_dots);
    EXPECT_EQ(g.ch, char32_t(0x2800 + 0x01 + 0x08 + 0x80));
    EXPECT_EQ(g.fg, 2);  // the colour of most pixels
    // Text in the cell, or a reverse-video cell, hides the graphics.
    locate(2, 3);
    put_char('t');
    EXPECT_EQ(cell_glyph(console_model(), 1, 2).ch, U't');
    locate(2, 3);
    set_colour(41);
    put_char(' ');
    EXPECT_EQ(cell_glyph(console_model(), 1, 2).kind, cell_single);
}

TEST_F(ConsoleScreenTest, GraphicsShowThroughBothHalvesOfAnIdeographicSpace) {
    // A frame's line through row 2, columns 3-4, under an ideographic space and then a character.
    for (int x = 16; x < 32; ++x) plot(static_cast<int16_t>(x), 17, 2);
    locate(2, 3);
    put_text("\x81\x40");
    // These are 0-based columns, the two cells covered by the space written at column 3.
    for (int col : {2, 3}) {
        const CellGlyph g = cell_glyph(console_model(), 1, col);
        EXPECT_EQ(g.kind, cell_dots) << col;
        EXPECT_EQ(g.ch, char32_t(0x2800 + 0x01 + 0x08)) << col;
    }
    locate(2, 3);
    put_text("\x82\xa0");
    EXPECT_EQ(cell_glyph(console_model(), 1, 2).kind, cell_wide_left);
    EXPECT_EQ(cell_glyph(console_model(), 1, 3).kind, cell_wide_right);
}

}  // namespace
