#include "logs/recognise.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/dates.h"
#include "core/run_state.h"
#include "logs/line_hint.h"

namespace {

constexpr size_t FIELD_BYTES = 8;

int16_t column_of(int16_t one_based) { return static_cast<int16_t>(one_based - 1); }

// An 8-byte field "dd?dd?dd": three two-digit parts; the bytes at 2 and 5 may be anything.
// Worked on as one 64-bit word (byte k of the text is byte k of the word).
constexpr uint64_t DIGIT_BYTES = 0xFFFF00FFFF00FFFFull;  // bytes 0, 1, 3, 4, 6, 7
constexpr uint64_t HIGH_NIBBLES = 0xF0F0F0F0F0F0F0F0ull;

inline uint64_t load_field(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Nonzero unless all six digit bytes are digits: byte ^ '0' is 0..9 exactly for a digit, so
// its high nibble is clear and adding 6 does not carry into it.
inline uint64_t non_digits(uint64_t v) {
    const uint64_t x = (v ^ 0x3030303030303030ull) & DIGIT_BYTES;
    return (x | ((x + 0x0606060606060606ull) & DIGIT_BYTES)) & HIGH_NIBBLES;
}

// For a field of digits: bytes 0, 3 and 6 of the result hold the three two-digit values.
inline uint64_t field_values(uint64_t v) {
    const uint64_t x = (v ^ 0x3030303030303030ull) & DIGIT_BYTES;
    return x * 10 + (x >> 8);
}

// One multiplication gathers hours * 60 + minutes into the top 16 bits (at most 6039; the
// products that land above bit 63 drop out, the one at bit 24 stays below bit 32).
inline int32_t field_seconds(uint64_t v) {
    const uint64_t t = field_values(v);
    const uint64_t minutes = ((t & 0x00000000FF0000FFull) * ((uint64_t{60} << 48) | (uint64_t{1} << 24))) >> 48;
    return static_cast<int32_t>(minutes * 60 + ((t >> 48) & 0xFF));
}

// Month slots of date fields by their eight bytes. A slot depends on the bytes and on the
// month settings, which the cache remembers. Filed by year, month and day, so the dates of
// any ten consecutive years never push each other out.
struct SlotCache {
    static constexpr int SIZE = 4096;
    uint64_t key[SIZE];  // 0: empty (a date field holds digits)
    int16_t slot[SIZE];
    uint64_t last_key = 0;  // the latest date: a log's lines mostly share it with the one before
    int16_t last_slot = -1;
    uint64_t settings = ~uint64_t{0};  // the month settings the slots belong to (see month_settings)
};

SlotCache slot_cache;

// The month settings as one word, so a line costs one comparison.
inline uint64_t month_settings() {
    return static_cast<uint64_t>(static_cast<uint16_t>(run.closing_day)) |
           static_cast<uint64_t>(static_cast<uint16_t>(run.first_month)) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(run.current_month)) << 32;
}

void check_slot_cache() {
    SlotCache& c = slot_cache;
    const uint64_t settings = month_settings();
    if (c.settings == settings) return;
    std::memset(c.key, 0, sizeof c.key);
    c.last_key = 0;
    c.settings = settings;
}

// Month slot of the date field `v` (eight bytes of text at p, all digits where needed).
inline int16_t date_slot(const char* p, uint64_t v) {
    SlotCache& c = slot_cache;
    if (v == c.last_key) return c.last_slot;
    c.last_key = v;
    const uint64_t t = field_values(v);
    const size_t i = static_cast<size_t>((((t & 0xFF) * 12 + ((t >> 24) & 0xFF)) * 32 + ((t >> 48) & 0xFF)) &
                                         (SlotCache::SIZE - 1));
    if (c.key[i] != v) {
        c.key[i] = v;
        c.slot[i] = call_month_slot(p);
    }
    return c.last_slot = c.slot[i];
}

// What a format entry needs of a line, worked out once and kept while the entry's columns
// stay as they are.
struct FormatPlan {
    uint64_t columns = ~uint64_t{0};  // the entry's four columns as last seen
    size_t need = 0;                  // bytes of text its fields need (SIZE_MAX: never)
    size_t date = 0, start = 0, end = 0, duration = 0;  // absent time fields: 0
    bool has_start = false, has_end = false, has_duration = false;
    uint64_t start_check = 0, end_check = 0, duration_check = 0;  // HIGH_NIBBLES for a field present
};

FormatPlan plans[MAX_FORMATS];

static_assert(offsetof(FormatEntry, date_col) == 0 && offsetof(FormatEntry, start_col) == 2 &&
              offsetof(FormatEntry, end_col) == 4 && offsetof(FormatEntry, duration_col) == 6);

const FormatPlan& plan_for(int i, const FormatEntry& f) {
    uint64_t columns;
    std::memcpy(&columns, &f, sizeof columns);
    FormatPlan& p = plans[i];
    if (p.columns == columns) return p;
    p.columns = columns;
    const int d = f.date_col, s = f.start_col, e = f.end_col, u = f.duration_col;
    int last = d;
    for (int c : {s, e, u}) last = c > last ? c : last;
    p.need = (d < 0 || s < -1 || e < -1 || u < -1) ? SIZE_MAX : static_cast<size_t>(last) + FIELD_BYTES;
    p.has_start = s >= 0;
    p.has_end = e >= 0;
    p.has_duration = u >= 0;
    p.date = d < 0 ? 0 : static_cast<size_t>(d);
    p.start = p.has_start ? static_cast<size_t>(s) : 0;
    p.end = p.has_end ? static_cast<size_t>(e) : 0;
    p.duration = p.has_duration ? static_cast<size_t>(u) : 0;
    p.start_check = p.has_start ? HIGH_NIBBLES : 0;
    p.end_check = p.has_end ? HIGH_NIBBLES : 0;
    p.duration_check = p.has_duration ? HIGH_NIBBLES : 0;
    return p;
}

// One format entry on the line. A field is looked for only inside the text: all its eight
// bytes must lie before the end. (A field that would run into the terminator never parses:
// there a digit or a separator would be the NUL.)
bool parse_with_format(int i, const char* line, size_t text_len) {
    FormatEntry& f = run.formats[i];
    const FormatPlan& p = plan_for(i, f);
    if (p.need > text_len) return false;
    // The date first: lines of other layouts mostly fail there.
    const uint64_t dv = load_field(line + p.date);
    if (non_digits(dv) != 0) return false;
    const uint64_t sv = load_field(line + p.start);
    const uint64_t ev = load_field(line + p.end);
    const uint64_t uv = load_field(line + p.duration);
    const uint64_t bad = (non_digits(sv) & p.start_check) | (non_digits(ev) & p.end_check) |
                         (non_digits(uv) & p.duration_check);
    if (bad != 0) return false;
    const int16_t slot = date_slot(line + p.date, dv);
    if (slot < 0) return false;
    run.call_slot = slot;
    run.call_start = p.has_start ? field_seconds(sv) : -1;
    run.call_end = p.has_end ? field_seconds(ev) : -1;
    run.call_duration = p.has_duration ? field_seconds(uv) : -1;
    f.used = 1;
    return true;
}

bool match_access_point(const char* text, size_t text_len) {
    for (int16_t i = 0; i < run.access_point_count && i < MAX_ACCESS_POINTS; ++i) {
        const AccessPoint& ap = run.access_points[i];
        if (ap.column < 0 || static_cast<size_t>(ap.column) >= text_len) continue;
        const size_t n = ::strnlen(ap.text, sizeof ap.text);
        if (n > text_len - static_cast<size_t>(ap.column)) continue;
        if (std::memcmp(text + ap.column, ap.text, n) != 0) continue;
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
    // Straight after read_log_line the fields are read from the reader's buffer.
    const char* text = run.line;
    size_t text_len = 0;
    if (!take_line_hint(text, text_len)) text_len = ::strnlen(run.line, sizeof run.line);
    if (run.access_point_count > 0 && !match_access_point(text, text_len)) return false;
    const int16_t count = run.format_count < MAX_FORMATS ? run.format_count : MAX_FORMATS;
    if (count <= 0) return false;
    if (run.next_format < 0 || run.next_format >= count) run.next_format = 0;
    check_slot_cache();
    for (int16_t attempt = 0; attempt < count; ++attempt) {
        if (parse_with_format(run.next_format, text, text_len)) return true;
        if (++run.next_format >= count) run.next_format = 0;
    }
    run.call_start = -1;
    run.call_end = -1;
    run.call_duration = -1;
    return false;
}
