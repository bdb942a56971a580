// The report's figures as plain records for the CSV and JSON outputs, taken from the same
// evaluation the text report shows (after compute_totals).
#pragma once

#include <cstdint>
#include <vector>

#include "report/evaluation.h"

enum Verdict : int16_t { VERDICT_LOSS = -1, VERDICT_EVEN = 0, VERDICT_GAIN = 1 };

// The evaluated months from (year, month) to (last_year, last_month), `months` of them.
struct MonthSpan {
    int16_t year = 0;
    int16_t month = 0;
    int16_t last_year = 0;
    int16_t last_month = 0;
    int16_t months = 0;
};

// A month row or the average row.
struct RowRecord {
    int16_t year = 0;  // of a month row; the average row's span is the summary's
    int16_t month = 0;
    MonthFigures figures;
    bool has_share = false;  // no share without calls
    int16_t share = 0;       // percent, as the text shows it (at most 100)
    Verdict verdict = VERDICT_EVEN;
    int32_t breakeven_minutes = 0;  // window minutes still needed; 0 without a loss
};

// A block average or the recent months' average.
struct AverageRecord {
    MonthSpan span;
    int32_t window_minutes = 0;
    int32_t gain = 0;
};

// A forecast for the current month: the pace of the months of `span`.
struct ForecastRecord {
    MonthSpan span;
    int32_t window_minutes = 0;
    int32_t charge = 0;  // yen the window calls would cost at the ordinary rates
    int32_t gain = 0;    // charge less the fee
    Verdict verdict = VERDICT_EVEN;
};

struct ReportRecords {
    int16_t class_number = 0;  // as -K takes it, 1-4
    int16_t fee = 0;
    std::vector<RowRecord> months;
    MonthSpan range;
    RowRecord average;
    int16_t gain_months = 0;
    int16_t loss_months = 0;
    int32_t grand_total = 0;
    std::vector<AverageRecord> blocks;
    bool has_recent = false;  // no recent average when the range is the current month alone
    AverageRecord recent;
    ForecastRecord this_month;
    ForecastRecord recent_pace;
};

// -K's number of a tariff-table row, and the row of a number 1-4.
int16_t class_number(int16_t tariff_row);
int16_t class_row(int16_t number);
Verdict verdict_of(int32_t gain);
// Slots first..last of the evaluated range as a span.
MonthSpan slot_span(int16_t first, int16_t last);
// The records of the evaluated range (compute_totals must have run).
ReportRecords collect_report_records();
// English names of a verdict ("gain", "even", "loss") and of a tariff row's area ("local",
// "adjacent").
const char* verdict_name(Verdict v);
const char* area_name(int16_t tariff_row);
