// The console layer: an 80 x 25 text screen of character and attribute words, the
// keyboard as uniform key codes, and four graphics planes of 640 x 400 pixels. The
// screen and the planes are kept in memory; a presenter shows them on the terminal
// (ncursesw) or nowhere (headless, for tests).
#pragma once

#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int PLANE_BYTES = 32000;

struct ConsoleModel {
    uint16_t chars[SCREEN_ROWS * SCREEN_COLS];  // character words (JIS words for full-width)
    uint16_t attrs[SCREEN_ROWS * SCREEN_COLS];  // attribute words (low byte used)
    uint8_t planes[4][PLANE_BYTES];             // blue, red, green, intensity
};

ConsoleModel& console_model();

// Text screen.
void console_write(const char* text);
void clear_screen();
void locate(int16_t row, int16_t col);
void set_position(int16_t row, int16_t col);
void set_colour(int16_t colour);
void put_char(int16_t code);
void put_text(const char* text);
void delete_top_line();
void insert_top_line();
void cursor_form(int16_t kind);
void screen_start();
void screen_stop();

// Keyboard.
int16_t read_key();
int16_t shift_state();
int16_t read_console_byte();
int wait_key();
void redefine_keys();
void restore_keys();
void console_start();
void console_stop();
bool console_is_started();

// Graphics planes.
void graphics_start();
void plot(int16_t x, int16_t y, int16_t colour);

// Shows what changed in the model since the last call (the terminal presenter sends only
// the difference; the headless presenter does nothing).
void console_present();

// Tests: the headless presenter (nothing is shown; cells and pixels are read back from
// console_model()) and scripted keys, which read_key returns before any real key.
void console_set_headless(bool on);
void console_push_key(int16_t code, int16_t shift = 0);
// Tests: bytes as a terminal sends them (escape sequences, UTF-8), decoded into keys like the
// terminal's; and forgetting every key not yet taken.
void console_feed_input(const char* bytes, unsigned long n);
void console_clear_keys();
// Bytes the terminal presenter has sent so far (measurements).
uint64_t console_bytes_sent();
