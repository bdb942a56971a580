/*
 * Gathers the evaluated range's figures into plain records. collect_report_records walks the month
 * slots from run.eval_first to run.eval_last and takes the figures from the evaluation functions;
 * row_record and forecast_record add what follows from them, such as the verdict, which depends on
 * the gain's sign alone.
 */
#include "report/export_records.h"

#include "core/run_state.h"
#include "core/wrap.h"

namespace {

// -K's numbers 1-4 name the rows 0, 2, 1, 3 (the classes in order of price).
constexpr int16_t rows_by_number[4] = {0, 2, 1, 3};

RowRecord row_record(int16_t year, int16_t month, const MonthFigures& f) {
    RowRecord r;
    r.year = year;
    r.month = month;
    r.figures = f;
    // Without minutes share stays 0, and has_share tells that 0 apart from a real share of 0
    // percent.
    r.has_share = f.total_minutes != 0;
    if (r.has_share) {
        const int16_t p = window_share(f.window_minutes, f.total_minutes);
        r.share = p >= 100 ? int16_t{100} : p;
    }
    r.verdict = verdict_of(f.gain);
    r.breakeven_minutes = f.gain < 0 ? breakeven_minutes(f.gain) : 0;
    return r;
}

ForecastRecord forecast_record(MonthSpan span, int32_t minutes, int32_t charge) {
    ForecastRecord r;
    r.span = span;
    r.window_minutes = minutes;
    r.charge = charge;
    r.gain = sub32(charge, run.fee);
    r.verdict = verdict_of(r.gain);
    return r;
}

}  // namespace

// Inverse of class_row: row 2 stands at index 1, so its number is 2. A row outside the table gives
// 0, which is no class number.
int16_t class_number(int16_t tariff_row) {
    for (int16_t n = 0; n < 4; ++n)
        if (rows_by_number[n] == tariff_row) return static_cast<int16_t>(n + 1);
    return 0;
}

// A number outside 1-4 falls back to row 0, the row of number 1.
int16_t class_row(int16_t number) { return number >= 1 && number <= 4 ? rows_by_number[number - 1] : int16_t{0}; }

Verdict verdict_of(int32_t gain) { return gain > 0 ? VERDICT_GAIN : gain < 0 ? VERDICT_LOSS : VERDICT_EVEN; }

const char* verdict_name(Verdict v) { return v == VERDICT_GAIN ? "gain" : v == VERDICT_LOSS ? "loss" : "even"; }

const char* area_name(int16_t tariff_row) { return is_adjacent_row(tariff_row) ? "adjacent" : "local"; }

MonthSpan slot_span(int16_t first, int16_t last) {
    return MonthSpan{slot_year(first), slot_month(first), slot_year(last), slot_month(last),
                     static_cast<int16_t>(last - first + 1)};
}

ReportRecords collect_report_records() {
    ReportRecords r;
    r.class_number = class_number(run.tariff_class);
    r.fee = run.fee;
    const int16_t first = run.eval_first;
    const int16_t last = run.eval_last;
    for (int16_t m = first; m <= last; ++m) r.months.push_back(row_record(slot_year(m), slot_month(m), month_figures(m)));

    r.range = slot_span(first, last);
    r.average = row_record(0, 0, average_figures());
    r.gain_months = run.gain_months;
    r.loss_months = run.loss_months;
    r.grand_total = grand_total();

    for (int b = first; b <= last; b += block_months) {
        AverageRecord block;
        block.window_minutes = block_average(static_cast<int16_t>(b), block.gain);
        // The final block stops at the range's end, so its span may hold fewer than block_months
        // months.
        const int end = b + block_months - 1 < last ? b + block_months - 1 : last;
        block.span = slot_span(static_cast<int16_t>(b), static_cast<int16_t>(end));
        r.blocks.push_back(block);
    }

    int16_t recent = 0;
    r.recent.window_minutes = recent_average(r.recent.gain, recent);
    r.has_recent = recent > 0;
    // The current month, slot last, stays out: with last 20 and recent 3 the span is slots 17 to
    // 19.
    if (r.has_recent) r.recent.span = slot_span(static_cast<int16_t>(last - recent), static_cast<int16_t>(last - 1));

    int32_t charge = 0;
    int32_t minutes = forecast_this_month(charge);
    r.this_month = forecast_record(slot_span(last, last), minutes, charge);
    int16_t pace = 0;
    minutes = forecast_recent_pace(charge, pace);
    // This span includes the current month: with last 20 and pace 3 it is slots 18 to 20.
    r.recent_pace = forecast_record(slot_span(static_cast<int16_t>(last - pace + 1), last), minutes, charge);
    return r;
}
