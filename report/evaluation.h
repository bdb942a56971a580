// Monthly charges, gains, averages and forecasts.
#pragma once

#include <cstdint>

struct MonthFigures {
    int32_t window_minutes = 0;
    int32_t total_minutes = 0;
    int32_t window_units = 0;
    int32_t gain = 0;
    int32_t best = 0;
};

int32_t minutes_up(int32_t seconds);
void compute_totals();
MonthFigures month_figures(int16_t m);
MonthFigures average_figures();
int32_t grand_total();
int16_t slot_year(int16_t slot);
int16_t slot_year2(int16_t slot);
int16_t slot_month(int16_t slot);
int32_t block_average(int16_t b, int32_t& gain);
int32_t recent_average(int32_t& gain, int16_t& months);
int32_t forecast_this_month(int32_t& charge);
int32_t forecast_recent_pace(int32_t& charge, int16_t& months);
int32_t extrapolate_to_month(int32_t value, int16_t days);
// Share of window minutes as the low 16 bits of (w * 100) / t; t must not be 0.
int16_t window_share(int32_t w, int32_t t);
int32_t breakeven_minutes(int32_t gain);
