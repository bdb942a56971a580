// The evaluated range's totals under each of the four tariff classes.
#pragma once

#include <cstdint>

#include "core/run_state.h"
#include "report/export_records.h"

struct ClassTotals {
    int16_t class_number = 0;  // as -K takes it, 1-4
    int16_t tariff_row = 0;
    int16_t fee = 0;
    int16_t gain_months = 0;
    int16_t loss_months = 0;
    int32_t grand_total = 0;
    bool cheapest = false;  // the highest grand total (the lower class on a tie)
};

struct CompareRecords {
    MonthSpan range;
    ClassTotals classes[4];  // in the order of -K1 .. -K4
};

// Evaluates the month table of each area under the fees of its classes, as compute_totals
// does for the run's own class; the run's evaluation is left as it was. Each table holds
// month_count records accounted at the rates of the classes of its area.
CompareRecords compare_classes(const MonthTotals* local_area, const MonthTotals* adjacent_area);
