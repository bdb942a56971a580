// The format check of a whole-file scan, where the format list and the month settings stay
// as they are from the first line to the last: the plans are worked out once, and a line is
// judged with one test of all its fields' digits. Accepts and rejects exactly the lines that
// check_format does, with the same fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/dates.h"
#include "core/run_state.h"
#include "logs/format_check.h"

// The month slot of a date field worked out from its digits, as call_month_slot gives it
// under the month settings of the scan.
struct SlotRule {
    int32_t closing_day = 31;
    int32_t first_month = 0;
    int32_t last_slot = -1;     // current_month - first_month
    bool general = false;       // an as-of date is in force: call_month_slot itself decides
    uint32_t noted = 0;         // the latest date call_month_slot has been shown (by order)
    uint64_t last_field = 0;    // the date field of the latest line given a slot (0: none)
    int16_t last_value = -1;
};

// Lines found in place are judged by a mask of which of their first DIGIT_SPAN bytes are
// digits (line_scan.h: digit_bytes).
constexpr size_t DIGIT_SPAN = 72;

struct SettledFormats {
    FormatPlan plans[MAX_FORMATS];
    uint8_t kind[MAX_FORMATS] = {};  // the present time fields: start 1, end 2, duration 4
    // The bytes that must be digits, as bits of the line's first DIGIT_SPAN bytes; an entry
    // whose fields reach further is checked field by field.
    uint64_t digits_low[MAX_FORMATS] = {};
    uint64_t digits_high[MAX_FORMATS] = {};
    bool by_mask[MAX_FORMATS] = {};
    int16_t count = 0;
    SlotRule rule;
    // The digit test of every entry at once, four at a time: an entry past `count` never
    // passes, one checked field by field always does.
    static constexpr int TEST_LANES = (MAX_FORMATS + 3) / 4 * 4;
    alignas(32) uint64_t test_low[TEST_LANES] = {};
    alignas(32) uint64_t test_high[TEST_LANES] = {};
    alignas(32) int64_t test_need[TEST_LANES] = {};
};

// Plans for the first `count` entries, as checker_plan gives them now.
inline void settle_formats(SettledFormats& s, FormatChecker& c, int16_t count) {
    s.count = count;
    for (int16_t i = 0; i < count; ++i) {
        s.plans[i] = checker_plan(c, i);
        s.kind[i] = static_cast<uint8_t>((s.plans[i].has_start ? 1 : 0) | (s.plans[i].has_end ? 2 : 0) |
                                         (s.plans[i].has_duration ? 4 : 0));
        const FormatPlan& p = s.plans[i];
        s.by_mask[i] = p.need <= DIGIT_SPAN;
        s.digits_low[i] = s.digits_high[i] = 0;
        if (!s.by_mask[i]) continue;
        const size_t fields[4] = {p.date, p.has_start ? p.start : p.date, p.has_end ? p.end : p.date,
                                  p.has_duration ? p.duration : p.date};
        for (size_t at : fields)
            for (size_t k : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{6}, size_t{7}}) {
                const size_t bit = at + k;
                if (bit < 64)
                    s.digits_low[i] |= uint64_t{1} << bit;
                else
                    s.digits_high[i] |= uint64_t{1} << (bit - 64);
            }
    }
    for (int k = 0; k < SettledFormats::TEST_LANES; ++k) {
        const bool in_use = k < count;
        const bool masked = in_use && s.by_mask[k];
        s.test_low[k] = masked ? s.digits_low[k] : 0;
        s.test_high[k] = masked ? s.digits_high[k] : 0;
        s.test_need[k] = masked ? static_cast<int64_t>(s.plans[k].need) : in_use ? 0 : INT64_MAX;
    }
    s.rule.closing_day = run.closing_day;
    s.rule.first_month = run.first_month;
    s.rule.last_slot = run.current_month - run.first_month;
    s.rule.general = run.as_of_date.year != 0;
    s.rule.noted = 0;
    s.rule.last_field = 0;
}

// Slot of the date field at p whose eight bytes `v` hold digits where a date needs them.
// A date later than any valid one shown before goes through call_month_slot, which notes it.
inline int16_t settled_new_slot(SlotRule& r, const char* p, uint64_t v) {
    if (r.general) return call_month_slot(p);
    const uint64_t t = format_check::field_values(v);
    const uint32_t yy = static_cast<uint32_t>(t & 0xFF);
    const uint32_t mm = static_cast<uint32_t>((t >> 24) & 0xFF);
    const uint32_t dd = static_cast<uint32_t>((t >> 48) & 0xFF);
    if (mm - 1 >= 12) return -1;
    const uint32_t years = yy < 80 ? yy + 20 : yy - 80;  // since 1980
    const int32_t slot = static_cast<int32_t>(years * 12 + mm - 1) + (static_cast<int32_t>(dd) > r.closing_day ? 1 : 0) -
                         r.first_month;
    if (slot < 0 || slot > r.last_slot) return -1;
    const uint32_t order = years << 16 | mm << 8 | dd;
    if (order > r.noted) {
        // A day its month lacks stands for another date there, and hides no valid date after it.
        const auto year = static_cast<int16_t>(years + 1980);
        if (dd != 0 && static_cast<int16_t>(dd) <= days_in_month(year, static_cast<int16_t>(mm))) r.noted = order;
        return call_month_slot(p);
    }
    return static_cast<int16_t>(slot);
}

// The same, the latest line's date answered at once: a log's lines mostly share it.
[[gnu::always_inline]] inline int16_t settled_slot(SlotRule& r, const char* p, uint64_t v) {
    if (v == r.last_field) return r.last_value;
    r.last_field = v;
    return r.last_value = settled_new_slot(r, p, v);
}

// check_format with the plan's present time fields known when compiling.
template <bool START, bool END, bool DURATION>
[[gnu::always_inline]] inline bool settled_check(const FormatPlan& p, SlotRule& rule, const char* line, size_t text_len,
                                                 CallFields& out) {
    using namespace format_check;
    if (p.need > text_len) return false;
    const uint64_t dv = load_field(line + p.date);
    const uint64_t sv = START ? load_field(line + p.start) : 0x3030303030303030ull;
    const uint64_t ev = END ? load_field(line + p.end) : 0x3030303030303030ull;
    const uint64_t uv = DURATION ? load_field(line + p.duration) : 0x3030303030303030ull;
    if ((non_digits(dv) | non_digits(sv) | non_digits(ev) | non_digits(uv)) != 0) return false;
    const int16_t slot = settled_slot(rule, line + p.date, dv);
    if (slot < 0) return false;
    out.slot = slot;
    out.start = START ? field_seconds(sv) : -1;
    out.end = END ? field_seconds(ev) : -1;
    out.duration = DURATION ? field_seconds(uv) : -1;
    return true;
}

[[gnu::always_inline]] inline bool settled_check(const SettledFormats& s, int16_t i, SlotRule& rule, const char* line,
                                                 size_t text_len, CallFields& out) {
    const FormatPlan& p = s.plans[i];
    switch (s.kind[i]) {
    case 0: return settled_check<false, false, false>(p, rule, line, text_len, out);
    case 1: return settled_check<true, false, false>(p, rule, line, text_len, out);
    case 2: return settled_check<false, true, false>(p, rule, line, text_len, out);
    case 3: return settled_check<true, true, false>(p, rule, line, text_len, out);
    case 4: return settled_check<false, false, true>(p, rule, line, text_len, out);
    case 5: return settled_check<true, false, true>(p, rule, line, text_len, out);
    case 6: return settled_check<false, true, true>(p, rule, line, text_len, out);
    default: return settled_check<true, true, true>(p, rule, line, text_len, out);
    }
}

#if defined(__x86_64__)
#include <immintrin.h>

namespace settled_fields {

// The four 8-byte fields of a line (date, start, end, duration) in one vector, worked on at
// once: the digit test of all, and the times' seconds.
[[gnu::target("avx2")]] inline __m256i gather(uint64_t dv, uint64_t sv, uint64_t ev, uint64_t uv) {
    return _mm256_set_epi64x(static_cast<long long>(uv), static_cast<long long>(ev), static_cast<long long>(sv),
                             static_cast<long long>(dv));
}

// Whether bytes 0, 1, 3, 4, 6 and 7 of every field are digits.
[[gnu::target("avx2")]] inline bool all_digits(__m256i f) {
    const __m256i d = _mm256_sub_epi8(f, _mm256_set1_epi8('0'));
    const __m256i digits = _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d);
    const uint32_t digit = static_cast<uint32_t>(_mm256_movemask_epi8(digits));
    return (digit & 0xDBDBDBDBu) == 0xDBDBDBDBu;
}

// For fields of digits: 32-bit element 2k holds field k's hours * 3600 + minutes * 60 + seconds.
// Byte pairs give the hours, ten times the minutes' first digit, the minutes' last digit and
// the seconds; one multiply-add of those in pairs, and the two halves added.
[[gnu::target("avx2")]] inline __m256i seconds(__m256i f) {
    const __m256i d = _mm256_sub_epi8(f, _mm256_set1_epi8('0'));
    const __m256i parts = _mm256_maddubs_epi16(d, _mm256_set1_epi64x(0x010A00010A00010All));
    const __m256i halves = _mm256_madd_epi16(parts, _mm256_set1_epi64x(0x0001003C003C0E10ll));
    return _mm256_add_epi32(halves, _mm256_srli_epi64(halves, 32));
}

}  // namespace settled_fields

// settled_check for a processor with AVX2 (the caller checks).
template <bool START, bool END, bool DURATION>
[[gnu::always_inline, gnu::target("avx2")]] inline bool settled_check_avx2(const FormatPlan& p, SlotRule& rule,
                                                                           const char* line, size_t text_len,
                                                                           CallFields& out) {
    using format_check::load_field;
    if (p.need > text_len) return false;
    constexpr uint64_t ZEROS = 0x3030303030303030ull;
    const uint64_t dv = load_field(line + p.date);
    const __m256i f = settled_fields::gather(dv, START ? load_field(line + p.start) : ZEROS,
                                             END ? load_field(line + p.end) : ZEROS,
                                             DURATION ? load_field(line + p.duration) : ZEROS);
    if (!settled_fields::all_digits(f)) return false;
    const int16_t slot = settled_slot(rule, line + p.date, dv);
    if (slot < 0) return false;
    const __m256i t = settled_fields::seconds(f);
    out.slot = slot;
    out.start = START ? _mm256_extract_epi32(t, 2) : -1;
    out.end = END ? _mm256_extract_epi32(t, 4) : -1;
    out.duration = DURATION ? _mm256_extract_epi32(t, 6) : -1;
    return true;
}

// settled_check_avx2 by the entry's present time fields. Not forced inline: it is called
// from code compiled for any processor, and inlined where that code is inlined into a
// function compiled for AVX2 and everything it calls (gnu::flatten).
[[gnu::target("avx2")]] inline bool settled_check_avx2(const SettledFormats& s, int16_t i, SlotRule& rule,
                                                       const char* line, size_t text_len, CallFields& out) {
    const FormatPlan& p = s.plans[i];
    switch (s.kind[i]) {
    case 0: return settled_check_avx2<false, false, false>(p, rule, line, text_len, out);
    case 1: return settled_check_avx2<true, false, false>(p, rule, line, text_len, out);
    case 2: return settled_check_avx2<false, true, false>(p, rule, line, text_len, out);
    case 3: return settled_check_avx2<true, true, false>(p, rule, line, text_len, out);
    case 4: return settled_check_avx2<false, false, true>(p, rule, line, text_len, out);
    case 5: return settled_check_avx2<true, false, true>(p, rule, line, text_len, out);
    case 6: return settled_check_avx2<false, true, true>(p, rule, line, text_len, out);
    default: return settled_check_avx2<true, true, true>(p, rule, line, text_len, out);
    }
}
#endif

// find_accepting_entry over the settled plans.
[[gnu::always_inline]] inline bool settled_accepting_entry(SettledFormats& s, int16_t& next, const char* line,
                                                           size_t text_len, CallFields& out) {
    if (settled_check(s, next, s.rule, line, text_len, out)) return true;
    for (int16_t attempt = 1; attempt < s.count; ++attempt) {
        if (++next >= s.count) next = 0;
        if (settled_check(s, next, s.rule, line, text_len, out)) return true;
    }
    if (++next >= s.count) next = 0;
    return false;
}

// Entry i on a line whose digits it has found where its fields need them: true with `out`
// set when the date has a slot.
inline bool masked_fields(SettledFormats& s, int16_t i, const char* line, CallFields& out) {
    using format_check::field_seconds;
    using format_check::load_field;
    const FormatPlan& p = s.plans[i];
    const int16_t slot = settled_slot(s.rule, line + p.date, load_field(line + p.date));
    if (slot < 0) return false;
    const uint8_t kind = s.kind[i];
    out.slot = slot;
    out.start = kind & 1 ? field_seconds(load_field(line + p.start)) : -1;
    out.end = kind & 2 ? field_seconds(load_field(line + p.end)) : -1;
    out.duration = kind & 4 ? field_seconds(load_field(line + p.duration)) : -1;
    return true;
}

#if defined(__x86_64__)
// masked_fields with the times' seconds worked out at once (with AVX2; the caller checks).
[[gnu::target("avx2")]] inline bool masked_fields_avx2(SettledFormats& s, int16_t i, const char* line, CallFields& out) {
    using format_check::load_field;
    const FormatPlan& p = s.plans[i];
    const uint64_t dv = load_field(line + p.date);
    const int16_t slot = settled_slot(s.rule, line + p.date, dv);
    if (slot < 0) return false;
    // An absent field stands at column 0: its bytes are read, and their value let be.
    const __m256i t = settled_fields::seconds(
        settled_fields::gather(dv, load_field(line + p.start), load_field(line + p.end), load_field(line + p.duration)));
    const uint8_t kind = s.kind[i];
    out.slot = slot;
    out.start = kind & 1 ? _mm256_extract_epi32(t, 2) : -1;
    out.end = kind & 2 ? _mm256_extract_epi32(t, 4) : -1;
    out.duration = kind & 4 ? _mm256_extract_epi32(t, 6) : -1;
    return true;
}

// The entries whose digit test a line of text_len bytes with the digit masks low and high
// passes, as bits (with AVX2; the caller checks).
[[gnu::target("avx2")]] inline uint32_t other_entries_passing(const SettledFormats& s, uint64_t low, uint64_t high,
                                                              size_t text_len) {
    const __m256i l = _mm256_set1_epi64x(static_cast<long long>(low));
    const __m256i h = _mm256_set1_epi64x(static_cast<long long>(high));
    const __m256i n = _mm256_set1_epi64x(static_cast<long long>(text_len));
    uint32_t passing = 0;
    for (int k = 0; k < SettledFormats::TEST_LANES; k += 4) {
        const __m256i dl = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.test_low + k));
        const __m256i dh = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.test_high + k));
        const __m256i need = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.test_need + k));
        const __m256i digits = _mm256_and_si256(_mm256_cmpeq_epi64(_mm256_and_si256(l, dl), dl),
                                                _mm256_cmpeq_epi64(_mm256_and_si256(h, dh), dh));
        const __m256i fits = _mm256_andnot_si256(_mm256_cmpgt_epi64(need, n), digits);
        passing |= static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(fits))) << k;
    }
    return passing;
}
#endif

// settled_accepting_entry for a line found in place, whose first DIGIT_SPAN bytes can be
// read (the text holds at least 8 bytes, and 64 bytes can be read past the data): one mask
// of its digits answers every entry's digit test.
template <class Blocks>
[[gnu::always_inline]] inline bool masked_accepting_entry(SettledFormats& s, int16_t& next, const char* line,
                                                          size_t text_len, CallFields& out, bool steady = true) {
    // With AVX2, `next` is tried on its own first only while the lines stay with one entry
    // (steady). Where they change from line to line, that first try would fail most of the
    // time at a branch no guess gets right: every entry's digit test is made at once instead,
    // `next` first among them.
#if defined(__x86_64__)
    if constexpr (Blocks::wide) {
        if (steady && settled_check_avx2(s, next, s.rule, line, text_len, out)) return true;
    } else
#endif
    {
        if (settled_check(s, next, s.rule, line, text_len, out)) return true;
    }
    if (text_len < format_check::FIELD_BYTES) return false;  // shorter than any entry's fields
    uint64_t low, high;
    Blocks::digits(reinterpret_cast<const unsigned char*>(line), low, high);
#if defined(__x86_64__)
    if constexpr (Blocks::wide) {
        // The entries whose digit test the line passes, found at once, tried in the rotation's
        // order from `next`, or from the one after it when it has been tried.
        uint32_t passing = other_entries_passing(s, low, high, text_len);
        int16_t from = next;
        if (steady) {
            passing &= ~(1u << next);  // tried already
            from = static_cast<int16_t>(next + 1 == s.count ? 0 : next + 1);
        }
        const uint32_t all = (1u << s.count) - 1;
        while (passing != 0) {
            const uint32_t rotated = ((passing >> from) | (passing << (s.count - from))) & all;
            int16_t i = static_cast<int16_t>(from + __builtin_ctz(rotated));
            if (i >= s.count) i = static_cast<int16_t>(i - s.count);
            passing &= ~(1u << i);
            if (!s.by_mask[i] ? settled_check(s, i, s.rule, line, text_len, out)
                              : masked_fields_avx2(s, i, line, out)) {
                next = i;
                return true;
            }
        }
        return false;
    }
#endif
    int16_t i = next;
    for (int16_t attempt = 1; attempt < s.count; ++attempt) {
        if (++i >= s.count) i = 0;
        if (!s.by_mask[i]) {
            if (settled_check(s, i, s.rule, line, text_len, out)) {
                next = i;
                return true;
            }
        } else if (s.plans[i].need <= text_len && (low & s.digits_low[i]) == s.digits_low[i] &&
                   (high & s.digits_high[i]) == s.digits_high[i] && masked_fields(s, i, line, out)) {
            next = i;
            return true;
        }
    }
    return false;
}
