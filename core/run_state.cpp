/*
 * Holds the run's shared state and fixed tables, and owns the two heap tables. After a reset,
 * month_count and addin_layout have to be set before the tables are allocated, since they decide
 * the row count and the width of the blanks.
 */
#include "core/run_state.h"

#include <cstdlib>
#include <cstring>

#include "core/fatal.h"

RunState run;

const TariffClass tariff_classes[4] = {
    {1800, 240, 180, 240, 180, "1800"},
    {3600, 120, 90, 240, 180, "3600"},
    {2400, 240, 180, 240, 180, "2400"},
    {4800, 120, 90, 240, 180, "4800"},
};

const LogSource log_sources[10] = {
    {1, 3, 0, 12, 21, "TELFEE.TEL", "Air Craft"},
    {2, 3, 13, 0, 24, "WTERM.TEL", "WTERM"},
    {3, 3, 0, 12, 21, "TFTEL.TEL", "WTERM"},
    {4, 1, 15, 0, 26, "KT.TEL", "KmTerm"},
    {5, 1, 14, 0, 23, "KTX.LOG", "KmTermX"},
    {6, 23, 32, 0, 61, "ACCESS.LOG", "CCT-98III"},
    {7, 34, 43, 0, 61, "MYLOG.DAT", "まいと～く"},
    {8, 3, 12, 0, 23, "PTERM.TEL", "PTERM"},
    {9, 31, 44, 54, 0, "PHONE.TXT", "秀ｔｅｒｍ"},
    {-1, 0, 0, 0, 0, "", ""},
};

const int16_t days_per_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int16_t log_source_count() {
    int16_t n = 0;
    while (log_sources[n].number != -1) ++n;
    return n;
}

void reset_run_state() {
    // Freed first, because the assignment below overwrites the only pointers to the tables. The
    // text output is carried over and stays open.
    release_run_tables();
    TextStream* keep = run.text_out;
    run = RunState{};
    run.text_out = keep;
}

void allocate_run_tables() {
    release_run_tables();
    const int count = run.month_count < 1 ? 1 : run.month_count;
    run.month_table = static_cast<MonthTotals*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(MonthTotals)));
    if (!run.month_table) fatal_error(FATAL_MEMORY_MONTHS);
    // For 12 months this gives 12 + 11 / 6 + 21 = 34 rows.
    run.line_store_capacity = static_cast<int16_t>(count + (count - 1) / block_months + 21);
    run.line_store = static_cast<char(*)[STORE_ROW_BYTES]>(
        std::malloc(static_cast<size_t>(run.line_store_capacity) * STORE_ROW_BYTES));
    if (!run.line_store) fatal_error(FATAL_MEMORY_STORE);
    // Each row starts as 61 or 80 blanks followed by NULs up to its 104 bytes, so it reads as a
    // terminated string.
    const int width = run.addin_layout ? 61 : 80;
    for (int r = 0; r < run.line_store_capacity; ++r) {
        std::memset(run.line_store[r], ' ', static_cast<size_t>(width));
        std::memset(run.line_store[r] + width, 0, static_cast<size_t>(STORE_ROW_BYTES - width));
    }
}

// The pointers are nulled after freeing, so a repeated call does nothing.
void release_run_tables() {
    std::free(run.month_table);
    std::free(run.line_store);
    run.month_table = nullptr;
    run.line_store = nullptr;
    run.line_store_capacity = 0;
}
