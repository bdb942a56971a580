/*
 * The handlers record each option in pixel_request and return nullptr, or a message when the value
 * is refused. Combinations are judged separately by pixel_options_conflict, because no handler can
 * know which options are still to come. start_png_screens then acts on the collected request.
 */
#include "cli/pixel_options.h"

#include <unistd.h>

#include <string_view>

#include "console/console.h"
#include "console/pixel_presenter.h"
#include "core/fatal.h"
#include "core/text_stream.h"

PixelRequest pixel_request;

namespace {
std::string keys_error;  // why the last --keys was refused
}

const char* handle_png(const char* value) {
    if (value[0] == '\0') return "no file name given";
    // "-": the picture to standard output, which must not be a terminal.
    if (std::string_view(value) == "-" && isatty(STDOUT_FILENO) == 1) return "standard output is a terminal";
    pixel_request.png_path = value;
    return nullptr;
}

const char* handle_keys(const char* value) {
    // The message sits in a string with static storage, so the returned pointer outlives this
    // call; it holds until keys_error is next changed.
    if (!parse_key_script(value, pixel_request.keys, keys_error)) return keys_error.c_str();
    pixel_request.keys_given = true;
    return nullptr;
}

const char* handle_window(const char*) {
    pixel_request.window = true;
    return nullptr;
}

const char* pixel_options_conflict(const char*& option) {
    if (pixel_request.keys_given && pixel_request.png_path.empty()) {
        option = "keys";
        return "needs --png=FILE (the keys are fed to a run that writes a picture)";
    }
    if (pixel_request.window && !pixel_request.png_path.empty()) {
        option = "window";
        return "cannot be used with --png";
    }
    return nullptr;
}

bool start_png_screens() {
    if (pixel_request.png_path.empty()) return false;
    // Without this return a repeated call would queue the scripted keys a second time.
    if (png_batch_set()) return true;
    std::string error;
    if (!pixel_fonts_ready(error)) {
        stream_printf(std_err(), "【XUB】 %s\n", error.c_str());
        exit_program(1);
    }
    console_set_headless(true);
    set_png_batch(pixel_request.png_path);
    console_push_script(pixel_request.keys);
    return true;
}
