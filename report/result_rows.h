// The result table: headings and one row per month, and the row builder.
#pragma once

#include <cstdint>
#include <string>

#include "report/figure_text.h"  // the texts and colours of the rows

// The result table's headings (text output only), one row per month of the evaluated range
// into the text output and the line store (months the -_ step display already stored are
// not built again).
void write_result_table();
// Emits the result row of month slot m (-1: the average month) through report_emit, to the
// channels and the row that report_channels and row_cursor / row_month select.
void build_month_row(int16_t m);
// The window's share of the minutes in 3 columns: " 5%", "38%", "100", "---" when total is 0.
std::string share_text(int32_t window_minutes, int32_t total_minutes);
// The 14-column verdict of a gain: pleased, even, or the minutes still needed to break even.
std::string verdict_text(int32_t gain);
