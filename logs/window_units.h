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

// add_call(table, month_count, call, N, Y).
template <int32_t N, int32_t Y>
inline bool add_call_units(MonthTotals* table, int16_t month_count, const CallFields& call) {
    const int16_t slot = call.slot;
    if (!table || slot < 0 || slot >= month_count) return false;
    int32_t s = call.start;
    int32_t e = call.end;
    int32_t d = call.duration;
    if (s == -1) {
        s = sub32(e, d);
    } else if (e == -1) {
        e = add32(s, d);
    } else if (d == -1) {
        if (e < s) e = add32(e, 86400);
        d = sub32(e, s);
    }
    const window_units::WindowPart part = window_units::window_part<N, Y>(s, e);
    const int32_t full = window_units::ceil_div<N>(d);
    MonthTotals& m = table[slot];
    m.window_secs = add32(m.window_secs, part.secs);
    m.call_secs = add32(m.call_secs, d);
    m.window_units = add32(m.window_units, part.units);
    m.full_units = add32(m.full_units, full);
    return true;
}
