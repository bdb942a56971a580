/*
 * Builds the run's format list from the log-source rows and judges the current line against it. An
 * accepted line leaves run.next_format on the entry that took it, and the next search begins
 * there, so the outcome for a line can depend on the lines before it. The list has to be filled
 * first, since an empty one rejects every line.
 */
#include "logs/recognise.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/dates.h"
#include "core/run_state.h"
#include "logs/format_check.h"
#include "logs/line_hint.h"

namespace {

int16_t column_of(int16_t one_based) { return static_cast<int16_t>(one_based - 1); }

// The reader of read_log_line.
FormatChecker main_checker;

}  // namespace

int16_t append_format(int16_t row) {
    if (run.format_count < 0 || run.format_count >= MAX_FORMATS) return -1;
    if (row < 0 || row >= log_source_count()) return -1;
    const LogSource& src = log_sources[row];
    FormatEntry& f = run.formats[run.format_count];
    f.date_col = column_of(src.date_column);
    f.start_col = column_of(src.start_column);
    f.end_col = column_of(src.end_column);
    f.duration_col = column_of(src.duration_column);
    f.source = row;
    f.used = 0;
    ++run.format_count;
    return 0;
}

// Stops at the first failure with the earlier rows still listed: more rows than MAX_FORMATS give
// -1 and a full list.
int16_t fill_all_formats() {
    run.format_count = 0;
    const int16_t rows = log_source_count();
    for (int16_t row = 0; row < rows; ++row)
        if (append_format(row) != 0) return -1;
    return 0;
}

int32_t parse_time_field(const char* p) {
    // Each part is checked before the bytes after it are looked at, so a text that ends
    // inside the field is never read past its terminator.
    const int32_t h = parse_digits(p, 2);
    if (h < 0 || p[2] == '\0') return -1;
    const int32_t m = parse_digits(p + 3, 2);
    if (m < 0 || p[5] == '\0') return -1;
    const int32_t s = parse_digits(p + 6, 2);
    if (s < 0) return -1;
    // "01:02:03" gives (1 * 60 + 2) * 60 + 3 = 3723.
    return (h * 60 + m) * 60 + s;
}

std::optional<CallRecord> recognise_record() {
    // Straight after read_log_line the fields are read from the reader's buffer.
    const char* text = run.line;
    size_t text_len = 0;
    if (!take_line_hint(text, text_len)) text_len = ::strnlen(run.line, sizeof run.line);
    CallRecord record;
    record.window_unit_secs = run.call_window_unit_secs;
    record.day_unit_secs = run.call_day_unit_secs;
    if (run.access_point_count > 0) {
        // A line naming no access point is rejected before the search, so run.next_format stays
        // where it was.
        const int16_t a = find_access_point(text, text_len);
        if (a < 0) return std::nullopt;
        record.window_unit_secs = run.access_points[a].window_unit_secs;
        record.day_unit_secs = run.access_points[a].day_unit_secs;
        record.access_point = a;
    }
    const int16_t count = run.format_count < MAX_FORMATS ? run.format_count : MAX_FORMATS;
    if (count <= 0) return std::nullopt;
    // fill_all_formats leaves this index alone, so it may lie past the end of a shorter list; the
    // search then starts at entry 0.
    if (run.next_format < 0 || run.next_format >= count) run.next_format = 0;
    checker_prepare(main_checker);
    if (!find_accepting_entry(main_checker, run.next_format, count, text, text_len, record.call)) return std::nullopt;
    run.formats[run.next_format].used = 1;
    return record;
}
