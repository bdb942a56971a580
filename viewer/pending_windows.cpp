// Placeholders until the pop-up windows land.
#include "viewer/windows.h"

int16_t window_to_stream = 0;
void show_settings_window() {}
