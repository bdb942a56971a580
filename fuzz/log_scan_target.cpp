// Fuzz target: reading a log with recognition and accounting, line by line against the part
// scanner. The input is options, one a line (-C, -F, -T, -K, -M and -S; others are dropped,
// as are inputs whose options the program refuses), a NUL, a byte for the first format entry,
// a byte for the day of the month of "today" (1996-07), and the log itself. An input without
// a NUL is a log read with the defaults. The line-by-line loop of the driver, at every width
// of the line-end scan, and the part scanner in 1 to 8 parts must all end in the same month
// totals, entries used, rotation state, rates and line count. The log converted to UTF-8 (as
// iconv converts it from CP932, when it converts and comes back to the same bytes) must give
// the same outcome read as UTF-8.
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "core/clock.h"
#include "core/cp932.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "fuzz/exit_seam.h"
#include "fuzz/fuzz_support.h"
#include "logs/accounting.h"
#include "logs/log_reader.h"
#include "logs/parallel_scan.h"
#include "logs/recognise.h"

extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

struct Outcome {
    std::vector<int32_t> months;  // four values per month
    std::vector<int16_t> used;
    int16_t first_used_slot = 0, row_month = 0, next_format = 0, window_unit_secs = 0, day_unit_secs = 0;
    int32_t line_number = 0;
    bool operator==(const Outcome&) const = default;
};

std::string dir;
std::string log_path;
std::string utf8_path;
int dev_null = -1;

struct Settings {
    std::vector<std::string> args;  // argv as the options are given, then the log, then -P0
    int first_entry = 0;
};

Settings decode(const uint8_t* data, size_t size, size_t& log_at) {
    Settings s;
    s.args.push_back("xub");
    const void* nul = std::memchr(data, 0, size);
    if (!nul) {
        log_at = 0;
        fixed_now() = {1996, 7, 15, 12, 0, 0};
    } else {
        const size_t options_end = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
        const std::string options(reinterpret_cast<const char*>(data), options_end);
        size_t from = 0;
        while (from <= options.size()) {
            size_t to = options.find('\n', from);
            if (to == std::string::npos) to = options.size();
            const std::string line = options.substr(from, to - from);
            from = to + 1;
            if (line.size() < 2 || (line[0] != '-' && line[0] != '/')) continue;
            const char key = static_cast<char>(line[1] & ~0x20);
            // Given with "/", an option goes as "-": "/S96/03..." would be taken for a path.
            if (std::strchr("CFTKMS", key) && key != '\0') s.args.push_back("-" + line.substr(1));
        }
        size_t at = options_end + 1;
        s.first_entry = at < size ? data[at] : 0;
        ++at;
        const int day = at < size ? 1 + data[at] % 31 : 15;
        ++at;
        fixed_now() = {1996, 7, static_cast<int16_t>(day), 12, 0, 0};
        log_at = at < size ? at : size;
    }
    s.args.push_back(log_path);
    s.args.push_back("-P0");
    return s;
}

// The run set up as the driver sets it up; false when the program refuses the options.
bool start_run(const Settings& s) {
    std::vector<std::string> copies = s.args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The option error screen goes nowhere; a sanitizer report still reaches the fuzzer's output.
    StandardStreams streams;
    streams.redirect(1, dev_null);
    streams.redirect(2, dev_null);
    if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(streams.saved(2))));
    init_standard_streams();
    const int status = run_to_exit([&] { initialise_run(static_cast<int>(copies.size()), argv.data()); });
    if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(2));
    if (status != RETURNED_WITHOUT_EXIT || run.log_file_count != 1) return false;
    if (run.format_count > 0) run.next_format = static_cast<int16_t>(s.first_entry % run.format_count);
    return true;
}

// parts 0: the driver's line-by-line loop with a line-end scan of `width` bytes; otherwise
// the part scanner, over the file mapped or read with pread.
Outcome read_log(const Settings& s, int parts, int width, bool mapped = false, bool* converted = nullptr) {
    Outcome o;
    if (!start_run(s)) fuzz_fail("options accepted once and refused later");
    if (open_log_file(0) != LOG_OPENED) fuzz_fail("the log cannot be opened");
    run.line_number = 0;
    // The driver's line loop: a rejected line of a log with an ASCII start may be judged again.
    auto read_lines = [] {
        while (read_log_line()) {
            if (run.line[0] == '\0') continue;
            std::optional<CallRecord> record = recognise_record();
            if (!record && convert_rejected_line()) record = recognise_record();
            if (record) account_call(*record);
        }
    };
    const int status = run_to_exit([&] {
        if (parts == 0) {
            log_reader_use_vector_width(width);
            read_lines();
        } else {
            log_reader_use_vector_width(64);
            parallel_scan_limits(parts, 1);
            parallel_scan_map_from(mapped ? 1 : -1);
            if (!scan_log_file()) {
                // A log converted to UTF-8 is read line by line through its conversion, as the
                // driver reads it, and so is one with an ASCII start that had a line rejected
                // with bytes beyond ASCII; the scanner takes every other log.
                if (!log_file_converted() && !log_file_ascii_start()) fuzz_fail("the part scanner declined the log");
                read_lines();
            }
        }
    });
    if (converted) *converted = log_file_converted();
    parallel_scan_limits(0, 0);
    parallel_scan_map_from(0);
    log_reader_use_vector_width(64);
    close_log_file();
    if (status != RETURNED_WITHOUT_EXIT) fuzz_fail("reading the log ended the program (status %d)", status);
    for (int m = 0; m < run.month_count; ++m) {
        const MonthTotals& t = run.month_table[m];
        o.months.insert(o.months.end(), {t.window_secs, t.call_secs, t.window_units, t.full_units});
    }
    for (int i = 0; i < run.format_count; ++i) o.used.push_back(run.formats[i].used);
    o.first_used_slot = run.first_used_slot;
    o.row_month = run.row_month;
    o.next_format = run.next_format;
    o.window_unit_secs = run.call_window_unit_secs;
    o.day_unit_secs = run.call_day_unit_secs;
    o.line_number = run.line_number;
    return o;
}

// The log in UTF-8, as a user converts a CP932 file: false when iconv refuses a byte of it or
// its UTF-8 does not come back to the same CP932 (characters CP932 has twice).
bool utf8_copy(const uint8_t* log, size_t n, std::string& out) {
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(n * 3 + 4, '\0');
    char* ip = const_cast<char*>(reinterpret_cast<const char*>(log));
    char* op = out.data();
    size_t il = n, ol = out.size();
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
    out.resize(out.size() - ol);
    std::string back;
    return utf8_to_cp932(out.data(), out.size(), back) && back.size() == n && std::memcmp(back.data(), log, n) == 0;
}

std::string describe(const Outcome& a, const Outcome& b) {
    std::string d;
    char text[160];
    for (size_t i = 0; i < a.months.size() && i < b.months.size(); ++i) {
        if (a.months[i] == b.months[i]) continue;
        static const char* const names[] = {"window seconds", "call seconds", "window units", "full units"};
        std::snprintf(text, sizeof text, "month slot %zu %s %d against %d; ", i / 4, names[i % 4],
                      static_cast<int>(a.months[i]), static_cast<int>(b.months[i]));
        d += text;
        if (d.size() > 600) break;
    }
    if (a.used != b.used) d += "entries used differ; ";
    std::snprintf(text, sizeof text, "first slot %d/%d, row month %d/%d, next entry %d/%d, rates %d,%d/%d,%d, lines %d/%d",
                  a.first_used_slot, b.first_used_slot, a.row_month, b.row_month, a.next_format, b.next_format,
                  a.window_unit_secs, a.day_unit_secs, b.window_unit_secs, b.day_unit_secs,
                  static_cast<int>(a.line_number), static_cast<int>(b.line_number));
    return d + text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = private_dir("log_scan");
    log_path = dir + "FUZZ.TEL";
    utf8_path = dir + "UTF8.TEL";
    dev_null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    set_clock_source(read_fixed_now);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t log_at = 0;
    const Settings s = decode(data, size, log_at);
    write_file(log_path, data + log_at, size - log_at);
    if (!start_run(s)) return 0;

    bool read_as_utf8 = false;
    const Outcome lines = read_log(s, 0, 64, false, &read_as_utf8);
    for (int width : {0, 16}) {
        const Outcome o = read_log(s, 0, width);
        if (!(o == lines)) fuzz_fail("line loop with a %d-byte scan: %s", width, describe(lines, o).c_str());
    }
    for (int parts = 1; parts <= 8; ++parts) {
        const Outcome o = read_log(s, parts, 64);
        if (!(o == lines)) fuzz_fail("%d parts against the line loop: %s", parts, describe(lines, o).c_str());
    }
    for (int parts = 1; parts <= 3; ++parts) {
        const Outcome o = read_log(s, parts, 64, true);
        if (!(o == lines)) fuzz_fail("%d parts of the mapped log against the line loop: %s", parts, describe(lines, o).c_str());
    }
    // A Shift-JIS log in UTF-8, read as UTF-8. (Its lines' weight can make it Shift-JIS: only
    // two-byte characters, of the same width as in CP932, in most of them. Such a log is left out.)
    std::string utf8;
    if (!read_as_utf8 && has_non_ascii(reinterpret_cast<const char*>(data + log_at), size - log_at) &&
        utf8_copy(data + log_at, size - log_at, utf8)) {
        write_file(utf8_path, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
        Settings u = s;
        u.args[u.args.size() - 2] = utf8_path;
        bool converted = false;
        const Outcome o = read_log(u, 0, 64, false, &converted);
        if (converted && !(o == lines)) fuzz_fail("the log in UTF-8 against its CP932: %s", describe(lines, o).c_str());
    }
    release_run_tables();
    return 0;
}
