/*
 * Replaces any earlier tables with fresh ones, month totals zeroed and text rows blanked, and ends
 * the run through fatal_error when memory is short.
 */
#include "core/run_tables.h"

#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "core/run_state.h"

void allocate_run_tables() {
    release_run_tables();
    // Anything below 1 counts as one month, so the row sum below starts from 1 + 0 + 21 = 22 rows.
    const int count = run.month_count < 1 ? 1 : run.month_count;
    run.month_table = static_cast<MonthTotals*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(MonthTotals)));
    if (!run.month_table) fatal_error(FATAL_MEMORY_MONTHS);
    run.line_store_capacity = static_cast<int16_t>(count + (count - 1) / block_months + 21);
    run.line_store = static_cast<char(*)[STORE_ROW_BYTES]>(
        std::malloc(static_cast<size_t>(run.line_store_capacity) * STORE_ROW_BYTES));
    if (!run.line_store) fatal_error(FATAL_MEMORY_STORE);
    const int width = run.addin_layout ? 61 : 80;
    for (int r = 0; r < run.line_store_capacity; ++r) {
        std::memset(run.line_store[r], ' ', static_cast<size_t>(width));
        std::memset(run.line_store[r] + width, 0, static_cast<size_t>(STORE_ROW_BYTES - width));
    }
}
