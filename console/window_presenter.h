// The window presenter: the console model drawn in the SDL2 window (pixel_window.h), keys
// from its events. Started with window_presenter_start (pixel_presenter.h).
#pragma once

#include "console/presenter.h"

extern const Presenter window_presenter;
