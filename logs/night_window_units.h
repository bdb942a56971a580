// add_call for unit lengths known when compiling: the tariff table has two pairs, and with
// the divisors constant the night-window split needs no division instruction. The scalar form is
// add_call's own split (call_split.h) with fixed lengths; the eight-call form below works the
// same sums out lane by lane.
#pragma once

#include <cstdint>

#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/call_split.h"
#include "logs/format_check.h"

namespace night_window {

template <int32_t B>
inline int32_t ceil_div(int32_t a) {
    static_assert(B > 0);
    return add32(a, B - 1) / B;
}

template <int32_t B>
inline int32_t remainder_of(int32_t a) {
    return a % B;
}

// Unit lengths fixed when compiling: N inside the night window, Y outside.
template <int32_t N, int32_t Y>
struct FixedUnits {
    static constexpr int32_t n() { return N; }
    static constexpr int32_t y() { return Y; }
    static int32_t ceil_n(int32_t a) { return ceil_div<N>(a); }
    static int32_t ceil_y(int32_t a) { return ceil_div<Y>(a); }
    static int32_t rem_n(int32_t a) { return remainder_of<N>(a); }
    static int32_t rem_y(int32_t a) { return remainder_of<Y>(a); }
};

using call_split::call_times;

}  // namespace night_window

// add_call(table, month_count, call, N, Y).
template <int32_t N, int32_t Y>
inline bool add_call_units(MonthTotals* table, int16_t month_count, const CallFields& call) {
    return call_split::add_call_with(table, month_count, call, night_window::FixedUnits<N, Y>{});
}

#if defined(__x86_64__)
#include <immintrin.h>

namespace night_window {

// Eight calls at once, for a processor with AVX2 (the caller checks): call_split::night_part
// with FixedUnits<N, Y> and ceil_div<N>(d) lane by lane, all cases worked out and picked by
// masks. The divisions are
// done in single precision: every value stays below 2^21 in size (the fields are at most
// 99:59:59), where a correctly rounded quotient of two integers truncates to the exact one.
struct EightCalls {
    alignas(32) int32_t s[8];
    alignas(32) int32_t e[8];
    alignas(32) int32_t d[8];
    alignas(32) int32_t secs[8];   // out: window seconds
    alignas(32) int32_t units[8];  // out: window units
    alignas(32) int32_t full[8];   // out: units of the whole call
};

// Sums, lane by lane, of calls of one month slot not yet added to the table: a run of
// calls of one month costs four vector additions per eight calls. The totals wrap as the
// table's do, so the order of the additions does not matter.
struct SlotSums {
    alignas(32) int32_t secs[8];
    alignas(32) int32_t d[8];
    alignas(32) int32_t units[8];
    alignas(32) int32_t full[8];
    int16_t slot = -1;  // -1: none held
};

template <int32_t B>
[[gnu::target("avx2")]] inline __m256i quotients8(__m256i a) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(a), _mm256_set1_ps(static_cast<float>(B))));
}

template <int32_t B>
[[gnu::target("avx2")]] inline __m256i ceil_div8(__m256i a) {
    return quotients8<B>(_mm256_add_epi32(a, _mm256_set1_epi32(B - 1)));
}

template <int32_t B>
[[gnu::target("avx2")]] inline __m256i remainders8(__m256i a) {
    return _mm256_sub_epi32(a, _mm256_mullo_epi32(quotients8<B>(a), _mm256_set1_epi32(B)));
}

template <int32_t N, int32_t Y>
[[gnu::target("avx2")]] inline void night_parts8(EightCalls& c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i prev_start = _mm256_set1_epi32(call_split::PREVIOUS_WINDOW_START),
                  morning_end = _mm256_set1_epi32(call_split::MORNING_END),
                  evening_start = _mm256_set1_epi32(call_split::EVENING_START),
                  next_morning_end = _mm256_set1_epi32(call_split::NEXT_MORNING_END);
    const __m256i s = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.s));
    const __m256i e = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.e));
    const __m256i d = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.d));
    // Masks: all ones where true.
    const __m256i s_after_morning = _mm256_cmpgt_epi32(s, morning_end);     // s > 08:00: the evening window
    const __m256i s_before_morning = _mm256_cmpgt_epi32(morning_end, s);    // s < 08:00
    const __m256i e_after_evening = _mm256_cmpgt_epi32(e, evening_start);   // e > 23:00
    const __m256i e_before_evening = _mm256_cmpgt_epi32(evening_start, e);  // e < 23:00
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i whole_day = _mm256_andnot_si256(s_after_morning, _mm256_andnot_si256(e_before_evening, ones));
    const __m256i day_only = _mm256_andnot_si256(s_before_morning, _mm256_andnot_si256(e_after_evening, ones));
    const __m256i ws = _mm256_blendv_epi8(prev_start, evening_start, s_after_morning);
    const __m256i we = _mm256_blendv_epi8(morning_end, next_morning_end, s_after_morning);
    const __m256i starts_before = _mm256_cmpgt_epi32(ws, s);
    const __m256i ends_inside = _mm256_cmpgt_epi32(we, e);
    const __m256i from = _mm256_blendv_epi8(s, ws, starts_before);
    const __m256i to = _mm256_blendv_epi8(we, e, ends_inside);
    const __m256i before =
        _mm256_max_epi32(zero, _mm256_sub_epi32(_mm256_set1_epi32(N), remainders8<Y>(_mm256_sub_epi32(ws, s))));
    const __m256i carry_in = _mm256_and_si256(starts_before, before);
    const __m256i both = _mm256_add_epi32(_mm256_sub_epi32(morning_end, s), _mm256_sub_epi32(e, evening_start));
    const __m256i w = _mm256_blendv_epi8(_mm256_sub_epi32(to, from), both, whole_day);
    const __m256i x = _mm256_blendv_epi8(_mm256_sub_epi32(w, carry_in), both, whole_day);
    const __m256i t = _mm256_sub_epi32(e, we);
    const __m256i carry_out = _mm256_max_epi32(zero, _mm256_sub_epi32(_mm256_set1_epi32(Y), remainders8<N>(x)));
    const __m256i day_part = _mm256_sub_epi32(ceil_div8<Y>(_mm256_sub_epi32(t, carry_out)), ceil_div8<Y>(t));
    const __m256i after = _mm256_andnot_si256(_mm256_or_si256(whole_day, ends_inside), day_part);
    const __m256i units = _mm256_add_epi32(ceil_div8<N>(x), after);
    _mm256_store_si256(reinterpret_cast<__m256i*>(c.secs), _mm256_andnot_si256(day_only, w));
    _mm256_store_si256(reinterpret_cast<__m256i*>(c.units), _mm256_andnot_si256(day_only, units));
    _mm256_store_si256(reinterpret_cast<__m256i*>(c.full), ceil_div8<N>(d));
}

}  // namespace night_window
#endif

#if defined(__x86_64__)
namespace night_window {

[[gnu::target("avx2")]] inline int32_t lane_total(const int32_t* v) {
    const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
    __m128i t = _mm_add_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
    t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4E));
    t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xB1));
    return _mm_cvtsi128_si32(t);
}

// Adds the sums held into their month and lets them go.
[[gnu::target("avx2")]] inline void flush_sums(MonthTotals* months, SlotSums& sums) {
    if (sums.slot < 0) return;
    MonthTotals& m = months[sums.slot];
    m.window_secs = add32(m.window_secs, lane_total(sums.secs));
    m.call_secs = add32(m.call_secs, lane_total(sums.d));
    m.window_units = add32(m.window_units, lane_total(sums.units));
    m.full_units = add32(m.full_units, lane_total(sums.full));
    sums.slot = -1;
}

[[gnu::target("avx2")]] inline void add_to_lanes(int32_t* into, const int32_t* v) {
    const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(into));
    const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
    _mm256_store_si256(reinterpret_cast<__m256i*>(into), _mm256_add_epi32(a, b));
}

// Eight split calls of one slot into the sums, which are first flushed when they hold
// another slot's.
[[gnu::target("avx2")]] inline void add_to_sums(MonthTotals* months, SlotSums& sums, const EightCalls& c, int16_t slot) {
    if (sums.slot != slot) {
        flush_sums(months, sums);
        const __m256i zero = _mm256_setzero_si256();
        for (int32_t* v : {sums.secs, sums.d, sums.units, sums.full})
            _mm256_store_si256(reinterpret_cast<__m256i*>(v), zero);
        sums.slot = slot;
    }
    add_to_lanes(sums.secs, c.secs);
    add_to_lanes(sums.d, c.d);
    add_to_lanes(sums.units, c.units);
    add_to_lanes(sums.full, c.full);
}

}  // namespace night_window
#endif
