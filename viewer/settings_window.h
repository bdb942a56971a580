// The settings window: the settings lines (report/settings_lines.h) in a pop-up window.
#pragma once

// Draws the window with the lines that fit, waits for a key and closes it; the viewer is
// redrawn by the caller.
void show_settings_window();
