// The result table: headings and one row per month, and the row builder.
#pragma once

#include <cstdint>
#include <string>

// compute_totals, then write_result_table: the whole report after the logs are read.
void write_report();
// The result table's headings (text output only), one row per month of the evaluated range
// into the text output and the line store (months the -_ step display already stored are
// not built again), then the summary (write_summary).
void write_result_table();
// Emits the result row of month slot m (-1: the average month) through report_emit, to the
// channels and the row that report_channels and row_cursor / row_month select.
void build_month_row(int16_t m);
// The colour code of a signed amount: gain colour above 0, loss colour below, plain at 0.
int16_t value_colour(int32_t v);
// Minutes as " hh:mm'" ("hhh:mm'" from 100 hours) in one of two result slots (0 or 1), so
// two texts can stand side by side; a slot stays valid until format_hm writes it again.
// Another slot is the fatal FATAL_TIME_TEXT_SLOT.
const char* format_hm(int32_t minutes, int16_t slot);
// The window's share of the minutes in 3 columns: " 5%", "38%", "100", "---" when total is 0.
std::string share_text(int32_t window_minutes, int32_t total_minutes);
// The 14-column verdict of a gain: pleased, even, or the minutes still needed to break even.
std::string verdict_text(int32_t gain);
