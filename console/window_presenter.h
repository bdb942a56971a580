// The window presenter: the console model drawn in the SDL2 window (pixel_window.h), keys
// from its events.
#pragma once

#include <string>

#include "console/presenter.h"

extern const Presenter window_presenter;

// Loads the fonts, opens the window and makes the terminal presenter stand aside (the
// terminal is not touched). False with a message.
bool window_presenter_start(int scale, std::string& error);
// Draws the model (shown_model, pixel_presenter.h) into the window when it changed.
void window_presenter_show();
