/*
 * Checks the figures that leave the evaluation as records, CSV, JSON and the class comparison
 * table. evaluate() installs a list of months, sets the date and computes the totals;
 * collect_report_records() then gathers the result, which the CSV and JSON writers only turn into
 * text. The comparison test works on two month tables, one for each area's rates, and also checks
 * that the run's own evaluation survives. All of it shares the global run, so the state set up
 * before a call is part of its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "report/compare.h"
#include "report/compare_table.h"
#include "report/evaluation.h"
#include "report/export_csv.h"
#include "report/export_json.h"
#include "report/export_records.h"
#include "tests/report_test_support.h"

namespace {

using report_test::Month;
using report_test::setup_months;

// October and November 2026 under the 1800 class, today the 15th of November. October: the
// calls 23:30-23:50, 22:50-23:10 and 07:00-09:00 (5400 window seconds of 9600, 5 + 2 + 14
// saved units, 5 + 5 + 30 in all); November: 12:00-12:30 (none in the window, 8 units).
constexpr int16_t october_2026 = (2026 - 1980) * 12 + 9;
// Each entry gives window seconds, total seconds, units saved in the window and units saved in
// all.
const std::vector<Month> autumn = {{5400, 9600, 21, 40}, {0, 1800, 0, 8}};

// today.day is the number of days gone and days the length of the current month. The forecasts
// scale by their ratio, so on the 15th of 30 days a month's figures are doubled.
void evaluate(int16_t first_month, const std::vector<Month>& months, DateYMD today, int16_t days) {
    setup_months(first_month, months);
    run.today = {today.year, today.month, today.day, 12, 0, 0};
    run.days_in_current_month = days;
    compute_totals();
}

TEST(ExportRecords, HandWorkedMonthsAsCsv) {
    evaluate(october_2026, autumn, {2026, 11, 15}, 30);
    // A unit is worth 10 yen against the fee: October has 210 - 1800 = -1590, or 400 - 1800 =
    // -1400 at best, with all its units. It lacks 159 units of 4 minutes each, hence 636 minutes
    // to break even. The average cuts 21 / 2 to 10 units before pricing them, which gives -1700
    // and not half of -3390.
    EXPECT_EQ(report_csv(collect_report_records()),
              "record,year,month,last_year,last_month,months,window_minutes,total_minutes,share,window_units,gain,"
              "best,verdict,breakeven_minutes,charge,gain_months,loss_months,grand_total\r\n"
              "month,2026,10,,,,90,160,56,21,-1590,-1400,loss,636,,,,\r\n"
              "month,2026,11,,,,0,30,0,0,-1800,-1720,loss,720,,,,\r\n"
              "average,2026,10,2026,11,2,45,95,47,10,-1700,-1560,loss,680,,,,\r\n"
              "total,2026,10,2026,11,2,,,,,,,,,,0,2,-3390\r\n"
              "block,2026,10,2026,11,2,15,,,,-1765,,,,,,,\r\n"
              "recent,2026,10,2026,10,1,90,,,,-1590,,,,,,,\r\n"
              "forecast_this_month,2026,11,2026,11,1,0,,,,-1800,,loss,,0,,,\r\n"
              "forecast_recent_pace,2026,10,2026,11,2,58,,,,-1664,,loss,,136,,,\r\n");
}

TEST(ExportRecords, HandWorkedMonthsAsJson) {
    evaluate(october_2026, autumn, {2026, 11, 15}, 30);
    // The records are those of the CSV test, so a changed figure has to change in both texts. Here
    // the averages, blocks and forecasts are nested under summary, where CSV tells them apart by
    // the first column, and lines end in LF instead of CRLF.
    EXPECT_EQ(report_json(collect_report_records()),
              "{\n"
              "  \"class\": 1,\n"
              "  \"fee\": 1800,\n"
              "  \"months\": [\n"
              "    {\"year\": 2026, \"month\": 10, \"window_minutes\": 90, \"total_minutes\": 160, \"share\": 56, "
              "\"window_units\": 21, \"gain\": -1590, \"best\": -1400, \"verdict\": \"loss\", \"breakeven_minutes\": 636},\n"
              "    {\"year\": 2026, \"month\": 11, \"window_minutes\": 0, \"total_minutes\": 30, \"share\": 0, "
              "\"window_units\": 0, \"gain\": -1800, \"best\": -1720, \"verdict\": \"loss\", \"breakeven_minutes\": 720}\n"
              "  ],\n"
              "  \"summary\": {\n"
              "    \"year\": 2026, \"month\": 10, \"last_year\": 2026, \"last_month\": 11, \"months\": 2,\n"
              "    \"average\": {\"window_minutes\": 45, \"total_minutes\": 95, \"share\": 47, \"window_units\": 10, "
              "\"gain\": -1700, \"best\": -1560, \"verdict\": \"loss\", \"breakeven_minutes\": 680},\n"
              "    \"gain_months\": 0, \"loss_months\": 2, \"grand_total\": -3390,\n"
              "    \"blocks\": [\n"
              "      {\"year\": 2026, \"month\": 10, \"last_year\": 2026, \"last_month\": 11, \"months\": 2, "
              "\"window_minutes\": 15, \"gain\": -1765}\n"
              "    ],\n"
              "    \"recent\": {\"year\": 2026, \"month\": 10, \"last_year\": 2026, \"last_month\": 10, \"months\": 1, "
              "\"window_minutes\": 90, \"gain\": -1590},\n"
              "    \"forecast_this_month\": {\"year\": 2026, \"month\": 11, \"last_year\": 2026, \"last_month\": 11, "
              "\"months\": 1, \"window_minutes\": 0, \"charge\": 0, \"gain\": -1800, \"verdict\": \"loss\"},\n"
              "    \"forecast_recent_pace\": {\"year\": 2026, \"month\": 10, \"last_year\": 2026, \"last_month\": 11, "
              "\"months\": 2, \"window_minutes\": 58, \"charge\": 136, \"gain\": -1664, \"verdict\": \"loss\"}\n"
              "  }\n"
              "}\n");
}

// The half year whose text report the summary tests fix, figure for figure: a loss, a month
// without calls, an even month, 6000 minutes, and the current month.
TEST(ExportRecords, FiguresOfTheTextReport) {
    const std::vector<Month> half_year = {
        {35220, 92220, 157, 200}, {0, 0, 0, 0},           {10800, 10800, 180, 180}, {360000, 400000, 2500, 2800},
        {6000, 12000, 25, 50},    {30000, 36000, 200, 240}, {3000, 6000, 150, 160},
    };
    // 192 is January 1996, counted in months from January 1980. Seven months reach July, which is
    // only part over on the 15th.
    evaluate(192, half_year, {1996, 7, 15}, 31);
    const ReportRecords r = collect_report_records();
    ASSERT_EQ(r.months.size(), 7u);

    // April shows the rounding: 400000 seconds are 6666.67 minutes, given as 6667, and the share
    // is worked from whole minutes. 6000 / 6667 is 89.99 percent, cut to 89, where the seconds
    // would give 90.
    struct Row {
        int16_t month;
        int32_t window, total;
        bool has_share;
        int16_t share;
        int32_t units, gain, best;
        Verdict verdict;
        int32_t breakeven;
    } rows[] = {
        {1, 587, 1537, true, 38, 157, -230, 200, VERDICT_LOSS, 92},
        {2, 0, 0, false, 0, 0, -1800, -1800, VERDICT_LOSS, 720},
        {3, 180, 180, true, 100, 180, 0, 0, VERDICT_EVEN, 0},
        {4, 6000, 6667, true, 89, 2500, 23200, 26200, VERDICT_GAIN, 0},
        {7, 50, 100, true, 50, 150, -300, -200, VERDICT_LOSS, 120},
    };
    for (const Row& w : rows) {
        // Months without calls keep their record, so with January first the index is the month
        // number less one.
        const RowRecord& m = r.months[static_cast<size_t>(w.month - 1)];
        EXPECT_EQ(m.year, 1996);
        EXPECT_EQ(m.month, w.month);
        EXPECT_EQ(m.figures.window_minutes, w.window) << w.month;
        EXPECT_EQ(m.figures.total_minutes, w.total) << w.month;
        EXPECT_EQ(m.has_share, w.has_share) << w.month;
        // A month without calls has a total of 0 and therefore no share to compare.
        if (w.has_share) {
            EXPECT_EQ(m.share, w.share) << w.month;
        }
        EXPECT_EQ(m.figures.window_units, w.units) << w.month;
        EXPECT_EQ(m.figures.gain, w.gain) << w.month;
        EXPECT_EQ(m.figures.best, w.best) << w.month;
        EXPECT_EQ(m.verdict, w.verdict) << w.month;
        EXPECT_EQ(m.breakeven_minutes, w.breakeven) << w.month;
    }

    // "月 平均  1059分/ 1326分 (79%)  458 \ 2780/ 3385 (^^)", 2 and 4 months, total 19520.
    EXPECT_EQ(r.average.figures.window_minutes, 1059);
    EXPECT_EQ(r.average.figures.total_minutes, 1326);
    EXPECT_EQ(r.average.share, 79);
    EXPECT_EQ(r.average.figures.window_units, 458);
    EXPECT_EQ(r.average.figures.gain, 2780);
    EXPECT_EQ(r.average.figures.best, 3385);
    EXPECT_EQ(r.average.verdict, VERDICT_GAIN);
    // March comes out at exactly 0 and counts on neither side, so the two numbers add up to six of
    // the seven months.
    EXPECT_EQ(r.gain_months, 2);
    EXPECT_EQ(r.loss_months, 4);
    EXPECT_EQ(r.grand_total, 19520);

    // "96年01月～96年06月 1227 分 \ 3303 お得", "96年07月～96年07月 8 分 \ 1550 ｿﾝ..".
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_EQ(r.blocks[0].span.month, 1);
    EXPECT_EQ(r.blocks[0].span.last_month, 6);
    EXPECT_EQ(r.blocks[0].window_minutes, 1227);
    EXPECT_EQ(r.blocks[0].gain, 3303);
    EXPECT_EQ(r.blocks[1].span.month, 7);
    EXPECT_EQ(r.blocks[1].span.months, 1);
    EXPECT_EQ(r.blocks[1].window_minutes, 8);
    EXPECT_EQ(r.blocks[1].gain, -1550);

    // " 最近 3ヶ月平均( 4月～ 6月)は 2200 分 \ 7283 お得".
    ASSERT_TRUE(r.has_recent);
    // The current month stays out of this average: April to June have 396000 / 3 seconds, 2200
    // minutes, and 27250 / 3 - 1800 = 7283 yen.
    EXPECT_EQ(r.recent.span.months, 3);
    EXPECT_EQ(r.recent.span.month, 4);
    EXPECT_EQ(r.recent.span.last_month, 6);
    EXPECT_EQ(r.recent.window_minutes, 2200);
    EXPECT_EQ(r.recent.gain, 7283);

    // "今月のペースだと 103 分 \ 1300 もお得", " 5月からのペースだと 265 分 \ 271 ｿﾝするよ".
    EXPECT_EQ(r.this_month.window_minutes, 103);
    EXPECT_EQ(r.this_month.gain, 1300);
    EXPECT_EQ(r.this_month.charge, 3100);
    EXPECT_EQ(r.this_month.verdict, VERDICT_GAIN);
    // May, June and 15 days of July are 76 days: 39000 * 31 / 76 seconds make 265 minutes, and
    // 3750 * 31 / 76 = 1529 yen less 1800 leaves -271.
    EXPECT_EQ(r.recent_pace.span.month, 5);
    EXPECT_EQ(r.recent_pace.span.months, 3);
    EXPECT_EQ(r.recent_pace.window_minutes, 265);
    EXPECT_EQ(r.recent_pace.gain, -271);
    EXPECT_EQ(r.recent_pace.verdict, VERDICT_LOSS);
}

// With the current month alone there is no recent average: no record, null in JSON.
TEST(ExportRecords, CurrentMonthAloneHasNoRecentAverage) {
    evaluate(october_2026, {{600, 600, 3, 3}}, {2026, 10, 10}, 31);
    const ReportRecords r = collect_report_records();
    EXPECT_FALSE(r.has_recent);
    EXPECT_EQ(r.recent_pace.span.months, 1);
    // The comma matters: it keeps the search from finding the forecast_recent_pace record, which
    // is still written.
    EXPECT_EQ(report_csv(r).find("recent,"), std::string::npos);
    EXPECT_NE(report_json(r).find("\"recent\": null,"), std::string::npos);
}

// The autumn months accounted at both areas' rates (October's calls save 44 units at the
// adjacent-area rates), with a 3600-class run's evaluation standing.
TEST(CompareClasses, EachClassOnItsAreasTable) {
    evaluate(october_2026, autumn, {2026, 11, 15}, 30);
    // The pointer to the 1800-class table is kept, because the run is switched to the other table
    // below.
    MonthTotals* local = run.month_table;
    std::vector<MonthTotals> adjacent = {{5400, 9600, 44, 80}, {0, 1800, 0, 15}, {}};
    run.fee = 3600;
    run.month_table = adjacent.data();
    compute_totals();
    // A copy, to be compared after compare_classes() has worked through four fees and two tables.
    const RangeTotals totals_before = run.range_totals;

    const CompareRecords c = compare_classes(local, adjacent.data());
    // Classes 1 and 2 count the 21 local units, 3 and 4 the 44 adjacent ones, each against two
    // monthly fees: 210 - 4800 = -4590 and 440 - 7200 = -6760. The highest total marks the
    // cheapest class, even when it is a loss.
    struct Want {
        int16_t fee;
        int16_t gains, losses;
        int32_t total;
        bool cheapest;
    } want[] = {{1800, 0, 2, -3390, true}, {2400, 0, 2, -4590, false}, {3600, 0, 2, -6760, false},
                {4800, 0, 2, -9160, false}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.classes[i].class_number, i + 1);
        EXPECT_EQ(c.classes[i].fee, want[i].fee) << i;
        EXPECT_EQ(c.classes[i].gain_months, want[i].gains) << i;
        EXPECT_EQ(c.classes[i].loss_months, want[i].losses) << i;
        EXPECT_EQ(c.classes[i].grand_total, want[i].total) << i;
        EXPECT_EQ(c.classes[i].cheapest, want[i].cheapest) << i;
    }
    EXPECT_EQ(c.range.months, 2);
    // The run's own evaluation is left as it was.
    EXPECT_EQ(run.fee, 3600);
    EXPECT_EQ(run.month_table, adjacent.data());
    EXPECT_EQ(run.range_totals.window_units, totals_before.window_units);
    EXPECT_EQ(grand_total(), -6760);
    // The adjacent table ends with this test, so run must not keep pointing to it.
    run.month_table = local;

    EXPECT_EQ(compare_csv(c),
              "class,area,fee,months,gain_months,loss_months,grand_total,cheapest\r\n"
              "1,local,1800,2,0,2,-3390,true\r\n"
              "2,local,2400,2,0,2,-4590,false\r\n"
              "3,adjacent,3600,2,0,2,-6760,false\r\n"
              "4,adjacent,4800,2,0,2,-9160,false\r\n");
    // The closing line says that no class pays for itself, which fits four negative totals; the
    // mark for the cheapest class is set all the same.
    EXPECT_EQ(compare_table_text(c),
              "\n-- 種別比較 2026.10～2026.11 (2ヶ月) --\n\n"
              "  種別  地域   月額  得した月数  損した月数        総計\n"
              "   -K1  市内  \\1800       0ヶ月       2ヶ月  \\    -3390  ← 最安\n"
              "   -K2  市内  \\2400       0ヶ月       2ヶ月  \\    -4590\n"
              "   -K3  隣接  \\3600       0ヶ月       2ヶ月  \\    -6760\n"
              "   -K4  隣接  \\4800       0ヶ月       2ヶ月  \\    -9160\n"
              "  どの種別でも元は取れません\n");
}

}  // namespace
