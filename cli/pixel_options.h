// The long options of the pixel presenter: --png=FILE, --keys=LIST, --window.
#pragma once

#include <string>
#include <vector>

#include "console/key_script.h"

struct PixelRequest {
    std::string png_path;          // --png: the picture to write (empty: none)
    bool keys_given = false;       // --keys
    std::vector<ScriptStep> keys;  // its steps
    bool window = false;           // --window
};

extern PixelRequest pixel_request;

const char* handle_png(const char* value);
const char* handle_keys(const char* value);
const char* handle_window(const char* value);

// After all long options: a combination that cannot stand (--keys without --png, --png with
// --window); nullptr when they go together. `option` is set to the option the reason is about.
const char* pixel_options_conflict(const char*& option);

// --png: the screens a terminal would show (help pages, option summary, error screens) are
// drawn on the headless presenter into the picture. Sets the picture and the keys up once; a
// font that cannot be had ends the run with the reason, status 1. False without --png.
bool start_png_screens();
