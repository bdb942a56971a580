/*
 * Turns report and comparison records into CSV text by filling one string array per record and
 * appending it to the output. A report record starts with its fields empty, the code for its kind
 * fills those that apply, and append_record writes the whole array, so kinds with different
 * figures share one header. Report fields are addressed through Column, whose order has to match
 * report_columns.
 */
#include "report/export_csv.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 18> report_columns = {
    "record", "year",  "month", "last_year", "last_month", "months",     "window_minutes", "total_minutes", "share",
    "window_units", "gain", "best", "verdict", "breakeven_minutes", "charge", "gain_months", "loss_months", "grand_total"};
// Each enumerator is the index of its name in report_columns: VERDICT is 12, and names[12] is
// "verdict". A column added or moved in one list needs the same change in the other, or values
// land under the wrong heading.
enum Column : size_t {
    RECORD, YEAR, MONTH, LAST_YEAR, LAST_MONTH, MONTHS, WINDOW_MINUTES, TOTAL_MINUTES, SHARE,
    WINDOW_UNITS, GAIN, BEST, VERDICT, BREAKEVEN_MINUTES, CHARGE, GAIN_MONTHS, LOSS_MONTHS, GRAND_TOTAL
};

constexpr std::array<std::string_view, 8> compare_columns = {
    "class", "area", "fee", "months", "gain_months", "loss_months", "grand_total", "cheapest"};

// Every field is a number, a fixed name or empty: none needs quoting.
template <size_t N>
void append_record(std::string& out, const std::array<std::string, N>& fields) {
    // Empty fields keep their comma, so a report record has 17 commas whatever its kind; a block
    // record, for example, ends in seven of them after its gain.
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) out += ',';
        out += fields[i];
    }
    out += "\r\n";
}

template <size_t N>
void append_header(std::string& out, const std::array<std::string_view, N>& names) {
    std::array<std::string, N> fields;
    for (size_t i = 0; i < N; ++i) fields[i] = names[i];
    append_record(out, fields);
}

using ReportFields = std::array<std::string, report_columns.size()>;

std::string number(int64_t v) { return std::to_string(v); }

// Month records do not go through here: they fill year and month alone and leave the end of the
// span and the count empty.
void put_span(ReportFields& f, const MonthSpan& s) {
    f[YEAR] = number(s.year);
    f[MONTH] = number(s.month);
    f[LAST_YEAR] = number(s.last_year);
    f[LAST_MONTH] = number(s.last_month);
    f[MONTHS] = number(s.months);
}

void put_row(ReportFields& f, const RowRecord& r) {
    f[WINDOW_MINUTES] = number(r.figures.window_minutes);
    f[TOTAL_MINUTES] = number(r.figures.total_minutes);
    // Left empty when there is no share, which keeps that case apart from a share of 0.
    f[SHARE] = r.has_share ? number(r.share) : std::string();
    f[WINDOW_UNITS] = number(r.figures.window_units);
    f[GAIN] = number(r.figures.gain);
    f[BEST] = number(r.figures.best);
    f[VERDICT] = verdict_name(r.verdict);
    f[BREAKEVEN_MINUTES] = number(r.breakeven_minutes);
}

void append_average(std::string& out, const char* kind, const AverageRecord& a) {
    ReportFields f;
    f[RECORD] = kind;
    put_span(f, a.span);
    f[WINDOW_MINUTES] = number(a.window_minutes);
    f[GAIN] = number(a.gain);
    append_record(out, f);
}

void append_forecast(std::string& out, const char* kind, const ForecastRecord& a) {
    ReportFields f;
    f[RECORD] = kind;
    put_span(f, a.span);
    f[WINDOW_MINUTES] = number(a.window_minutes);
    f[CHARGE] = number(a.charge);
    f[GAIN] = number(a.gain);
    f[VERDICT] = verdict_name(a.verdict);
    append_record(out, f);
}

}  // namespace

std::string report_csv(const ReportRecords& r) {
    std::string out;
    append_header(out, report_columns);
    for (const RowRecord& m : r.months) {
        ReportFields f;
        f[RECORD] = "month";
        f[YEAR] = number(m.year);
        f[MONTH] = number(m.month);
        put_row(f, m);
        append_record(out, f);
    }
    ReportFields average;
    average[RECORD] = "average";
    put_span(average, r.range);
    put_row(average, r.average);
    append_record(out, average);

    ReportFields total;
    total[RECORD] = "total";
    put_span(total, r.range);
    total[GAIN_MONTHS] = number(r.gain_months);
    total[LOSS_MONTHS] = number(r.loss_months);
    total[GRAND_TOTAL] = number(r.grand_total);
    append_record(out, total);

    for (const AverageRecord& b : r.blocks) append_average(out, "block", b);
    // Without a recent average the record is left out altogether, so a reader should go by the
    // `record` column and not by position.
    if (r.has_recent) append_average(out, "recent", r.recent);
    append_forecast(out, "forecast_this_month", r.this_month);
    append_forecast(out, "forecast_recent_pace", r.recent_pace);
    return out;
}

std::string compare_csv(const CompareRecords& r) {
    std::string out;
    append_header(out, compare_columns);
    for (const ClassTotals& c : r.classes) {
        // Values match compare_columns by position alone; one too few would still compile and
        // leave the last field empty. The month count comes from the common range and is the same
        // in each row.
        append_record(out, std::array<std::string, compare_columns.size()>{
                               number(c.class_number), area_name(c.tariff_row), number(c.fee), number(r.range.months),
                               number(c.gain_months), number(c.loss_months), number(c.grand_total),
                               c.cheapest ? "true" : "false"});
    }
    return out;
}
