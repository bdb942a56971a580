// Placeholders until the progress box and the figure land.
#include "viewer/progress.h"

int16_t progress_box_drawn = 0;
int16_t dance_frame = 0;
int16_t celebration_frame = 0;
int16_t celebration_repeat = 0;
void animate_calculation() {}
void show_progress_box(int16_t) {}
void dance_tick() {}
void celebration_tick() {}
void clear_figure_area() {}
