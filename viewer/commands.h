// Viewer commands that open pop-up windows or start the companion program; each ends
// with a full redraw of the viewer.
#pragma once

void show_key_help();
void show_item_help();
void show_portrait();
void show_name_marquee();
// The settings window drawn on the screen (key I).
void open_settings_window();
void start_companion();
