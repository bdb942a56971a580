#include "logs/recognise.h"

#include <cstring>

#include "core/dates.h"
#include "core/run_state.h"

namespace {

constexpr size_t FIELD_BYTES = 8;

int16_t column_of(int16_t one_based) { return static_cast<int16_t>(one_based - 1); }

// The three two-digit parts of an 8-byte field "dd?dd?dd" (the bytes at 2 and 5 may be
// anything). False unless all six digit bytes are digits.
struct FieldParts {
    int32_t a, b, c;
};

inline bool field_parts(const char* p, FieldParts& out) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // Byte-wise: x = byte ^ '0' is 0..9 exactly for a digit, so its high nibble is 0 and
    // x + 6 does not carry into it.
    constexpr uint64_t DIGITS = 0xFFFF00FFFF00FFFFull;  // bytes 0, 1, 3, 4, 6, 7
    const uint64_t x = (v ^ 0x3030303030303030ull) & DIGITS;
    if ((x & 0xF0F0F0F0F0F0F0F0ull) != 0) return false;
    if (((x + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull & DIGITS) != 0) return false;
    const auto byte = [x](int i) { return static_cast<int32_t>((x >> (8 * i)) & 0xFF); };
    out = {byte(0) * 10 + byte(1), byte(3) * 10 + byte(4), byte(6) * 10 + byte(7)};
    return true;
}

// Month slots of date fields by their eight bytes. A slot depends on the bytes and on the
// month settings, which the cache remembers. Filed by year, month and day, so the dates of
// any ten consecutive years never push each other out.
struct SlotCache {
    static constexpr int SIZE = 4096;
    uint64_t key[SIZE];  // 0: empty (a date field holds digits)
    int16_t slot[SIZE];
    int16_t closing_day = -1, first_month = -1, current_month = -1;
};

SlotCache slot_cache;

void check_slot_cache() {
    SlotCache& c = slot_cache;
    if (c.closing_day == run.closing_day && c.first_month == run.first_month && c.current_month == run.current_month)
        return;
    std::memset(c.key, 0, sizeof c.key);
    c.closing_day = run.closing_day;
    c.first_month = run.first_month;
    c.current_month = run.current_month;
}

// Month slot of the whole date field at p (eight bytes of text), or -1.
int16_t date_slot(const char* p) {
    FieldParts d;
    if (!field_parts(p, d)) return -1;
    SlotCache& c = slot_cache;
    uint64_t key;
    std::memcpy(&key, p, sizeof key);
    const size_t i = static_cast<size_t>((d.a * 12 + d.b) * 32 + d.c) & (SlotCache::SIZE - 1);
    if (c.key[i] == key) return c.slot[i];
    const int16_t slot = call_month_slot(p);
    c.key[i] = key;
    c.slot[i] = slot;
    return slot;
}

// A field is looked for only inside the text: all eight bytes must lie before its end.
// (A field that runs into the terminator never parses: there a digit or a separator
// would be the NUL.)
inline bool field_inside(int col, size_t text_len) {
    return col >= 0 && static_cast<size_t>(col) + FIELD_BYTES <= text_len;
}

// Seconds of the time field at `col`; -1 when it fails, -2 when the format has no such field.
inline int32_t time_column(int col, size_t text_len) {
    if (col == -1) return -2;
    FieldParts t;
    if (!field_inside(col, text_len) || !field_parts(run.line + col, t)) return -1;
    return (t.a * 60 + t.b) * 60 + t.c;
}

bool parse_with_format(FormatEntry& f, size_t text_len) {
    if (!field_inside(f.date_col, text_len)) return false;
    const int16_t slot = date_slot(run.line + f.date_col);
    if (slot < 0) return false;
    const int32_t start = time_column(f.start_col, text_len);
    if (start == -1) return false;
    const int32_t end = time_column(f.end_col, text_len);
    if (end == -1) return false;
    const int32_t duration = time_column(f.duration_col, text_len);
    if (duration == -1) return false;
    run.call_slot = slot;
    run.call_start = start < 0 ? -1 : start;
    run.call_end = end < 0 ? -1 : end;
    run.call_duration = duration < 0 ? -1 : duration;
    f.used = 1;
    return true;
}

bool match_access_point(size_t text_len) {
    for (int16_t i = 0; i < run.access_point_count && i < MAX_ACCESS_POINTS; ++i) {
        const AccessPoint& ap = run.access_points[i];
        if (ap.column < 0 || static_cast<size_t>(ap.column) >= text_len) continue;
        const size_t n = ::strnlen(ap.text, sizeof ap.text);
        if (n > text_len - static_cast<size_t>(ap.column)) continue;
        if (std::memcmp(run.line + ap.column, ap.text, n) != 0) continue;
        run.window_unit_secs = ap.window_unit_secs;
        run.day_unit_secs = ap.day_unit_secs;
        return true;
    }
    return false;
}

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
    return (h * 60 + m) * 60 + s;
}

bool recognise_record() {
    const size_t text_len = ::strnlen(run.line, sizeof run.line);
    if (run.access_point_count > 0 && !match_access_point(text_len)) return false;
    const int16_t count = run.format_count < MAX_FORMATS ? run.format_count : MAX_FORMATS;
    if (count <= 0) return false;
    if (run.next_format < 0 || run.next_format >= count) run.next_format = 0;
    check_slot_cache();
    run.call_start = -1;
    run.call_end = -1;
    run.call_duration = -1;
    for (int16_t attempt = 0; attempt < count; ++attempt) {
        if (parse_with_format(run.formats[run.next_format], text_len)) return true;
        if (++run.next_format >= count) run.next_format = 0;
    }
    return false;
}
