// The progress box and the animated figure shown while the logs are read.
#pragma once

#include <cstdint>

extern int16_t progress_box_drawn;
void animate_calculation();
void show_progress_box(int16_t show);
