/*
 * Checks the arithmetic behind the report: seconds to minutes, gain against the monthly fee,
 * break-even time, averages and forecasts. A typical test fills the shared run state with
 * setup_months, lets compute_totals derive the evaluated range and its sums, and compares the
 * results with hand-worked integers. A month is given as window seconds, total seconds, window
 * units and full units; a unit is worth 10 and the fee here is 1800. Minutes round up, other
 * divisions truncate, and expected values repeat the intermediate steps because their order
 * changes the result.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/run_state.h"
#include "report/evaluation.h"
#include "tests/report_test_support.h"

namespace {

using report_test::Month;
using report_test::setup_months;

TEST(Evaluation, MinutesRoundUp) {
    EXPECT_EQ(minutes_up(0), 0);
    EXPECT_EQ(minutes_up(1), 1);
    EXPECT_EQ(minutes_up(60), 1);
    // A begun minute counts in full, so 61 seconds give 2, while 35220 is exactly 587 * 60 and
    // gains nothing.
    EXPECT_EQ(minutes_up(61), 2);
    EXPECT_EQ(minutes_up(35220), 587);
}

TEST(Evaluation, FiguresOfOneMonth) {
    // The August row traced: 157 * 10 - 1800 = -230 for gain, 200 * 10 - 1800 = 200 for best, and
    // 92220 / 60 = 1537 minutes. The loss of 230 is 23 units, which at 240 seconds each take 92
    // minutes to make up.
    struct Case {
        const char* what;
        Month month;
        int32_t window_minutes, total_minutes, gain, best, breakeven;
    } cases[] = {
        {"August 1995 example", {35220, 92220, 157, 200}, 587, 1537, -230, 200, 92},
        {"no calls", {0, 0, 0, 0}, 0, 0, -1800, -1800, 720},
        {"even", {10800, 10800, 180, 180}, 180, 180, 0, 0, 0},
        {"gain", {360000, 400000, 2500, 2800}, 6000, 6667, 23200, 26200, 0},
    };
    for (const Case& c : cases) {
        setup_months(187, {c.month});
        const MonthFigures f = month_figures(0);
        EXPECT_EQ(f.window_minutes, c.window_minutes) << c.what;
        EXPECT_EQ(f.total_minutes, c.total_minutes) << c.what;
        EXPECT_EQ(f.window_units, c.month.window_units) << c.what;
        EXPECT_EQ(f.gain, c.gain) << c.what;
        EXPECT_EQ(f.best, c.best) << c.what;
        // Break-even time is compared for losses only; the 0 in the even and gain rows is never
        // looked at.
        if (c.gain < 0) {
            EXPECT_EQ(breakeven_minutes(f.gain), c.breakeven) << c.what;
        }
    }
    // 587 * 100 / 1537 is 38.19, and the fraction is dropped.
    EXPECT_EQ(window_share(587, 1537), 38);
}

TEST(Evaluation, BreakEvenDropsThePartOfAUnit) {
    setup_months(0, {{0, 0, 0, 0}});
    EXPECT_EQ(breakeven_minutes(-235), 92);  // 23 units, not 24
    EXPECT_EQ(breakeven_minutes(-230), 92);
    EXPECT_EQ(breakeven_minutes(-240), 96);
    // With 120 seconds to a unit the loss of 1800 is still 180 units, but they take 180 * 120 / 60
    // = 360 minutes instead of 720.
    run.breakeven_unit_secs = 120;
    EXPECT_EQ(breakeven_minutes(-1800), 360);
}

TEST(Evaluation, RangeStartAndCounts) {
    // slots: nothing, loss, even, gain, current month with a loss
    const std::vector<Month> months = {
        {0, 0, 0, 0}, {600, 1200, 10, 20}, {10800, 10800, 180, 180}, {36000, 36000, 300, 300}, {60, 60, 1, 1}};
    setup_months(190, months);
    compute_totals();
    // Without a start date the range begins at the first month with calls, so slot 0 is left out;
    // it ends with the current month in slot 4.
    EXPECT_EQ(run.eval_first, 1);
    EXPECT_EQ(run.eval_last, 4);
    EXPECT_EQ(run.eval_span, 4);
    EXPECT_EQ(run.gain_months, 1);
    EXPECT_EQ(run.loss_months, 2);  // the even month counts in neither
    EXPECT_EQ(run.range_totals.window_minutes, 10 + 180 + 600 + 1);
    EXPECT_EQ(run.range_totals.total_minutes, 20 + 180 + 600 + 1);
    EXPECT_EQ(run.range_totals.window_units, 491);
    EXPECT_EQ(run.range_totals.full_units, 501);
    // The four months earn 491 * 10 = 4910, and the fee is taken once per month in the range,
    // which leaves -2290.
    EXPECT_EQ(grand_total(), 4910 - 4 * 1800);

    setup_months(190, months);
    // A given start keeps the empty slot 0 in the range, where 0 units against the fee make it a
    // third loss.
    run.start_given = 1;
    compute_totals();
    EXPECT_EQ(run.eval_first, 0);
    EXPECT_EQ(run.eval_span, 5);
    EXPECT_EQ(run.loss_months, 3);

    // No call at all and no start date: the whole table from slot 0.
    setup_months(0, std::vector<Month>(3, Month{0, 0, 0, 0}));
    compute_totals();
    EXPECT_EQ(run.eval_first, 0);
    EXPECT_EQ(run.eval_span, 3);
    EXPECT_EQ(grand_total(), -5400);
}

TEST(Evaluation, AverageTruncatesUnitsButNotTheBest) {
    setup_months(0, {{6000, 12000, 157, 200}, {6060, 12001, 158, 201}});
    compute_totals();
    const MonthFigures f = average_figures();
    EXPECT_EQ(f.window_minutes, 100);  // (100 + 101) / 2
    EXPECT_EQ(f.total_minutes, 200);   // (200 + 201) / 2
    // 315 / 2 drops a half, and the gain below is taken from the truncated 157, so it agrees with
    // the unit count.
    EXPECT_EQ(f.window_units, 157);
    EXPECT_EQ(f.gain, 1570 - 1800);
    EXPECT_EQ(f.best, 4010 / 2 - 1800);  // 205, where the truncated units would give 200
}

TEST(Evaluation, CalendarOfSlots) {
    setup_months(0, {{0, 0, 0, 0}});
    // first_month and slot are added and counted from 0 = January 1980: 187 = 15 * 12 + 7 is
    // August 1995, and 200 + 20 = 18 * 12 + 4 is May 1998. Months come out as 1 to 12, and the
    // two-digit year of 2000 is 0.
    struct Case { int16_t first_month, slot, year, year2, month; } cases[] = {
        {0, 0, 1980, 80, 1},  {0, 191, 1995, 95, 12}, {187, 0, 1995, 95, 8},
        {0, 240, 2000, 0, 1}, {0, 551, 2025, 25, 12}, {200, 20, 1998, 98, 5},
    };
    for (const Case& c : cases) {
        run.first_month = c.first_month;
        EXPECT_EQ(slot_year(c.slot), c.year) << c.first_month << "+" << c.slot;
        EXPECT_EQ(slot_year2(c.slot), c.year2) << c.first_month << "+" << c.slot;
        EXPECT_EQ(slot_month(c.slot), c.month) << c.first_month << "+" << c.slot;
    }
}

TEST(Evaluation, ShortBlockIsStillDividedBySix) {
    // Eight months: one full block and a block of two.
    std::vector<Month> months(8, Month{600, 600, 100, 100});
    months[7] = {3600, 3600, 300, 300};
    setup_months(0, months);
    compute_totals();
    int32_t gain = 0;
    EXPECT_EQ(block_average(0, gain), 10);
    EXPECT_EQ(gain, 1000 - 1800);
    // Slots 6 and 7 hold 70 minutes, and 70 / 6 gives 11, not the 35 of a two-month mean. Their
    // charge is 1000 + 3000 = 4000, 4000 / 6 = 666, so the gain is -1134.
    EXPECT_EQ(block_average(6, gain), (10 + 60) / 6);
    EXPECT_EQ(gain, 4000 / 6 - 1800);
}

TEST(Evaluation, RecentAverageAndPaceBySpan) {
    // Slots from 1996.02 (29 days, a leap year) to 1996.07; today is the 15th of a 31-day month.
    const std::vector<Month> months = {{0, 0, 0, 0},          {6000, 6000, 100, 100}, {12000, 12000, 200, 200},
                                       {18000, 18000, 300, 300}, {1800, 1800, 30, 30},   {3000, 3000, 150, 150}};
    // The recent average divides by the number of months before the current one, three at most.
    // The pace takes up to three months ending today, divides by the days they cover and scales to
    // the current month. Multiplying by 100 first keeps two decimals: 380 * 100 / 76 = 500, then
    // 500 * 31 / 100 = 155.
    struct Case {
        int16_t first_slot;  // the -S slot: months before it are outside the range
        int16_t recent_n;
        int32_t recent_minutes, recent_gain;
        int16_t pace_n;
        int32_t pace_minutes, pace_charge;
    } cases[] = {
        // Only the current month: no recent average; the pace equals this month's.
        {5, 0, 0, 0, 1, 50 * 100 / 15 * 31 / 100, 1500 * 100 / 15 * 31 / 100},
        // Two months (June 1996, 30 days, and July).
        {4, 1, 30, 300 - 1800, 2, (30 + 50) * 100 / 45 * 31 / 100, 1800 * 100 / 45 * 31 / 100},
        // Full spans: recent = Apr..Jun, pace = May, Jun and July so far (31 + 30 + 15 days).
        {0, 3, (200 + 300 + 30) / 3, 5300 / 3 - 1800, 3, (300 + 30 + 50) * 100 / 76 * 31 / 100,
         4800 * 100 / 76 * 31 / 100},
    };
    for (const Case& c : cases) {
        std::vector<Month> range(months.begin() + c.first_slot, months.end());
        // Month 193 is February 1996. Adding first_slot moves the start along with the cut table,
        // so each month keeps its calendar place and its number of days.
        setup_months(static_cast<int16_t>(193 + c.first_slot), range);
        run.start_given = 1;
        compute_totals();
        // Starting from -1 shows that the results are written even when there is nothing to
        // average; gain and n then come back as 0.
        int32_t gain = -1;
        int16_t n = -1;
        EXPECT_EQ(recent_average(gain, n), c.recent_minutes) << c.first_slot;
        EXPECT_EQ(n, c.recent_n) << c.first_slot;
        EXPECT_EQ(gain, c.recent_gain) << c.first_slot;
        int32_t charge = -1;
        EXPECT_EQ(forecast_recent_pace(charge, n), c.pace_minutes) << c.first_slot;
        EXPECT_EQ(n, c.pace_n) << c.first_slot;
        EXPECT_EQ(charge, c.pace_charge) << c.first_slot;
        // This forecast looks at the current month alone, so it is the same in all three cases: 50
        // minutes in 15 days make 103 in 31, and a charge of 1500 makes 3100.
        EXPECT_EQ(forecast_this_month(charge), 103) << c.first_slot;
        EXPECT_EQ(charge, 3100) << c.first_slot;
    }
}

TEST(Evaluation, PaceCountsTheLeapDay) {
    // February 1996 (29 days), March, and April so far: 29 + 31 + 10 days.
    setup_months(193, {{6000, 6000, 70, 70}, {6000, 6000, 70, 70}, {6000, 6000, 70, 70}});
    // The tenth is where the span ends, and 30 is the month length it is scaled to, so both are
    // set before the forecasts run.
    run.today = {1996, 4, 10, 0, 0, 0};
    run.days_in_current_month = 30;
    compute_totals();
    int32_t charge = 0;
    int16_t n = 0;
    EXPECT_EQ(forecast_recent_pace(charge, n), 300 * 100 / 70 * 30 / 100);
    // 210000 / 70 = 3000 and 3000 * 30 / 100 = 900. With 28 days for February the divisor would be
    // 69 and the charge 912.
    EXPECT_EQ(charge, 2100 * 100 / 70 * 30 / 100);
    EXPECT_EQ(extrapolate_to_month(2100, 70), 900);
}

TEST(Evaluation, HugeValuesWrapWithoutFault) {
    // The calls with discarded results only have to return. INT32_MIN / -1 has no int32_t result
    // and traps on some processors, which is why a total of -1 is among the inputs.
    setup_months(0, {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN}, {INT32_MIN, -1, INT32_MIN, INT32_MAX}});
    run.breakeven_unit_secs = 32767;
    compute_totals();
    const MonthFigures a = month_figures(0);
    // The product wraps modulo 2^32, as unsigned arithmetic does: INT32_MAX * 10 leaves -10, and
    // less 1800 that is -1810. Signed overflow would be undefined behaviour.
    EXPECT_EQ(a.gain, static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) * 10u - 1800u));
    (void)average_figures();
    (void)grand_total();
    (void)breakeven_minutes(INT32_MIN);
    (void)window_share(INT32_MAX, -1);
    (void)window_share(INT32_MIN, -1);
    int32_t v = 0;
    int16_t n = 0;
    (void)block_average(0, v);
    (void)recent_average(v, n);
    (void)forecast_this_month(v);
    (void)forecast_recent_pace(v, n);
    // Both slots belong to the pace span, so the count stays 2 whatever the figures wrap to.
    EXPECT_EQ(n, 2);
}

}  // namespace
