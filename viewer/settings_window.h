// The settings window: the settings lines (report/settings_lines.h) in a pop-up window.
#pragma once

// Draws the window with the lines that fit, waits for a key and redraws the viewer.
void show_settings_window();
