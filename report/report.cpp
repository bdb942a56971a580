/*
 * Computes the totals first, since table and summary print from them.
 */
#include "report/report.h"

#include "report/evaluation.h"
#include "report/result_rows.h"
#include "report/summary.h"

void write_report() {
    compute_totals();
    write_result_table();
    write_summary();
}
