/*
 * Derives the report's figures from the month table, the fee and today's date. compute_totals has
 * to run first: it sets the evaluated range and the sums that the averages, the grand total and
 * the forecasts rely on. The other functions only read run and hand their figures back. Units
 * count as 10 yen each, and seconds are rounded up to minutes month by month before they are
 * added.
 */
#include "report/evaluation.h"

#include "core/dates.h"
#include "core/run_state.h"
#include "core/wrap.h"

namespace {

// What the month's window units saved, less the fee.
int32_t units_gain(int32_t units) { return sub32(mul32(units, 10), run.fee); }

struct SlotSums {
    int32_t minutes = 0;
    int32_t units = 0;
};

// Window minutes and units over the slots first..last, both included.
SlotSums sum_slots(int first, int last) {
    SlotSums s;
    for (int m = first; m <= last; ++m) {
        const MonthTotals& t = run.month_table[m];
        // Rounding comes before adding: two months of 61 seconds make 2 + 2 = 4 minutes, not the 3
        // that 122 seconds would give.
        s.minutes = add32(s.minutes, minutes_up(t.window_secs));
        s.units = add32(s.units, t.window_units);
    }
    return s;
}

}  // namespace

// 60 seconds give 119 / 60 = 1, 61 give 120 / 60 = 2, and 0 stays 0.
int32_t minutes_up(int32_t seconds) { return add32(seconds, 59) / 60; }

void compute_totals() {
    int16_t first = 0;
    // 9999 means that no slot has been used yet.
    if (!run.start_given && run.first_used_slot != 9999) first = run.first_used_slot;
    run.eval_last = static_cast<int16_t>(run.month_count - 1);
    // A slot outside the table would leave an empty range and divisions by zero.
    if (first < 0 || first > run.eval_last) first = 0;
    run.eval_first = first;
    // Both ends count: with 12 months and first 3, the range is slots 3 to 11 and the span 9.
    run.eval_span = static_cast<int16_t>(run.month_count - first);

    RangeTotals sums;
    int16_t gains = 0;
    int16_t losses = 0;
    for (int m = run.eval_first; m <= run.eval_last; ++m) {
        const MonthTotals& t = run.month_table[m];
        sums.window_minutes = add32(sums.window_minutes, minutes_up(t.window_secs));
        sums.total_minutes = add32(sums.total_minutes, minutes_up(t.call_secs));
        sums.window_units = add32(sums.window_units, t.window_units);
        sums.full_units = add32(sums.full_units, t.full_units);
        const int32_t g = units_gain(t.window_units);
        // A month that exactly covers the fee counts as neither gain nor loss.
        if (g > 0) gains = add16(gains, 1);
        if (g < 0) losses = add16(losses, 1);
    }
    run.range_totals = sums;
    run.gain_months = gains;
    run.loss_months = losses;
}

MonthFigures month_figures(int16_t m) {
    const MonthTotals& t = run.month_table[m];
    MonthFigures f;
    f.window_minutes = minutes_up(t.window_secs);
    f.total_minutes = minutes_up(t.call_secs);
    f.window_units = t.window_units;
    f.gain = units_gain(t.window_units);
    f.best = units_gain(t.full_units);
    return f;
}

MonthFigures average_figures() {
    const RangeTotals& s = run.range_totals;
    const int32_t n = run.eval_span;
    MonthFigures f;
    f.window_minutes = div32(s.window_minutes, n);
    f.total_minutes = div32(s.total_minutes, n);
    f.window_units = div32(s.window_units, n);
    // Taken from the average already cut to whole units: 25 units over 2 months give 12, so 120
    // yen before the fee, where the other order would give 125.
    f.gain = units_gain(f.window_units);
    // Multiplied before the division, unlike the gain.
    f.best = sub32(div32(mul32(s.full_units, 10), n), run.fee);
    return f;
}

int32_t grand_total() {
    return sub32(mul32(run.range_totals.window_units, 10), mul32(run.fee, run.eval_span));
}

// first_month counts months from January 1980: with 123, slot 0 is 123 / 12 + 1980 = 1990, and
// slot_month gives 123 % 12 + 1 = 4, April.
int16_t slot_year(int16_t slot) { return static_cast<int16_t>((slot + run.first_month) / 12 + 1980); }

// Two digits: 2000 gives 00, not 100.
int16_t slot_year2(int16_t slot) { return static_cast<int16_t>(((slot + run.first_month) / 12 + 80) % 100); }

int16_t slot_month(int16_t slot) { return static_cast<int16_t>((slot + run.first_month) % 12 + 1); }

int32_t block_average(int16_t b, int32_t& gain) {
    int last = b + block_months - 1;
    if (last > run.eval_last) last = run.eval_last;
    const SlotSums s = sum_slots(b, last);
    // A block cut short by the current month is still averaged over six.
    gain = sub32(mul32(s.units, 10) / block_months, run.fee);
    return s.minutes / block_months;
}

int32_t recent_average(int32_t& gain, int16_t& months) {
    int start;
    // The current month is incomplete and stays out. If slots 8 to 10 are evaluated and
    // recent_months is above 2, slots 8 and 9 are averaged and months is 2.
    if (run.eval_last - recent_months < run.eval_first) {
        start = run.eval_first;
        months = static_cast<int16_t>(run.eval_span - 1);
    } else {
        start = run.eval_last - recent_months;
        months = recent_months;
    }
    // A range of the current month alone has no complete month; returning here avoids a division
    // by zero.
    if (months <= 0) {
        gain = 0;
        return 0;
    }
    const SlotSums s = sum_slots(start, run.eval_last - 1);
    gain = sub32(div32(mul32(s.units, 10), months), run.fee);
    return div32(s.minutes, months);
}

int32_t forecast_this_month(int32_t& charge) {
    const int16_t d = run.today.day;
    const SlotSums s = sum_slots(run.eval_last, run.eval_last);
    charge = extrapolate_to_month(mul32(s.units, 10), d);
    return extrapolate_to_month(s.minutes, d);
}

int32_t forecast_recent_pace(int32_t& charge, int16_t& months) {
    int start;
    // The + 1 is there because the current month is itself one of the pace_months, unlike in
    // recent_average.
    if (run.eval_last - pace_months + 1 < run.eval_first) {
        start = run.eval_first;
        months = run.eval_span;
    } else {
        start = run.eval_last - pace_months + 1;
        months = pace_months;
    }
    // The complete months with their calendar lengths, then the current month so far.
    SlotSums s = sum_slots(start, run.eval_last);
    // On 10 June with April and May before it, days becomes 10 + 30 + 31 = 71.
    int16_t days = run.today.day;
    for (int m = start; m < run.eval_last; ++m) {
        const int16_t slot = static_cast<int16_t>(m);
        days = add16(days, days_in_month(slot_year(slot), slot_month(slot)));
    }
    charge = extrapolate_to_month(mul32(s.units, 10), days);
    return extrapolate_to_month(s.minutes, days);
}

int32_t extrapolate_to_month(int32_t value, int16_t days) {
    if (days == 0) return 0;
    // Scaling by 100 keeps two decimals of the daily rate: 10 over 3 days in a 30-day month gives
    // 333 * 30 / 100 = 99, where dividing first would give 90.
    return mul32(div32(mul32(value, 100), days), run.days_in_current_month) / 100;
}

int16_t window_share(int32_t w, int32_t t) { return low16(div32(mul32(w, 100), t)); }

int32_t breakeven_minutes(int32_t gain) {
    // The loss is turned into 10-yen units, then seconds, then minutes: -70 yen at 100 seconds a
    // unit is 7 units, 700 seconds, so 12 minutes.
    return add32(mul32(gain / -10, run.breakeven_unit_secs), 59) / 60;
}
