#include "logs/accounting.h"

#include "core/run_state.h"
#include "core/wrap.h"
#include "viewer/viewer.h"

namespace {

// Times of day in seconds from the record date's midnight.
constexpr int32_t PREVIOUS_WINDOW_START = -3600;  // 23:00 of the day before
constexpr int32_t MORNING_END = 28800;            // 08:00
constexpr int32_t EVENING_START = 82800;          // 23:00
constexpr int32_t NEXT_MORNING_END = 115200;      // 08:00 of the next day
constexpr int32_t DAY_SECS = 86400;

int32_t at_least_zero(int32_t v) { return v < 0 ? 0 : v; }

constexpr int32_t FAST_LIMIT = 1 << 24;  // |a| below this divides exactly by multiplication

struct WindowPart {
    int32_t secs;   // W: seconds inside the window
    int32_t units;  // U: units the window part saves
};

// The window seconds and saved units of a call from s to e; n and y are the seconds per
// unit inside and outside the window.
WindowPart window_part(int32_t s, int32_t e, const UnitDivisor& n, const UnitDivisor& y) {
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
        const int32_t r = at_least_zero(sub32(y.b, remainder(w, n)));
        const int32_t t = sub32(e, we);
        return {w, sub32(add32(ceil_div(w, n), ceil_div(sub32(t, r), y)), ceil_div(t, y))};
    }
    if (e < we) {
        const int32_t w = sub32(e, ws);
        const int32_t r = at_least_zero(sub32(n.b, remainder(sub32(ws, s), y)));
        return {w, ceil_div(sub32(w, r), n)};
    }
    const int32_t before = sub32(ws, s);
    const int32_t w = sub32(we, ws);
    const int32_t r = at_least_zero(sub32(n.b, remainder(before, y)));
    const int32_t x = sub32(w, r);
    const int32_t r2 = at_least_zero(sub32(y.b, remainder(x, n)));
    const int32_t t = sub32(e, we);
    return {w, sub32(add32(ceil_div(x, n), ceil_div(sub32(t, r2), y)), ceil_div(t, y))};
}

}  // namespace

int32_t ceil_div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return div32(add32(a, sub32(b, 1)), b);
}

UnitDivisor unit_divisor(int32_t b) {
    UnitDivisor d;
    d.b = b;
    if (b > 0 && b < (1 << 16)) d.inverse = (uint64_t{1} << 40) / static_cast<uint64_t>(b) + 1;
    return d;
}

int32_t quotient(int32_t a, const UnitDivisor& d) {
    // (a * inverse) >> 40 is floor(a / b) for 0 <= a < 2^24 and b < 2^16: the error of the
    // inverse stays below 2^-16 < 1 / b.
    if (d.inverse != 0 && a > -FAST_LIMIT && a < FAST_LIMIT) {
        if (a >= 0) return static_cast<int32_t>((static_cast<uint64_t>(a) * d.inverse) >> 40);
        return -static_cast<int32_t>((static_cast<uint64_t>(-a) * d.inverse) >> 40);
    }
    return d.b == 0 ? 0 : div32(a, d.b);
}

int32_t ceil_div(int32_t a, const UnitDivisor& d) {
    if (d.b == 0) return 0;
    return quotient(add32(a, sub32(d.b, 1)), d);
}

int32_t remainder(int32_t a, const UnitDivisor& d) {
    if (d.b == 0) return 0;
    return sub32(a, mul32(quotient(a, d), d.b));
}

void account_call() {
    const int16_t slot = run.call_slot;
    if (!run.month_table || slot < 0 || slot >= run.month_count) return;
    if (slot < run.first_used_slot) run.first_used_slot = slot;

    int32_t s = run.call_start;
    int32_t e = run.call_end;
    int32_t d = run.call_duration;
    if (s == -1) {
        s = sub32(e, d);
    } else if (e == -1) {
        e = add32(s, d);
    } else if (d == -1) {
        // Only start and end given: an end before the start is on the next day.
        if (e < s) e = add32(e, DAY_SECS);
        d = sub32(e, s);
    }

    // The rates change only with access points: keep their divisors.
    static UnitDivisor n, y;
    if (n.b != run.window_unit_secs || n.inverse == 0) n = unit_divisor(run.window_unit_secs);
    if (y.b != run.day_unit_secs || y.inverse == 0) y = unit_divisor(run.day_unit_secs);
    const WindowPart part = window_part(s, e, n, y);

    MonthTotals& m = run.month_table[slot];
    m.window_secs = add32(m.window_secs, part.secs);
    m.call_secs = add32(m.call_secs, d);
    m.window_units = add32(m.window_units, part.units);
    m.full_units = add32(m.full_units, ceil_div(d, n));

    if (slot != run.row_month) {
        if (run.trace && run.row_month != -1 && run.viewer_on) show_trace_row(run.row_month);
        run.row_month = slot;
    }
}
