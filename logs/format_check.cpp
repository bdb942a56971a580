/*
 * Slow paths behind the inline line check: they fill the date cache and the column plans when the
 * fast comparisons miss, so repeated dates and unchanged entries cost little. The access point
 * search works separately, on the text alone.
 */
#include "logs/format_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/dates.h"
#include "core/run_state.h"

namespace {

// The month settings as one word, so a line costs one comparison.
inline uint64_t month_settings() {
    return static_cast<uint64_t>(static_cast<uint16_t>(run.closing_day)) |
           static_cast<uint64_t>(static_cast<uint16_t>(run.first_month)) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(run.current_month)) << 32;
}

// The four columns are copied and compared as one 8-byte word, so they must stay adjacent at the
// start of the entry.
static_assert(offsetof(FormatEntry, date_col) == 0 && offsetof(FormatEntry, start_col) == 2 &&
              offsetof(FormatEntry, end_col) == 4 && offsetof(FormatEntry, duration_col) == 6);

}  // namespace

void checker_prepare(FormatChecker& c) {
    const uint64_t settings = month_settings();
    // The settings word leaves its top 16 bits clear, so the initial all-ones value never matches
    // and the first call always clears the keys, which have no initialiser.
    if (c.slots.settings == settings) return;
    std::memset(c.slots.key, 0, sizeof c.slots.key);
    // The inline lookup tries last_key before the table, so it must be forgotten too.
    c.slots.last_key = 0;
    c.slots.settings = settings;
}

int16_t checker_lookup_slot(SlotCache& c, const char* p, uint64_t v) {
    c.last_key = v;
    const uint64_t t = format_check::field_values(v);
    // Values 96, 7 and 15 give (96 * 12 + 7) * 32 + 15 = 37103, which masks to index 239.
    const size_t i = static_cast<size_t>((((t & 0xFF) * 12 + ((t >> 24) & 0xFF)) * 32 + ((t >> 48) & 0xFF)) &
                                         (SlotCache::SIZE - 1));
    // The whole field is compared, separators included, and a mismatch overwrites the entry.
    // Negative slots are cached too.
    if (c.key[i] != v) {
        c.key[i] = v;
        c.slot[i] = call_month_slot(p);
    }
    return c.last_slot = c.slot[i];
}

const FormatPlan& checker_replan(FormatChecker& c, int i) {
    const FormatEntry& f = run.formats[i];
    uint64_t columns;
    std::memcpy(&columns, &f, sizeof columns);
    FormatPlan& p = c.plans[i];
    p.columns = columns;
    const int d = f.date_col, s = f.start_col, e = f.end_col, u = f.duration_col;
    int last = d;
    for (int col : {s, e, u}) last = col > last ? col : last;
    // Columns 0, 9, -1 and 18 need 18 + 8 = 26 bytes. A missing date column or one below -1 makes
    // every line fail the length test.
    p.need = (d < 0 || s < -1 || e < -1 || u < -1) ? SIZE_MAX : static_cast<size_t>(last) + format_check::FIELD_BYTES;
    p.has_start = s >= 0;
    p.has_end = e >= 0;
    p.has_duration = u >= 0;
    p.date = d < 0 ? 0 : static_cast<size_t>(d);
    p.start = p.has_start ? static_cast<size_t>(s) : 0;
    p.end = p.has_end ? static_cast<size_t>(e) : 0;
    p.duration = p.has_duration ? static_cast<size_t>(u) : 0;
    // An absent field is still loaded, from offset 0, and its zero mask discards the result.
    p.start_check = p.has_start ? format_check::HIGH_NIBBLES : 0;
    p.end_check = p.has_end ? format_check::HIGH_NIBBLES : 0;
    p.duration_check = p.has_duration ? format_check::HIGH_NIBBLES : 0;
    return p;
}

int16_t find_access_point(const char* text, size_t text_len) {
    for (int16_t i = 0; i < run.access_point_count && i < MAX_ACCESS_POINTS; ++i) {
        const AccessPoint& ap = run.access_points[i];
        if (ap.column < 0 || static_cast<size_t>(ap.column) >= text_len) continue;
        const size_t n = ::strnlen(ap.text, sizeof ap.text);
        // The column is already known to lie inside the text, so this subtraction cannot wrap.
        if (n > text_len - static_cast<size_t>(ap.column)) continue;
        // A piece read in place may end in the CR of its CR LF, which stands for the line feed.
        const size_t end = static_cast<size_t>(ap.column) + n;
        // A point text "AB\n" thus matches a line ending in "AB\r".
        if (n > 0 && end == text_len && text[text_len - 1] == '\r') {
            if (std::memcmp(text + ap.column, ap.text, n - 1) != 0 || ap.text[n - 1] != '\n') continue;
        } else if (std::memcmp(text + ap.column, ap.text, n) != 0) {
            continue;
        }
        return i;
    }
    return -1;
}
