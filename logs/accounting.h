// Night-window accounting of one call into its billing month.
#pragma once

#include <cstdint>

#include "core/run_state.h"
#include "logs/call_record.h"
#include "logs/format_check.h"

int32_t ceil_div(int32_t a, int32_t b);

// Adds a call to table[call.slot] with n and y seconds per unit inside and outside the
// night window; false (nothing added) when the slot is outside 0 .. month_count - 1.
bool add_call(MonthTotals* table, int16_t month_count, const CallFields& call, int32_t n, int32_t y);
// Adds a call record to its month. With -_ and the viewer, a call of
// another month than the last one's first hands the month just left to the month-done hook.
void account_call(const CallRecord& record);
// --compare: a month table (month_count + 1 records) that account_call fills beside the
// run's own with the rates of the classes of the other area (adjacent-area when the run's
// class is a local-area one, and the other way round); nullptr: none.
void set_other_area_table(MonthTotals* table);
MonthTotals* other_area_table();
// The step display of the -_ option, which account_call calls (nullptr: none).
void set_month_done_hook(void (*hook)(int16_t month));
// Under --chart: called with the start and the start plus the duration (seconds from the
// record date's midnight) of each call account_call counts (nullptr: none).
void set_call_hours_hook(void (*hook)(int32_t start, int32_t end));
