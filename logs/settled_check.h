// The format check of a whole-file scan, where the format list and the month settings stay
// as they are from the first line to the last: the plans are worked out once, and a line is
// judged with one test of all its fields' digits. Accepts and rejects exactly the lines that
// check_format does, with the same fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/dates.h"
#include "core/run_state.h"
#include "logs/format_check.h"

struct SettledFormats {
    FormatPlan plans[MAX_FORMATS];
    int16_t count = 0;
};

// Plans for the first `count` entries, as checker_plan gives them now.
inline void settle_formats(SettledFormats& s, FormatChecker& c, int16_t count) {
    s.count = count;
    for (int16_t i = 0; i < count; ++i) s.plans[i] = checker_plan(c, i);
}

[[gnu::always_inline]] inline bool settled_check(const FormatPlan& p, SlotCache& slots, const char* line, size_t text_len,
                                                 CallFields& out) {
    using namespace format_check;
    if (p.need > text_len) return false;
    const uint64_t dv = load_field(line + p.date);
    const uint64_t sv = load_field(line + p.start);
    const uint64_t ev = load_field(line + p.end);
    const uint64_t uv = load_field(line + p.duration);
    const uint64_t bad = non_digits(dv) | (non_digits(sv) & p.start_check) | (non_digits(ev) & p.end_check) |
                         (non_digits(uv) & p.duration_check);
    if (bad != 0) return false;
    const int16_t slot = checker_date_slot(slots, line + p.date, dv);
    if (slot < 0) return false;
    out.slot = slot;
    out.start = p.has_start ? field_seconds(sv) : -1;
    out.end = p.has_end ? field_seconds(ev) : -1;
    out.duration = p.has_duration ? field_seconds(uv) : -1;
    return true;
}

// find_accepting_entry over the settled plans.
[[gnu::always_inline]] inline bool settled_accepting_entry(const SettledFormats& s, SlotCache& slots, int16_t& next,
                                                           const char* line, size_t text_len, CallFields& out) {
    if (settled_check(s.plans[next], slots, line, text_len, out)) return true;
    for (int16_t attempt = 1; attempt < s.count; ++attempt) {
        if (++next >= s.count) next = 0;
        if (settled_check(s.plans[next], slots, line, text_len, out)) return true;
    }
    if (++next >= s.count) next = 0;
    return false;
}
