// Checking one line against one format entry, without touching the run state: what
// recognition does for every attempt, shared by every reader of a log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/run_state.h"

// The fields of a call record, seconds from the record date's midnight (-1: absent).
struct CallFields {
    int16_t slot = -1;
    int32_t start = -1;
    int32_t end = -1;
    int32_t duration = -1;
};

namespace format_check {

constexpr size_t FIELD_BYTES = 8;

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

}  // namespace format_check

// Month slots of date fields by their eight bytes. A slot depends on the bytes and on the
// month settings, which the cache remembers. Filed by year, month and day, so the dates of
// any ten consecutive years never push each other out.
struct SlotCache {
    static constexpr int SIZE = 4096;
    uint64_t key[SIZE];  // 0: empty (a date field holds digits)
    int16_t slot[SIZE];
    uint64_t last_key = 0;  // the latest date: a log's lines mostly share it with the one before
    int16_t last_slot = -1;
    uint64_t settings = ~uint64_t{0};  // the month settings the slots belong to
};

// What a format entry needs of a line, worked out once and kept while the entry's columns
// stay as they are.
struct FormatPlan {
    uint64_t columns = ~uint64_t{0};  // the entry's four columns as last seen
    size_t need = 0;                  // bytes of text its fields need (SIZE_MAX: never)
    size_t date = 0, start = 0, end = 0, duration = 0;  // absent time fields: 0
    bool has_start = false, has_end = false, has_duration = false;
    uint64_t start_check = 0, end_check = 0, duration_check = 0;  // HIGH_NIBBLES for a field present
};

// One reader's plans and date cache.
struct FormatChecker {
    FormatPlan plans[MAX_FORMATS];
    SlotCache slots;
};

// Before a line: forgets cached slots when the month settings have changed.
void checker_prepare(FormatChecker& c);
// Works out plans[i] again for the entry's present columns.
const FormatPlan& checker_replan(FormatChecker& c, int i);
// The slot of a date not met just before.
int16_t checker_lookup_slot(SlotCache& c, const char* p, uint64_t v);

inline const FormatPlan& checker_plan(FormatChecker& c, int i) {
    uint64_t columns;
    std::memcpy(&columns, &run.formats[i], sizeof columns);
    const FormatPlan& p = c.plans[i];
    return p.columns == columns ? p : checker_replan(c, i);
}

// Month slot of the date field `v` (eight bytes of text at p, all digits where needed).
inline int16_t checker_date_slot(SlotCache& c, const char* p, uint64_t v) {
    return v == c.last_key ? c.last_slot : checker_lookup_slot(c, p, v);
}

// Entry i of the format list on a line of text_len bytes; true with `out` set when it
// accepts. A field is looked for only inside the text: all its eight bytes must lie before
// the end. The text must be readable for 8 bytes past any field column it holds.
[[gnu::always_inline]] inline bool check_format(FormatChecker& c, int i, const char* line, size_t text_len, CallFields& out) {
    using namespace format_check;
    const FormatPlan& p = checker_plan(c, i);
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
    const int16_t slot = checker_date_slot(c.slots, line + p.date, dv);
    if (slot < 0) return false;
    out.slot = slot;
    out.start = p.has_start ? field_seconds(sv) : -1;
    out.end = p.has_end ? field_seconds(ev) : -1;
    out.duration = p.has_duration ? field_seconds(uv) : -1;
    return true;
}

// The rotation over the first `count` entries: from entry `next` on, the first that accepts
// the line. True with `out` set and `next` left on that entry; false with `next` back where
// it began.
[[gnu::always_inline]] inline bool find_accepting_entry(FormatChecker& c, int16_t& next, int16_t count,
                                                        const char* line, size_t text_len, CallFields& out) {
    for (int16_t attempt = 0; attempt < count; ++attempt) {
        if (check_format(c, next, line, text_len, out)) return true;
        if (++next >= count) next = 0;
    }
    return false;
}

// Index of the first access point whose text stands in the line at its column, or -1.
int16_t find_access_point(const char* text, size_t text_len);
