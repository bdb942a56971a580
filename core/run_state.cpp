/*
 * Defines the shared run record and the fixed tables, and returns the record to its start values.
 * The record owns two heap tables, so a reset must free them before it overwrites their pointers.
 */
#include "core/run_state.h"

#include <cstdlib>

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
    release_run_tables();
    // The text output outlives the reset, as the fresh record would otherwise set its pointer to
    // null.
    TextStream* keep = run.text_out;
    run = RunState{};
    run.text_out = keep;
}

void release_run_tables() {
    std::free(run.month_table);
    std::free(run.line_store);
    // With the pointers null, a second release frees nothing.
    run.month_table = nullptr;
    run.line_store = nullptr;
    run.line_store_capacity = 0;
}
