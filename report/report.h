// The whole report after the logs are read.
#pragma once

// compute_totals, the result table (write_result_table), then the summary (write_summary).
void write_report();
