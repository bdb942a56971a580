/*
 * Adds one part's totals to the run, picking the course that began in the state the previous part
 * ended in. The returned state picks the next part's course, so parts have to be joined in file
 * order.
 */
#include "logs/part_join.h"

#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/scan_courses.h"

namespace part_scan {

// Adds a finished part into the run, for the state it starts in; the state it ends in.
int16_t take_part(Part& p, const Formats& fm, int16_t state) {
    const Course& c = course_from(p, state);
    const Tally& t = p.tallies[c.tally];
    for (int16_t m = 0; m < fm.month_count; ++m) {
        MonthTotals& into = run.month_table[m];
        const MonthTotals& add = t.months[static_cast<size_t>(m)];
        into.window_secs = add32(into.window_secs, add.window_secs);
        into.call_secs = add32(into.call_secs, add.call_secs);
        into.window_units = add32(into.window_units, add.window_units);
        into.full_units = add32(into.full_units, add.full_units);
    }
    if (t.first_used < run.first_used_slot) run.first_used_slot = t.first_used;
    if (t.last_slot != -1) run.row_month = t.last_slot;
    // Joining courses whose used bits differ clears them in the course and files them by starting
    // state, so both sets are needed.
    const uint16_t used = static_cast<uint16_t>(c.used | p.used_before[state]);
    for (int16_t f = 0; f < fm.count; ++f)
        if (used >> f & 1) run.formats[f].used = 1;
    run.line_number = add32(run.line_number, p.pieces);
    return c.next;
}

}  // namespace part_scan
