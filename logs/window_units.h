// add_call for unit lengths known when compiling: the tariff table has two pairs, and with
// the divisors constant the window split needs no division instruction. The same sums as
// add_call, step for step.
#pragma once

#include <cstdint>

#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/format_check.h"

namespace window_units {

template <int32_t B>
inline int32_t ceil_div(int32_t a) {
    static_assert(B > 0);
    return add32(a, B - 1) / B;
}

template <int32_t B>
inline int32_t remainder_of(int32_t a) {
    return a % B;
}

inline int32_t at_least_zero(int32_t v) { return v < 0 ? 0 : v; }

struct WindowPart {
    int32_t secs;
    int32_t units;
};

// window_part of accounting.cpp with n = N and y = Y.
template <int32_t N, int32_t Y>
inline WindowPart window_part(int32_t s, int32_t e) {
    constexpr int32_t PREVIOUS_WINDOW_START = -3600, MORNING_END = 28800, EVENING_START = 82800,
                      NEXT_MORNING_END = 115200;
    if (s <= MORNING_END && e >= EVENING_START) {
        const int32_t w = add32(sub32(MORNING_END, s), sub32(e, EVENING_START));
        return {w, ceil_div<N>(w)};
    }
    if (s >= MORNING_END && e <= EVENING_START) return {0, 0};

    const bool evening = s > MORNING_END;
    const int32_t ws = evening ? EVENING_START : PREVIOUS_WINDOW_START;
    const int32_t we = evening ? NEXT_MORNING_END : MORNING_END;
    if (s >= ws) {
        if (e < we) {
            const int32_t w = sub32(e, s);
            return {w, ceil_div<N>(w)};
        }
        const int32_t w = sub32(we, s);
        const int32_t r = at_least_zero(sub32(Y, remainder_of<N>(w)));
        const int32_t t = sub32(e, we);
        return {w, sub32(add32(ceil_div<N>(w), ceil_div<Y>(sub32(t, r))), ceil_div<Y>(t))};
    }
    if (e < we) {
        const int32_t w = sub32(e, ws);
        const int32_t r = at_least_zero(sub32(N, remainder_of<Y>(sub32(ws, s))));
        return {w, ceil_div<N>(sub32(w, r))};
    }
    const int32_t before = sub32(ws, s);
    const int32_t w = sub32(we, ws);
    const int32_t r = at_least_zero(sub32(N, remainder_of<Y>(before)));
    const int32_t x = sub32(w, r);
    const int32_t r2 = at_least_zero(sub32(Y, remainder_of<N>(x)));
    const int32_t t = sub32(e, we);
    return {w, sub32(add32(ceil_div<N>(x), ceil_div<Y>(sub32(t, r2))), ceil_div<Y>(t))};
}

}  // namespace window_units

namespace window_units {

// Start, end and duration of a call, the missing one worked out as add_call does.
inline void call_times(const CallFields& call, int32_t& s, int32_t& e, int32_t& d) {
    s = call.start;
    e = call.end;
    d = call.duration;
    if (s == -1) {
        s = sub32(e, d);
    } else if (e == -1) {
        e = add32(s, d);
    } else if (d == -1) {
        if (e < s) e = add32(e, 86400);
        d = sub32(e, s);
    }
}

}  // namespace window_units

// add_call(table, month_count, call, N, Y).
template <int32_t N, int32_t Y>
inline bool add_call_units(MonthTotals* table, int16_t month_count, const CallFields& call) {
    const int16_t slot = call.slot;
    if (!table || slot < 0 || slot >= month_count) return false;
    int32_t s, e, d;
    window_units::call_times(call, s, e, d);
    const window_units::WindowPart part = window_units::window_part<N, Y>(s, e);
    const int32_t full = window_units::ceil_div<N>(d);
    MonthTotals& m = table[slot];
    m.window_secs = add32(m.window_secs, part.secs);
    m.call_secs = add32(m.call_secs, d);
    m.window_units = add32(m.window_units, part.units);
    m.full_units = add32(m.full_units, full);
    return true;
}

#if defined(__x86_64__)
#include <immintrin.h>

namespace window_units {

// Eight calls at once, for a processor with AVX2 (the caller checks): window_part<N, Y> and
// ceil_div<N>(d) lane by lane, all cases worked out and picked by masks. The divisions are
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
[[gnu::target("avx2")]] inline void window_parts8(EightCalls& c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i prev_start = _mm256_set1_epi32(-3600), morning_end = _mm256_set1_epi32(28800),
                  evening_start = _mm256_set1_epi32(82800), next_morning_end = _mm256_set1_epi32(115200);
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

}  // namespace window_units
#endif
