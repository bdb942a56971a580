/*
 * Runs write_report over small month tables and compares the report, text and store, in the wide
 * and narrow layouts. The summary draws on the same months as the table above it: an average row,
 * counts of gain and loss months, six-month blocks, the three months before the current one and
 * two forecasts. The block lines appear in the text only. setup_months fixes today at 15 July
 * 1996, and the forecasts depend on that date. The last tests call forecast_verdict,
 * block_line_text and gain_text on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "report/evaluation.h"
#include "report/report.h"
#include "report/report_store.h"
#include "report/result_rows.h"
#include "report/summary.h"
#include "tests/report_test_support.h"

namespace {

using report_test::captured;
using report_test::captured_lines;
using report_test::Month;
using report_test::plain_text;
using report_test::setup_months;
using report_test::store_row;

// January to July 1996 (-S January), today the 15th of July: a loss, a month without calls,
// an even month, a big gain, two more months and the current month.
const std::vector<Month> half_year = {
    {35220, 92220, 157, 200}, {0, 0, 0, 0},        {10800, 10800, 180, 180}, {360000, 400000, 2500, 2800},
    {6000, 12000, 25, 50},    {30000, 36000, 200, 240}, {3000, 6000, 150, 160},
};

// Slot 192 is 16 years after January 1980, so January 1996.
void run_report(const std::vector<Month>& months, int16_t addin, int16_t first_month = 192) {
    setup_months(first_month, months, addin);
    run.start_given = 1;
    write_report();
}

TEST(Summary, WholeReportWide) {
    // Average row: 7417 minutes over seven months is 1059 and 3212 units give 458, both cut down.
    // The gain uses the cut units: 4580 - 1800 = 2780. The grand total is 32120 - 7 * 1800 =
    // 19520. March is even, so it counts as neither gain nor loss.
    run_report(half_year, 0);
    // First block: 7367 / 6 = 1227 minutes, and 30620 / 6 - 1800 = 3303. The July block is divided
    // by six as well: 50 / 6 = 8 minutes, and 1500 / 6 - 1800 = -1550. The recent average leaves
    // out the current month and takes April to June: 6600 / 3 = 2200 minutes.
    const std::vector<std::string> expected = {
        "",
        "-- 計算結果表示 --",
        "",
        "  年 月    適用時間     /   通話時間      割合  度数   損得/ 最高 判定   元取  ",
        "1996.01   587分( 09:47')/ 1537分( 25:37') (38%)  157 \\ -230/  200 (__; ｱﾄ  92分",
        "1996.02     0分( 00:00')/    0分( 00:00') (---)    0 \\-1800/-1800 (__; ｱﾄ 720分",
        "1996.03   180分( 03:00')/  180分( 03:00') (100)  180 \\    0/    0 (--) ｱﾄ ---分",
        "1996.04  6000分(100:00')/ 6667分(111:07') (89%) 2500 \\23200/26200 (^^)         ",
        "1996.05   100分( 01:40')/  200分( 03:20') (50%)   25 \\-1550/-1300 (__; ｱﾄ 620分",
        "1996.06   500分( 08:20')/  600分( 10:00') (83%)  200 \\  200/  600 (^^)         ",
        "1996.07    50分( 00:50')/  100分( 01:40') (50%)  150 \\ -300/ -200 (__; ｱﾄ 120分",
        std::string(80, '='),
        "月 平均  1059分( 17:39')/ 1326分( 22:06') (79%)  458 \\ 2780/ 3385 (^^)         ",
        " << 得した月数   2ヶ月、損した月数   4ヶ月、総計 \\ 19520 >> ",
        std::string(60, '-'),
        " 96年01月～96年06月の月平均は  1227 分( 20:27') \\ 3303 お得 ",
        " 96年07月～96年07月の月平均は     8 分( 00:08') \\ 1550 ｿﾝ.. ",
        " 最近 3ヶ月平均( 4月～ 6月)は  2200 分( 36:40') \\ 7283 お得 ",
        std::string(60, '-'),
        "   今月  のペースだと、  103 分使って、\\ 1300 もお得！ (^^) ",
        "  5月からのペースだと、  265 分使って、\\  271 ｿﾝするよ (__; ",
    };
    // The forecasts scale usage to the 31 days of July. July alone: 50 * 31 / 15 = 103 minutes,
    // and 3100 - 1800 = 1300. From May on, 76 days have passed: 650 * 31 / 76 = 265 minutes, and
    // 3750 * 31 / 76 = 1529, which is 271 below the fee.
    EXPECT_EQ(captured_lines(), expected);
    for (size_t i = 4; i < 11; ++i) EXPECT_EQ(expected[i].size(), 79u) << i;
    for (size_t i = 13; i < expected.size(); ++i) EXPECT_EQ(expected[i].size(), 60u) << i;

    // Store: the month rows, blank rows up to twelve below the first month, the summary block.
    for (int r = 0; r < 7; ++r) EXPECT_EQ(plain_text(store_row(r)), expected[static_cast<size_t>(4 + r)]) << r;
    for (int r = 7; r < 12; ++r) EXPECT_EQ(store_row(r), std::string(80, ' ')) << r;
    // The summary starts at row 12, or right below the table when that is longer, as with 14
    // months further down.
    EXPECT_EQ(run.summary_row, 12);
    // The two empty strings stand where the text has its block lines: those store rows are cleared
    // of their filler but get no text.
    const std::vector<std::string> block = {
        std::string(80, '='),
        "月 平均  1059分( 17:39')/ 1326分( 22:06') (79%)  458 \\@G 2780@H/@G 3385@H (^^)         ",
        "@G << 得した月数   2ヶ月、@B損した月数   4ヶ月、@H総計 \\ 19520 >> ",
        std::string(60, '-'),
        "",
        "",
        " 最近 3ヶ月平均( 4月～ 6月)は  2200 分( 36:40') @G\\ 7283 お得 @H",  // the empty end piece is plain
        std::string(60, '-'),
        "   今月  のペースだと、  103 分使って、@G\\ 1300@H もお得！ (^^) ",
        "  5月からのペースだと、  265 分使って、@B\\  271@H ｿﾝするよ (__; ",
    };
    for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(store_row(12 + static_cast<int>(i)), block[i]) << i;
    EXPECT_EQ(store_row(22), std::string(80, ' '));
    EXPECT_EQ(run.row_cursor, 22);
    EXPECT_EQ(run.report_channels, CHANNEL_TEXT | CHANNEL_STORE);
    EXPECT_EQ(run.report_first_month, 0);
    EXPECT_EQ(run.report_last_month, 6);
}

TEST(Summary, WholeReportNarrow) {
    run_report(half_year, 1);
    // The narrow layout has no dashed lines and puts both forecasts on one line, so the summary
    // takes seven store rows instead of ten and the cursor ends at 19.
    const std::vector<std::string> expected = {
        "",
        "-- 計算結果表示 --",
        "",
        "  年 月   適用 /  通話  割合  度数   損得/ 最高 判定   元取  ",
        "1996.01   587分/ 1537分 (38%)  157 \\ -230/  200 (__; ｱﾄ  92分",
        "1996.02     0分/    0分 (---)    0 \\-1800/-1800 (__; ｱﾄ 720分",
        "1996.03   180分/  180分 (100)  180 \\    0/    0 (--) ｱﾄ ---分",
        "1996.04  6000分/ 6667分 (89%) 2500 \\23200/26200 (^^)         ",
        "1996.05   100分/  200分 (50%)   25 \\-1550/-1300 (__; ｱﾄ 620分",
        "1996.06   500分/  600分 (83%)  200 \\  200/  600 (^^)         ",
        "1996.07    50分/  100分 (50%)  150 \\ -300/ -200 (__; ｱﾄ 120分",
        std::string(61, '='),
        "月 平均  1059分/ 1326分 (79%)  458 \\ 2780/ 3385 (^^)         ",
        " << 得した月数   2ヶ月、損した月数   4ヶ月、総計 \\ 19520 >> ",
        " 96年01月～96年06月の月平均は  1227 分( 20:27') \\ 3303 お得 ",
        " 96年07月～96年07月の月平均は     8 分( 00:08') \\ 1550 ｿﾝ.. ",
        " 最近 3ヶ月平均( 4月～ 6月)は  2200 分( 36:40') \\ 7283 お得 ",
        " 今月予想 今月ﾍﾟｰｽ:  103分,\\ 1300得, 5月から:  265 分,\\  271ｿﾝ",
    };
    EXPECT_EQ(captured_lines(), expected);
    for (size_t i = 3; i < 13; ++i) EXPECT_EQ(expected[i].size(), 61u) << i;
    EXPECT_EQ(expected.back().size(), 62u);

    for (int r = 7; r < 12; ++r) EXPECT_EQ(store_row(r), std::string(61, ' ')) << r;
    const std::vector<std::string> block = {
        std::string(61, '='),
        "月 平均  1059分/ 1326分 (79%)  458 \\@G 2780@H/@G 3385@H (^^)         ",
        "@G << 得した月数   2ヶ月、@B損した月数   4ヶ月、@H総計 \\ 19520 >> ",
        "",
        "",
        " 最近 3ヶ月平均( 4月～ 6月)は  2200 分( 36:40') @G\\ 7283 お得 @H",  // the empty end piece is plain
        " 今月予想 今月ﾍﾟｰｽ:  103分,@G\\ 1300@H得, 5月から:  265 分,@B\\  271@Hｿﾝ",
    };
    for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(store_row(12 + static_cast<int>(i)), block[i]) << i;
    EXPECT_EQ(run.row_cursor, 19);
    EXPECT_EQ(store_row(19), std::string(61, ' '));
}

TEST(Summary, OneMonthRange) {
    run_report({{3000, 6000, 150, 160}}, 0, 198);
    const auto lines = captured_lines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[9], " 96年07月～96年07月の月平均は     8 分( 00:08') \\ 1550 ｿﾝ.. ");
    EXPECT_EQ(lines[10], std::string(60, ' '));  // nothing to average
    EXPECT_EQ(lines[12], "   今月  のペースだと、  103 分使って、\\ 1300 もお得！ (^^) ");
    // The longer period cannot start before the first month of the table, so both forecasts agree.
    EXPECT_EQ(lines[13], "  7月からのペースだと、  103 分使って、\\ 1300 もお得！ (^^) ");
    EXPECT_EQ(run.summary_row, 12);
    // With one block line, as with two, the recent average lands in store row 18.
    EXPECT_EQ(store_row(18), std::string(60, ' '));
}

TEST(Summary, ManyMonthsPutTheSummaryRightBelowTheTable) {
    std::vector<Month> months(14, Month{600, 600, 10, 10});
    run_report(months, 0, 0);
    EXPECT_EQ(run.summary_row, 14);
    EXPECT_EQ(store_row(14), std::string(80, '='));
    // Three block lines: Jan-Jun 80, Jul-Dec 80, Jan-Feb 81 (a short block).
    const auto lines = captured_lines();
    // Four lines of headings, 14 month rows and four summary lines come before the first block
    // line.
    EXPECT_EQ(lines[4 + 14 + 4].substr(0, 19), " 80年01月～80年06月");
    EXPECT_EQ(lines[4 + 14 + 6].substr(0, 19), " 81年01月～81年02月");
}

TEST(Summary, NegativeGrandTotal) {
    setup_months(0, {{0, 0, 0, 0}});
    // No units were used, so the total is the whole fee as a loss; -12345 just fills the six
    // columns of the number.
    run.fee = 12345;
    write_report();
    EXPECT_EQ(captured_lines()[7], " << 得した月数   0ヶ月、損した月数   1ヶ月、総計 \\-12345 >> ");
}

TEST(Summary, ForecastVerdicts) {
    // The charge is set against the fee of 1800: 1500 is 300 short, 2000 is 200 over and 1800 is
    // even.
    struct Case { int16_t addin; int32_t charge; const char* row; } cases[] = {
        {0, 1800, "ﾌｯヽ('ー`)ﾉ ｵﾝﾅｼﾞ... "},
        {1, 1800, "損得なし"},
        {0, 1500, "@B\\  300@H ｿﾝするよ (__; "},
        {1, 1500, "@B\\  300@Hｿﾝ"},
        {0, 2000, "@G\\  200@H もお得！ (^^) "},
        {1, 2000, "@G\\  200@H得"},
    };
    for (const Case& c : cases) {
        setup_months(0, {{0, 0, 0, 0}}, c.addin);
        run.report_channels = CHANNEL_TEXT | CHANNEL_STORE;
        run.row_cursor = 0;
        // forecast_verdict only adds pieces to an open row; its caller starts and ends the line.
        report_emit(37, EMIT_NEW_ROW, "");
        forecast_verdict(c.charge);
        report_emit(37, EMIT_END_LINE, "");
        EXPECT_EQ(store_row(0), c.row) << c.addin << " " << c.charge;
        EXPECT_EQ(captured(), plain_text(c.row) + "\n") << c.addin << " " << c.charge;
        EXPECT_EQ(plain_text(c.row).size(), c.addin ? 8u : 21u) << c.addin << " " << c.charge;
    }
}

TEST(Summary, BlockAndGainTexts) {
    // Slot 240 is January 2000, so the two-digit year prints as 00.
    setup_months(240, {{0, 0, 0, 0}});
    EXPECT_EQ(block_line_text(0, 5, 6000), " 00年01月～00年06月の月平均は  6000 分(100:00') ");
    // These 48 bytes and the 12 of gain_text add up to the 60-byte block line.
    EXPECT_EQ(std::string(block_line_text(0, 5, 6000)).size(), 48u);
    EXPECT_EQ(gain_text(1), "\\    1 お得 ");
    EXPECT_EQ(gain_text(-235), "\\  235 ｿﾝ.. ");
    EXPECT_EQ(gain_text(0), "  損得 なし ");
    for (int32_t g : {1, 0, -99999}) EXPECT_EQ(std::string(gain_text(g)).size(), 12u) << g;
}

}  // namespace
