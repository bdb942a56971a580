/*
 * Checks the month rows of the result table, in the text output and in the viewer's line store,
 * together with the small formatters behind them. build_one fills one month and calls
 * build_month_row directly, while later tests go through write_report to cover headings, row range
 * and the reuse of traced rows. Both channels must carry the same row; the store copy adds colour
 * markers, which plain_text strips before the comparison.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "report/evaluation.h"
#include "report/report.h"
#include "report/report_store.h"
#include "report/result_rows.h"
#include "tests/report_test_support.h"

namespace {

using report_test::captured;
using report_test::captured_lines;
using report_test::Month;
using report_test::plain_text;
using report_test::setup_months;
using report_test::store_row;

// One month, August 1995, built as a table row on both channels.
void build_one(const Month& month, int16_t addin = 0, int16_t hm_toggle = 0) {
    // Slots count months from January 1980: 187 is 15 years and 7 months on, so August 1995.
    setup_months(187, {month}, addin);
    run.hm_toggle = hm_toggle;
    compute_totals();
    // write_report is bypassed here, so the channels and the target row have to be set by hand.
    run.report_channels = CHANNEL_TEXT | CHANNEL_STORE;
    run.row_month = 0;
    build_month_row(0);
}

TEST(ResultRows, MonthRowsWithTheirMarkers) {
    // First row traced: 35220 s is 587 minutes, and 157 units at 10 each less the 1800 fee is
    // -230. Breaking even takes 23 more units of 240 s, so 92 minutes. The share comes from the
    // printed minutes and is cut down: 400000 s prints as 6667 minutes, and 6000 of 6667 gives
    // 89%, where the seconds would give 90%.
    struct Case {
        const char* what;
        Month month;
        int16_t addin, hm_toggle;
        const char* row;  // store row; the text output is the same without markers
    } cases[] = {
        {"August 1995 example", {35220, 92220, 157, 200}, 0, 0,
         "1995.08   587分( 09:47')/ 1537分( 25:37') (38%)  157 \\@B -230@H/@G  200@H (__; ｱﾄ  92分"},
        {"no calls", {0, 0, 0, 0}, 0, 0,
         "1995.08     0分( 00:00')/    0分( 00:00') (---)    0 \\@B-1800@H/@B-1800@H (__; ｱﾄ 720分"},
        {"all inside the window, even", {10800, 10800, 180, 180}, 0, 0,
         "1995.08   180分( 03:00')/  180分( 03:00') (100)  180 \\    0/    0 (--) ｱﾄ ---分"},
        {"three hour digits", {360000, 400000, 2500, 2800}, 0, 0,
         "1995.08  6000分(100:00')/ 6667分(111:07') (89%) 2500 \\@G23200@H/@G26200@H (^^)         "},
        {"narrow, minutes", {35220, 92220, 157, 200}, 1, 0,
         "1995.08   587分/ 1537分 (38%)  157 \\@B -230@H/@G  200@H (__; ｱﾄ  92分"},
        {"narrow, hours and minutes", {35220, 92220, 157, 200}, 1, 1,
         "1995.08  09:47'/ 25:37' (38%)  157 \\@B -230@H/@G  200@H (__; ｱﾄ  92分"},
        {"narrow, small share", {300, 6000, 5, 5}, 1, 0,
         "1995.08     5分/  100分 ( 5%)    5 \\@B-1750@H/@B-1750@H (__; ｱﾄ 700分"},
    };
    for (const Case& c : cases) {
        build_one(c.month, c.addin, c.hm_toggle);
        const std::string row = store_row(0);
        EXPECT_EQ(row, c.row) << c.what;
        // Sizes are in bytes, with two for a full-width character.
        EXPECT_EQ(plain_text(row).size(), c.addin ? 61u : 79u) << c.what;
        EXPECT_EQ(captured(), plain_text(row) + "\n") << c.what;
    }
}

TEST(ResultRows, UnitsPrintFromTheirLow16BitsAndWideValuesWiden) {
    // 70000 units print as 70000 - 65536 = 4464, but the gain uses the full count: 700000 - 1800 =
    // 698200, one digit wider than its column.
    build_one({0, 60, 70000, 0});
    EXPECT_EQ(captured(), "1995.08     0分( 00:00')/    1分( 00:01') ( 0%) 4464 \\698200/-1800 (^^)         \n");
}

TEST(ResultRows, HugeValuesKeepTheStoreRowInBounds) {
    // The unit counts are chosen so that the gain still just fits 32 bits: -214748120 * 10 - 1800
    // = -2147483000.
    build_one({INT32_MIN, INT32_MAX, -214748120, -214748000});
    const std::string text = captured();
    EXPECT_GT(text.size(), 104u);  // the text output gets the whole row
    EXPECT_LE(std::strlen(run.line_store[0]), 103u);
    EXPECT_EQ(text.rfind(plain_text(store_row(0)), 0), 0u);
    EXPECT_EQ(store_row(1), std::string(80, ' '));
}

TEST(ResultRows, HoursAndMinutesTexts) {
    // Hours take three columns, padded with a blank; 60000 minutes is 1000 hours and makes the
    // text one character longer.
    struct Case { int32_t minutes; const char* text; } cases[] = {
        {0, " 00:00'"}, {587, " 09:47'"}, {5999, " 99:59'"}, {6000, "100:00'"}, {59999, "999:59'"}, {60000, "1000:00'"}};
    for (const Case& c : cases) EXPECT_STREQ(format_hm(c.minutes, 1), c.text) << c.minutes;
    // The two slots hold their texts side by side.
    const char* a = format_hm(61, 0);
    const char* b = format_hm(62, 1);
    EXPECT_STREQ(a, " 01:01'");
    EXPECT_STREQ(b, " 01:02'");
    // Slot 2 ends the process, so the call runs in a child whose fatal line is sent to standard
    // error, where the death test looks.
    EXPECT_EXIT(
        {
            report_test::route_fatal_line();
            format_hm(1, 2);
        },
        ::testing::ExitedWithCode(1), "\\(2\\)\n$");
}

TEST(ResultRows, ShareVerdictAndColour) {
    EXPECT_EQ(share_text(5, 0), "---");
    EXPECT_EQ(share_text(5, 100), " 5%");
    EXPECT_EQ(share_text(587, 1537), "38%");
    EXPECT_EQ(share_text(99, 99), "100");
    // The exact quotient, 2^31 * 100, is a multiple of 2^32, so its low 32 bits are 0.
    EXPECT_EQ(share_text(INT32_MIN, -1), " 0%");  // wrapped quotient, no fault

    setup_months(0, {{0, 0, 0, 0}});
    EXPECT_EQ(verdict_text(1), " (^^)         ");
    EXPECT_EQ(verdict_text(0), " (--) ｱﾄ ---分");
    // Only whole units count: 235 is 23 units, and 23 * 240 s is 92 minutes.
    EXPECT_EQ(verdict_text(-235), " (__; ｱﾄ  92分");
    EXPECT_EQ(verdict_text(-1800), " (__; ｱﾄ 720分");
    EXPECT_EQ(verdict_text(-1800).size(), 14u);

    // A gain is 36, an even result 37 and a loss 31, which the store writes as @G, @H and @B.
    EXPECT_EQ(value_colour(5), 36);
    EXPECT_EQ(value_colour(0), 37);
    EXPECT_EQ(value_colour(INT32_MIN), 31);
}

TEST(ResultRows, TableHeadingsAndRange) {
    for (int16_t addin : std::initializer_list<int16_t>{0, 1}) {
        // Calls from slot 2 on: the rows above stay blank and are not written.
        setup_months(0, {{0, 0, 0, 0}, {0, 0, 0, 0}, {600, 600, 10, 10}, {0, 0, 0, 0}}, addin);
        // The first slot with calls is 2, so the text starts at March 1980, while the store keeps
        // a row for each slot.
        write_report();
        const auto lines = captured_lines();
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "-- 計算結果表示 --");
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], addin ? "  年 月   適用 /  通話  割合  度数   損得/ 最高 判定   元取  "
                                  : "  年 月    適用時間     /   通話時間      割合  度数   損得/ 最高 判定   元取  ");
        EXPECT_EQ(lines[3].size(), addin ? 61u : 79u);
        EXPECT_EQ(lines[4].substr(0, 7), "1980.03");
        EXPECT_EQ(lines[5].substr(0, 7), "1980.04");
        // The wide filler is 80 bytes, one more than a built row; in the narrow layout both are
        // 61.
        const std::string blank(addin ? 61 : 80, ' ');
        EXPECT_EQ(store_row(0), blank);
        EXPECT_EQ(store_row(1), blank);
        EXPECT_EQ(plain_text(store_row(2)), lines[4]);
    }
}

TEST(ResultRows, NoTablePiecesWithoutTheTextBit) {
    setup_months(0, {{600, 600, 10, 10}}, 0, OUTPUT_VIEWER);
    write_report();
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(store_row(0).substr(0, 7), "1980.01");
}

TEST(ResultRows, TracedRowsAreNotBuiltAgainForTheViewerAlone) {
    const std::vector<Month> months = {{600, 600, 10, 10}, {0, 0, 0, 0}, {600, 600, 10, 10}, {600, 600, 10, 10}};
    struct Case { int16_t output_mode; bool kept; } cases[] = {{OUTPUT_VIEWER, true}, {OUTPUT_VIEWER | OUTPUT_TEXT, false}};
    for (const Case& c : cases) {
        setup_months(0, months, 0, c.output_mode);
        run.trace = 1;
        // The planted text shows which rows write_report leaves alone. With the viewer as the only
        // output, slots 0 and 2 keep it; with text output on, those rows have to be written out
        // and are built again.
        for (int r = 0; r < 4; ++r) std::strcpy(run.line_store[r], "traced");
        write_report();
        EXPECT_EQ(store_row(0) == "traced", c.kept) << c.output_mode;
        EXPECT_EQ(store_row(2) == "traced", c.kept) << c.output_mode;
        EXPECT_EQ(store_row(1).substr(0, 7), "1980.02") << "a month without calls is always built";
        EXPECT_EQ(store_row(3).substr(0, 7), "1980.04") << "the current month is always built";
    }
}

}  // namespace
