// One call split against the night window and added to its month, for any way of dividing
// by the unit lengths: at run time (add_call) or with lengths fixed when compiling
// (night_window_units.h), where the divisions become multiplications.
#pragma once

#include <cstdint>

#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/format_check.h"

namespace call_split {

// Times of day in seconds from the record date's midnight.
constexpr int32_t PREVIOUS_WINDOW_START = -3600;  // 23:00 of the day before
constexpr int32_t MORNING_END = 28800;            // 08:00
constexpr int32_t EVENING_START = 82800;          // 23:00
constexpr int32_t NEXT_MORNING_END = 115200;      // 08:00 of the next day
constexpr int32_t DAY_SECS = 86400;

inline int32_t at_least_zero(int32_t v) { return v < 0 ? 0 : v; }

// The part of one call inside the night window.
struct NightPart {
    int32_t secs;   // W: seconds inside the night window
    int32_t units;  // U: units the night part would have cost at the ordinary rates
};

// Start, end and duration of a call, the missing one worked out from the other two.
inline void call_times(const CallFields& call, int32_t& s, int32_t& e, int32_t& d) {
    s = call.start;
    e = call.end;
    d = call.duration;
    if (s == -1) {
        s = sub32(e, d);
    } else if (e == -1) {
        e = add32(s, d);
    } else if (d == -1) {
        // Only start and end given: an end before the start is on the next day.
        if (e < s) e = add32(e, DAY_SECS);
        d = sub32(e, s);
    }
}

// The night-window seconds and saved units of a call from s to e (seconds from the record
// date's midnight), with u.n() and u.y() seconds per unit inside and outside the night window
// (u.ceil_n(a) = ceil(a, n), u.rem_y(a) = a mod y, and so on). The cases:
//   A  The call spans the whole day time (s <= 08:00 and e >= 23:00): both night parts.
//   B  It lies wholly in the day time: nothing.
//   C  It touches one night window [ws, we): the evening one when s > 08:00, else the morning one.
//      C1 starts inside it: a ends inside, b ends after it. C2 starts before it: a, b alike.
// A carry-over is the part of the following zone that the unit running at the boundary
// covers: the new zone's unit length less the seconds it ran in the old zone (never below
// 0). After the night window the day part T costs ceil(T - carry-over, y) with the night window
// charged and ceil(T, y) with it free; the difference counts toward the saved units.
template <class Units>
inline NightPart night_part(int32_t s, int32_t e, const Units& u) {
    if (s <= MORNING_END && e >= EVENING_START) {
        const int32_t w = add32(sub32(MORNING_END, s), sub32(e, EVENING_START));
        return {w, u.ceil_n(w)};
    }
    if (s >= MORNING_END && e <= EVENING_START) return {0, 0};

    const bool evening = s > MORNING_END;
    const int32_t ws = evening ? EVENING_START : PREVIOUS_WINDOW_START;
    const int32_t we = evening ? NEXT_MORNING_END : MORNING_END;
    if (s >= ws) {
        if (e < we) {
            const int32_t w = sub32(e, s);
            return {w, u.ceil_n(w)};
        }
        const int32_t w = sub32(we, s);
        const int32_t r = at_least_zero(sub32(u.y(), u.rem_n(w)));
        const int32_t t = sub32(e, we);
        return {w, sub32(add32(u.ceil_n(w), u.ceil_y(sub32(t, r))), u.ceil_y(t))};
    }
    if (e < we) {
        const int32_t w = sub32(e, ws);
        const int32_t r = at_least_zero(sub32(u.n(), u.rem_y(sub32(ws, s))));
        return {w, u.ceil_n(sub32(w, r))};
    }
    const int32_t before = sub32(ws, s);
    const int32_t w = sub32(we, ws);
    const int32_t r = at_least_zero(sub32(u.n(), u.rem_y(before)));
    const int32_t x = sub32(w, r);
    const int32_t r2 = at_least_zero(sub32(u.y(), u.rem_n(x)));
    const int32_t t = sub32(e, we);
    return {w, sub32(add32(u.ceil_n(x), u.ceil_y(sub32(t, r2))), u.ceil_y(t))};
}

// Adds a call to table[call.slot]; false (nothing added) when the slot is outside
// 0 .. month_count - 1.
template <class Units>
inline bool add_call_with(MonthTotals* table, int16_t month_count, const CallFields& call, const Units& u) {
    const int16_t slot = call.slot;
    if (!table || slot < 0 || slot >= month_count) return false;
    int32_t s, e, d;
    call_times(call, s, e, d);
    const NightPart part = night_part(s, e, u);
    const int32_t full = u.ceil_n(d);
    MonthTotals& m = table[slot];
    m.window_secs = add32(m.window_secs, part.secs);
    m.call_secs = add32(m.call_secs, d);
    m.window_units = add32(m.window_units, part.units);
    m.full_units = add32(m.full_units, full);
    return true;
}

}  // namespace call_split
