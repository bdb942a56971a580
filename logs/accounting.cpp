#include "logs/accounting.h"

#include "core/run_state.h"
#include "core/wrap.h"

int32_t ceil_div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return div32(add32(a, sub32(b, 1)), b);
}

namespace {

void (*month_done)(int16_t) = nullptr;

// Times of day in seconds from the record date's midnight.
constexpr int32_t PREVIOUS_WINDOW_START = -3600;  // 23:00 of the day before
constexpr int32_t MORNING_END = 28800;            // 08:00
constexpr int32_t EVENING_START = 82800;          // 23:00
constexpr int32_t NEXT_MORNING_END = 115200;      // 08:00 of the next day
constexpr int32_t DAY_SECS = 86400;

int32_t at_least_zero(int32_t v) { return v < 0 ? 0 : v; }
int32_t remainder_of(int32_t a, int32_t b) { return b == 0 ? 0 : mod32(a, b); }

// The part of one call inside the discount window.
struct WindowPart {
    int32_t secs;   // W: seconds inside the window
    int32_t units;  // U: units the window part would have cost at the ordinary rates
};

// The window seconds and saved units of a call from s to e (seconds from the record
// date's midnight), with n and y seconds per unit inside and outside the window. The cases:
//   A  The call spans the whole day time (s <= 08:00 and e >= 23:00): both window parts.
//   B  It lies wholly in the day time: nothing.
//   C  It touches one window [ws, we): the evening one when s > 08:00, else the morning one.
//      C1 starts inside it: a ends inside, b ends after it. C2 starts before it: a, b alike.
// A carry-over is the part of the following zone that the unit running at the boundary
// covers: the new zone's unit length less the seconds it ran in the old zone (never below
// 0). After the window the day part T costs ceil(T - carry-over, y) with the window
// charged and ceil(T, y) with it free; the difference counts toward the saved units.
WindowPart window_part(int32_t s, int32_t e, int32_t n, int32_t y) {
    if (s <= MORNING_END && e >= EVENING_START) {
        const int32_t w = add32(sub32(MORNING_END, s), sub32(e, EVENING_START));
        return {w, ceil_div(w, n)};
    }
    if (s >= MORNING_END && e <= EVENING_START) return {0, 0};

    const bool evening = s > MORNING_END;
    const int32_t ws = evening ? EVENING_START : PREVIOUS_WINDOW_START;
    const int32_t we = evening ? NEXT_MORNING_END : MORNING_END;
    if (s >= ws) {
        if (e < we) {
            const int32_t w = sub32(e, s);
            return {w, ceil_div(w, n)};
        }
        const int32_t w = sub32(we, s);
        const int32_t r = at_least_zero(sub32(y, remainder_of(w, n)));
        const int32_t t = sub32(e, we);
        return {w, sub32(add32(ceil_div(w, n), ceil_div(sub32(t, r), y)), ceil_div(t, y))};
    }
    if (e < we) {
        const int32_t w = sub32(e, ws);
        const int32_t r = at_least_zero(sub32(n, remainder_of(sub32(ws, s), y)));
        return {w, ceil_div(sub32(w, r), n)};
    }
    const int32_t before = sub32(ws, s);
    const int32_t w = sub32(we, ws);
    const int32_t r = at_least_zero(sub32(n, remainder_of(before, y)));
    const int32_t x = sub32(w, r);
    const int32_t r2 = at_least_zero(sub32(y, remainder_of(x, n)));
    const int32_t t = sub32(e, we);
    return {w, sub32(add32(ceil_div(x, n), ceil_div(sub32(t, r2), y)), ceil_div(t, y))};
}

}  // namespace

bool add_call(MonthTotals* table, int16_t month_count, const CallFields& call, int32_t n, int32_t y) {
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
        // Only start and end given: an end before the start is on the next day.
        if (e < s) e = add32(e, DAY_SECS);
        d = sub32(e, s);
    }

    const WindowPart part = window_part(s, e, n, y);
    const int32_t full = ceil_div(d, n);

    MonthTotals& m = table[slot];
    m.window_secs = add32(m.window_secs, part.secs);
    m.call_secs = add32(m.call_secs, d);
    m.window_units = add32(m.window_units, part.units);
    m.full_units = add32(m.full_units, full);
    return true;
}

void set_month_done_hook(void (*hook)(int16_t)) { month_done = hook; }

void account_call() {
    const CallFields call{run.call_slot, run.call_start, run.call_end, run.call_duration};
    if (!add_call(run.month_table, run.month_count, call, run.call_window_unit_secs, run.call_day_unit_secs)) return;
    const int16_t slot = call.slot;
    if (slot < run.first_used_slot) run.first_used_slot = slot;

    // Step-by-step display: the month just left is finished.
    if (run.trace && slot != run.row_month && run.row_month != -1 && run.viewer_on && month_done)
        month_done(run.row_month);
    run.row_month = slot;
}
