#include "logs/accounting.h"

#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/call_split.h"

// Adding b - 1 first rounds up: 125 by 60 gives 184 / 60 = 3. A zero length gives 0 and is never
// divided by.
int32_t ceil_div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return div32(add32(a, sub32(b, 1)), b);
}

namespace {

void (*month_done)(int16_t) = nullptr;
void (*call_hours)(int32_t, int32_t) = nullptr;
MonthTotals* other_area = nullptr;

// The rates of the current call under the tariff row of the other area: what -T gives under
// that row for the access point the call matched (its own pair, or its local pair for -T1),
// the row's own pair without access points.
void add_to_other_area(const CallFields& call, int16_t a) {
    const TariffClass& row = tariff_classes[is_adjacent_class() ? 0 : 1];
    const bool local = run.access_point_count > 0 && a >= 0 && a < run.access_point_count &&
                       run.access_points[a].local_rates == 1;
    if (local)
        add_call(other_area, run.month_count, call, row.local_window_unit_secs, row.local_day_unit_secs);
    else
        add_call(other_area, run.month_count, call, row.window_unit_secs, row.day_unit_secs);
}

// Unit lengths known at run time; a length of 0 counts nothing.
struct RunUnits {
    int32_t n_secs, y_secs;
    int32_t n() const { return n_secs; }
    int32_t y() const { return y_secs; }
    int32_t ceil_n(int32_t a) const { return ceil_div(a, n_secs); }
    int32_t ceil_y(int32_t a) const { return ceil_div(a, y_secs); }
    int32_t rem_n(int32_t a) const { return n_secs == 0 ? 0 : mod32(a, n_secs); }
    int32_t rem_y(int32_t a) const { return y_secs == 0 ? 0 : mod32(a, y_secs); }
};

}  // namespace

bool add_call(MonthTotals* table, int16_t month_count, const CallFields& call, int32_t n, int32_t y) {
    return call_split::add_call_with(table, month_count, call, RunUnits{n, y});
}

void set_month_done_hook(void (*hook)(int16_t)) { month_done = hook; }
void set_call_hours_hook(void (*hook)(int32_t, int32_t)) { call_hours = hook; }

void set_other_area_table(MonthTotals* table) { other_area = table; }

MonthTotals* other_area_table() { return other_area; }

void account_call(const CallRecord& record) {
    const CallFields& call = record.call;
    if (!add_call(run.month_table, run.month_count, call, record.window_unit_secs, record.day_unit_secs)) return;
    if (other_area) add_to_other_area(call, record.access_point);
    const int16_t slot = call.slot;
    if (slot < run.first_used_slot) run.first_used_slot = slot;
    if (call_hours) {
        int32_t s, e, d;
        call_split::call_times(call, s, e, d);
        call_hours(s, add32(s, d));  // the hours then add up to the month table's call seconds
    }

    // Step-by-step display: the month just left is finished.
    if (run.trace && slot != run.row_month && run.row_month != -1 && run.viewer_on && month_done)
        month_done(run.row_month);
    run.row_month = slot;
}
