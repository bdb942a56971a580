// The summary block and the forecasts that close the report.
#pragma once

#include <cstdint>
#include <string>

void write_summary();
void write_dash_line();
void forecast_verdict(int32_t charge);
std::string block_line_text(int16_t first, int16_t last, int32_t minutes);
std::string gain_text(int32_t gain);
