// Pictures of the screen: snapshots (F12), the batch picture of a scripted run (--png), and the
// window presenter (window_presenter.h). Declarations beside console.h's.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

// The environment variable that names another font directory (tests; a font kept elsewhere).
constexpr const char* FONT_DIR_VARIABLE = "XUB_FONT_DIR";

// Loads the pixel fonts from XUB_FONT_DIR or the system's directory. False with a message
// naming the missing file and its package.
bool pixel_fonts_ready(std::string& error);

// Writes the screen as xub-YYYYMMDD-HHMMSS.png in the current directory (-2, -3 ... after the
// name when that file is there already) and shows on the status line for about two seconds
// where it went, or why it was not written. The model itself is not changed.
void take_snapshot();

// The model as a presenter shows it: the console model, with the snapshot message over its
// status line while the message stands. `message_changed` tells that the message came or
// went since the last call (the whole line must be drawn again).
const ConsoleModel& shown_model(bool& message_changed);

// The batch picture: after set_png_batch, the screen is written to `path` when the script of
// keys has run out (png_batch_ready), or at the latest when the run ends (png_batch_finish).
void set_png_batch(const std::string& path);
bool png_batch_set();
// Writes the picture of the screen as it is now, once; a failure ends the run with the
// message and status 1.
void png_batch_ready();
void png_batch_finish();
