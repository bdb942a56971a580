// The summary block and the forecasts that close the report.
#pragma once

#include <cstdint>
#include <string>

// The summary block after the month rows: a rule, the average row, the gain and loss counts
// and the grand total, the block averages (text output only), the recent average and the two
// forecasts. Sets report_first_month, report_last_month and summary_row.
void write_summary();
// A rule of 60 '-' in its own row; nothing in the narrow layout.
void write_dash_line();
// Emits the verdict of a forecast charge against the fee: the yen gained or lost, or even.
void forecast_verdict(int32_t charge);
// " yy年mm月～yy年mm月の月平均は nnnnn 分(hh:mm') " for the block of slots first..last and its
// average minutes (48 columns); the hours text comes from format_hm slot 0.
std::string block_line_text(int16_t first, int16_t last, int32_t minutes);
// The 12-column yen text of a gain: gained, lost or none.
std::string gain_text(int32_t gain);
