// Monthly charges, gains, averages and forecasts.
#pragma once

#include <cstdint>

// One report row's figures: minutes rounded up, yen less the fee.
struct MonthFigures {
    int32_t window_minutes = 0;  // minutes inside the discount window
    int32_t total_minutes = 0;   // minutes of all calls
    int32_t window_units = 0;    // 10-yen units the window part cost at the ordinary rates
    int32_t gain = 0;            // window_units in yen less the fee: what the service saves
    int32_t best = 0;            // the same had all the month's calls been in the window
};

// Seconds as whole minutes, rounded up.
int32_t minutes_up(int32_t seconds);
// Sets the evaluated range (eval_first, eval_last, eval_span: from the first month with a
// call, or slot 0 with -S or without calls, to the current month), its sums (range_totals)
// and the numbers of months with a gain and with a loss.
void compute_totals();
// The figures of month slot m.
MonthFigures month_figures(int16_t m);
// The figures of the average month of the evaluated range (after compute_totals).
MonthFigures average_figures();
// Yen saved over the evaluated range less the fees of its months.
int32_t grand_total();
// The calendar year of a month slot, four digits and two (2000 as 00), and its month 1-12.
int16_t slot_year(int16_t slot);
int16_t slot_year2(int16_t slot);
int16_t slot_month(int16_t slot);
// The monthly average minutes of the block of block_months slots from b (cut at eval_last,
// still divided by block_months); its gain in `gain`.
int32_t block_average(int16_t b, int32_t& gain);
// The monthly average minutes of the recent_months complete months before the current one
// (fewer when the range is shorter; their number in `months`, 0 or less when there are none,
// and the result 0); its gain in `gain`.
int32_t recent_average(int32_t& gain, int16_t& months);
// This month's minutes extrapolated from its days so far to the whole month; the saved yen
// extrapolated the same way in `charge`.
int32_t forecast_this_month(int32_t& charge);
// The same over the last pace_months months (fewer when the range is shorter, their number
// in `months`): their totals extrapolated from their days to the current month's length.
int32_t forecast_recent_pace(int32_t& charge, int16_t& months);
// value over `days` days scaled to the days of the current month (0 when days is 0).
int32_t extrapolate_to_month(int32_t value, int16_t days);
// Share of window minutes as the low 16 bits of (w * 100) / t; t must not be 0.
int16_t window_share(int32_t w, int32_t t);
// The further window minutes (rounded up) whose saved units would make up a loss (gain < 0).
int32_t breakeven_minutes(int32_t gain);
