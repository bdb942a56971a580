/*
 * Checks what the viewer's drawing functions put on the text screen: coloured text, bars, status
 * row, month rows, summary, block averages and trace rows. Each test starts from a wide 30-month
 * report and calls make_report again for a narrow or shorter one. Month rows carry their slot
 * number, such as M18, which tells which months were drawn. Text and colour are read back
 * separately, and a cell word of 0 marks a cell that was not written.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/run_state.h"
#include "report/evaluation.h"
#include "report/result_rows.h"
#include "report/summary.h"
#include "tests/viewer_test_support.h"
#include "viewer/ticks.h"
#include "viewer/viewer.h"

namespace {

using viewer_test::cell_colour;
using viewer_test::cell_word;
using viewer_test::make_report;
using viewer_test::screen_text;

struct ViewerLayout : ::testing::Test {
    void SetUp() override { make_report(30); }
};

TEST_F(ViewerLayout, PutColouredMarkersAndCharacters) {
    // "@" and a letter change the colour from there on and take no column: in "a@Bbc@Hd" the a
    // keeps the starting 33, "@B" turns b and c to 31 and "@H" turns d to 37.
    struct Case {
        const char* text;
        std::string shown;
        // One entry per column, so its size is also the width expected; a full-width character
        // needs two.
        std::vector<int> colours;  // of the columns shown
    } cases[] = {
        {"a@Bbc@Hd", "abcd", {33, 31, 31, 37}},
        {"x\ny\r", "xy", {33, 33}},
        {"あ@", "あ", {33, 33}},                // "@" without its colour byte ends the text
        {"z\x82", "z", {33}},                   // a lead byte without its second byte is not drawn
        {"\x81\x40@G", "\x81\x40", {33, 33}},   // "@" as a second byte is part of the character
        {"\x80q\xFD", "?q?", {33, 33, 33}},     // no characters: a visible stand-in
    };
    for (const auto& c : cases) {
        viewer_test::clear_model();
        locate(5, 10);
        put_coloured(33, c.text);
        EXPECT_EQ(screen_text(5, 10, 9 + static_cast<int>(c.colours.size())), c.shown) << c.text;
        // The cell after the text must be unwritten, which catches a marker or a broken byte that
        // was drawn after all.
        EXPECT_EQ(cell_word(5, 10 + static_cast<int>(c.colours.size())), 0) << c.text;
        for (size_t i = 0; i < c.colours.size(); ++i) EXPECT_EQ(cell_colour(5, 10 + static_cast<int>(i)), c.colours[i]);
    }
    // Nothing is left waiting for a second byte: the next character is a character of its own.
    viewer_test::clear_model();
    locate(6, 1);
    put_coloured(37, "\x82");
    put_coloured(37, "A");
    EXPECT_EQ(screen_text(6, 1, 2), "A ");
}

TEST_F(ViewerLayout, BarsInBothLayouts) {
    draw_title_line();
    EXPECT_EQ(screen_text(1, 1, 79), "                テレホーダイ損得計算 ピロルチャン Ver.1.11 ぬまぺＸ/Ｚｅｖａ   ");
    draw_column_header();
    EXPECT_EQ(screen_text(1), "   年 月    適用時間     /   通話時間      割合  度数   損得/ 最高 判定  元取   ");
    // The bar colour has to reach the whole row, blanks included.
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(cell_colour(1, col), 42) << col;

    make_report(30, true);
    draw_title_line();
    EXPECT_EQ(screen_text(4, 14, 76), " テレホーダイ損得計算 ピロルチャン Ver.1.11 ぬまぺＸ/Ｚｅｖａ  ");
    draw_column_header();
    EXPECT_EQ(screen_text(4, 14, 76), "   年 月   適用 /  通話  割合  度数   損得/ 最高 判定  元取    ");
    EXPECT_EQ(cell_colour(4, 14), 42);
    // The narrow bar starts at column 14; the column to its left must stay untouched.
    EXPECT_EQ(cell_word(4, 13), 0);
}

TEST_F(ViewerLayout, StatusRow) {
    draw_status_line();
    // The text takes 35 columns and the bar is padded with 45 blanks to the full 80.
    EXPECT_EQ(screen_text(24), "'97/ 6/15現在, ﾃﾚﾎｰﾀﾞｲ1800, 月末〆." + std::string(80 - 35, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(cell_colour(24, col), 42) << col;
    run.closing_day = 5;
    draw_status_line();
    EXPECT_EQ(screen_text(24, 1, 35), "'97/ 6/15現在, ﾃﾚﾎｰﾀﾞｲ1800, 〆日 5.");

    make_report(30, true);
    draw_status_line();
    // The narrow layout has no status row, so the call must leave the entire screen blank.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen_text(row), std::string(80, ' ')) << row;
}

TEST_F(ViewerLayout, OpensOnTheLastTwelveMonths) {
    redraw_all(run.report_last_month);
    // Twelve rows are shown, so asking for month 29 is clamped to 30 - 12 = 18.
    EXPECT_EQ(viewer.top_month, 18);
    for (int i = 0; i < 12; ++i) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "M%02d whitered", 18 + i);
        // From column 2 on, "M18 " and "white" fill columns 2 to 10 and "red" 11 to 13, so the
        // colours below sample the start, the red part and the return to 37 after it.
        EXPECT_EQ(screen_text(i + 2, 2, 13), expected) << i;
        EXPECT_EQ(cell_colour(i + 2, 2), 37);
        EXPECT_EQ(cell_colour(i + 2, 11), 31);
        EXPECT_EQ(cell_colour(i + 2, 14), 37);
    }
    EXPECT_EQ(cell_word(2, 1), 0);
}

TEST_F(ViewerLayout, ShortTableShowsItsFirstMonthAndLeavesTheOtherRows) {
    make_report(5);
    locate(9, 2);
    put_coloured(37, "kept");
    // Five months fit on the screen, so the first month is clamped to 0. Rows past the table are
    // not cleared, and the text in row 9 survives.
    EXPECT_EQ(draw_month_rows(4), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(screen_text(i + 2, 2, 4), "M0" + std::to_string(i));
    EXPECT_EQ(screen_text(7, 2, 4), "   ");
    EXPECT_EQ(screen_text(9, 2, 5), "kept");
}

TEST_F(ViewerLayout, SummaryBlockPlacement) {
    // The two rows the summary writer leaves empty carry the block averages of the visible months.
    viewer.top_month = 18;
    draw_summary();
    for (int i = 0; i < 10; ++i) {
        // The second summary row starts one column further right than the rest in the wide layout;
        // in the narrow one the first two rows do.
        const int col = i == 1 ? 2 : 1;
        if (i == 4 || i == 5) {
            // Slot 0 is January 1995, so slots 18 to 23 are July to December 1996 and 24 to 29
            // January to June 1997.
            EXPECT_EQ(screen_text(14 + i, 1, 19), i == 4 ? " 96年07月～96年12月" : " 97年01月～97年06月") << i;
        } else {
            EXPECT_EQ(screen_text(14 + i, col, col + 1), "S" + std::to_string(i)) << i;
        }
    }
    make_report(30, true);
    viewer.top_month = 18;
    draw_summary();
    for (int i = 0; i < 7; ++i) {
        const int col = 13 + (i <= 1 ? 2 : 1);
        if (i != 3 && i != 4) {
            EXPECT_EQ(screen_text(3 + 14 + i, col, col + 1), "S" + std::to_string(i)) << i;
        }
    }
    EXPECT_EQ(screen_text(3 + 17, 14, 32), " 96年07月～96年12月");
    EXPECT_EQ(screen_text(3 + 21, 14, 15), "  ");
}

TEST_F(ViewerLayout, BlockAverageRowsOfTheVisibleMonths) {
    // Months 12..17 form the first block and 18..23 the second.
    viewer.top_month = 12;
    draw_block_averages(12);
    int32_t gain = 0;
    // The expected text is built with the report's own functions, so this test covers placement
    // and colour, not the arithmetic.
    const int32_t minutes = block_average(12, gain);
    const std::string first_line = block_line_text(12, 17, minutes);
    // Turned into text now, because gain is overwritten by the second block_average call below.
    const std::string first_gain = gain_text(gain);
    EXPECT_EQ(screen_text(18, 1, static_cast<int>(first_line.size())), first_line);
    // The gain starts at column 49, so its last column is 48 plus its length.
    EXPECT_EQ(screen_text(18, 49, 48 + static_cast<int>(first_gain.size())), first_gain);
    EXPECT_EQ(cell_colour(18, 49), value_colour(gain));
    const int32_t minutes2 = block_average(18, gain);
    const std::string second_line = block_line_text(18, 23, minutes2);
    EXPECT_EQ(screen_text(19, 1, static_cast<int>(second_line.size())), second_line);

    // From month 24 on no whole block of six lies below the first visible month.
    viewer_test::clear_model();
    draw_block_averages(24);
    EXPECT_EQ(screen_text(19), std::string(80, ' '));
    viewer_test::clear_model();
    draw_block_averages(23);
    EXPECT_NE(screen_text(19), std::string(80, ' '));
}

TEST_F(ViewerLayout, ClearViewerArea) {
    make_report(30, true);
    locate(1, 1);
    put_coloured(37, "host");
    for (int row = 4; row <= 23; ++row) {
        locate(static_cast<int16_t>(row), 14);
        // Drawn in 42 so that the check below proves the colour is reset along with the text.
        put_coloured(42, "x");
    }
    clear_viewer_area();
    for (int row = 4; row <= 23; ++row) {
        EXPECT_EQ(screen_text(row, 14, 76), std::string(63, ' ')) << row;
        EXPECT_EQ(cell_colour(row, 14), 37);
    }
    EXPECT_EQ(screen_text(1, 1, 4), "host");
}

TEST_F(ViewerLayout, TraceRowsWhileTheLogsAreRead) {
    // Month 3 becomes the top row, so month m lies on screen row m - 3 + 2 until the table moves.
    show_trace_row(3);
    EXPECT_EQ(viewer.top_month, 3);
    EXPECT_EQ(run.row_month, 3);
    const std::string row3 = screen_text(2, 2, 60);
    // Only the month's own row is repainted while it lies on the screen.
    std::snprintf(run.line_store[5], STORE_ROW_BYTES, "changed");
    // Month 4 is on screen row 3. Month 5, on row 4, has new text in the store that must not
    // appear yet.
    show_trace_row(4);
    EXPECT_EQ(screen_text(2, 2, 60), row3);
    EXPECT_NE(screen_text(4, 2, 8), "changed");
    // A month below the twelve rows redraws them from that month, clamped to the table.
    show_trace_row(25);
    EXPECT_EQ(viewer.top_month, 18);
    // A month above the visible rows moves the table too. Month 5 is then on row 5 and at last
    // shows its changed text.
    show_trace_row(2);
    EXPECT_EQ(viewer.top_month, 2);
    EXPECT_EQ(screen_text(5, 2, 8), "changed");
}

}  // namespace
