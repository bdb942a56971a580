// Shared setup of the report tests: a hand-built month table and captured text output.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/run_tables.h"
#include "core/text_stream.h"

namespace report_test {

// A text stream on an in-memory file (plain line feeds), read back with captured().
inline TextStream& capture_stream() {
    static TextStream s;
    if (s.fd < 0) s.fd = memfd_create("report-test", 0);
    return s;
}

inline void clear_capture() {
    TextStream& s = capture_stream();
    stream_flush(s);
    s.used = 0;
    s.failed = false;
    if (ftruncate(s.fd, 0) != 0 || lseek(s.fd, 0, SEEK_SET) != 0) s.failed = true;
}

inline std::string captured() {
    TextStream& s = capture_stream();
    stream_flush(s);
    std::string out;
    char buf[4096];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(s.fd, buf, sizeof buf, at);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return out;
}

inline std::vector<std::string> captured_lines() {
    std::vector<std::string> lines;
    const std::string all = captured();
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\n') {
            lines.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < all.size()) lines.push_back(all.substr(start));
    return lines;
}

struct Month {
    int32_t window_secs;
    int32_t call_secs;
    int32_t window_units;
    int32_t full_units;
};

// Class 1800 (240 seconds a unit), today 1996-07-15; month slot 0 is first_month.
inline void setup_months(int16_t first_month, const std::vector<Month>& months, int16_t addin = 0,
                         int16_t output_mode = OUTPUT_TEXT) {
    reset_run_state();
    run.first_month = first_month;
    run.month_count = static_cast<int16_t>(months.size());
    run.fee = 1800;
    run.window_unit_secs = 240;
    run.breakeven_unit_secs = 240;
    run.today = {1996, 7, 15, 12, 0, 0};
    run.days_in_current_month = 31;
    run.output_mode = output_mode;
    run.addin_layout = addin;
    allocate_run_tables();
    for (size_t i = 0; i < months.size(); ++i) {
        const Month& m = months[i];
        run.month_table[i] = MonthTotals{m.window_secs, m.call_secs, m.window_units, m.full_units};
        if (m.call_secs != 0 && run.first_used_slot == 9999) run.first_used_slot = static_cast<int16_t>(i);
    }
    clear_capture();
    run.text_out = &capture_stream();
}

// In a death test: the fatal line goes to standard error, where the death test can read it.
inline void route_fatal_line() {
    dup2(2, 1);
    init_standard_streams();
}

inline bool lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A store row without its colour markers.
inline std::string plain_text(const std::string& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(row[i]);
        if (lead_byte(b) && i + 1 < row.size()) {
            out += row.substr(i, 2);
            ++i;
        } else if (b == '@' && i + 1 < row.size()) {
            ++i;
        } else {
            out += row[i];
        }
    }
    return out;
}

inline std::string store_row(int r) { return std::string(run.line_store[r]); }

}  // namespace report_test
