// The pixel presenter's window (SDL2): the 640 x 400 picture scaled by a whole factor, and the
// keyboard as the program's key codes. A build without SDL2 has every call fail with a message.
#pragma once

#include <cstdint>
#include <string>

#include "console/key_decoder.h"
#include "console/pixel_render.h"

// False when this build has no window support.
bool sdl_window_supported();

// Opens the window at `scale` times 640 x 400 (2 when `scale` is 0 or less), made smaller by
// whole steps until it fits the desktop's usable area. False with a message when the build has
// no window support or there is no display. A window already open stays as it is.
bool sdl_window_open(int scale, std::string& error);
bool sdl_window_is_open();
int sdl_window_scale();
void sdl_window_close();

// Shows the image (PIXEL_WIDTH x PIXEL_HEIGHT); it stays shown, and is drawn again when the
// window is uncovered, until the next call.
void sdl_window_show(const RgbImage& image);

// Waits up to timeout_ms (0: only looks, -1: without limit) for a key. Keys as the terminal
// gives them (key_codes.h; characters as Shift-JIS codes, one byte or lead x 256 + trail);
// closing the window is ESC. False when the time ran out without a key. Sleeps in the system
// while it waits.
bool sdl_window_wait_key(int timeout_ms, DecodedKey& key);

// While another program runs: waits up to timeout_ms for the window's events and serves
// them (uncovered: drawn again; closed: ESC once the program is back); keys are dropped.
void sdl_window_serve_events(int timeout_ms);

// The key code of an SDL key press (SDL_Keycode, SDL_Keymod) for the keys that give no text
// (cursor and function keys, ESC, RETURN, BS, TAB, and CTRL or ALT with a letter); code 0 for
// the keys whose text event carries them.
DecodedKey sdl_window_translate_key(int32_t sdl_keycode, uint16_t sdl_mod);
// The key codes of the characters of an SDL text event (UTF-8), appended to `keys` as Shift-JIS codes.
int sdl_window_translate_text(const char* utf8, DecodedKey* keys, int max_keys);

// The last image shown as the window's own pixels read back, unscaled (tests).
bool sdl_window_read_back(RgbImage& image);
