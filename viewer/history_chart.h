// The picture of --chart: every evaluated billing month's minutes inside the discount window
// against the minutes that would break even, and the minutes of all calls by hour of the day,
// in the pixel screen's palette and 16-dot fonts.
#pragma once

#include <string>

#include "console/pixel_render.h"
#include "report/hour_sums.h"

constexpr int CHART_WIDTH = 640;

// The break-even line of month slot m: for a month at a loss its window minutes and the
// minutes still needed, otherwise the window minutes the fee alone is worth.
int32_t chart_breakeven_minutes(int16_t m);

// Draws the chart of the evaluated range (after compute_totals) and the hour sums, 640 pixels
// wide and as tall as the range needs (up to five years a row). The fonts must be loaded for
// the texts.
void draw_history_chart(const HourSums& hours, RgbImage& out);

// Loads the fonts, draws the chart of the run and writes it to path as --png writes; false
// with a message naming the file or font and the cause.
bool write_history_chart(const std::string& path, std::string& error);
