#include "console/window_presenter.h"

#include <string>

#include "console/console_state.h"
#include "console/pixel_presenter.h"
#include "console/pixel_render.h"
#include "console/pixel_window.h"

namespace {

void nothing() {}

// A key from the window's events; F12 writes a snapshot and is no key.
bool poll_key(int timeout_ms, DecodedKey& key) {
    DecodedKey k;
    if (!sdl_window_wait_key(timeout_ms, k)) return false;
    if (k.code == KEYCODE_F12) {
        take_snapshot();
        window_presenter_show();
        return false;
    }
    key = k;
    return true;
}

bool can_wait() { return true; }

}  // namespace

// The screen is the window's alone: an outside program is given no terminal from here.
const Presenter window_presenter{window_presenter_show, nothing, nothing, poll_key, can_wait, KeyWait::poll};

bool window_presenter_start(int scale, std::string& error) {
    if (!sdl_window_supported()) {
        sdl_window_open(scale, error);
        return false;
    }
    if (!pixel_fonts_ready(error)) return false;
    if (!sdl_window_open(scale, error)) return false;
    console_set_headless(true);
    use_presenter(&window_presenter);
    console_state.changed = true;
    return true;
}

void window_presenter_show() {
    if (console_state.presenter != &window_presenter) return;
    bool message_changed = false;
    const ConsoleModel& m = shown_model(message_changed);
    if (!console_state.changed && !message_changed) return;
    console_state.changed = false;
    static RgbImage image;
    render_console(m, image);
    sdl_window_show(image);
}
