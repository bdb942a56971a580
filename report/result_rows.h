// The result table: headings and one row per month, and the row builder.
#pragma once

#include <cstdint>
#include <string>

void write_report();
void write_result_table();
void build_month_row(int16_t m);
int16_t value_colour(int32_t v);
const char* format_hm(int32_t minutes, int16_t slot);
std::string share_text(int32_t window_minutes, int32_t total_minutes);
std::string verdict_text(int32_t gain);
