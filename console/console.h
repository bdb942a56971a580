// The console layer: an 80 x 25 text screen of character and attribute words, the
// keyboard as uniform key codes, and four graphics planes of 640 x 400 pixels. The
// screen and the planes are kept in memory; a presenter shows them on the terminal
// (ncursesw) or nowhere (headless, for tests).
#pragma once

#include <cstdint>
#include <string>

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
// Takes the terminal's screen (keep_screen: neither cleared now nor when it is given back);
// false, with the reason on standard error, when there is no terminal to show it on.
bool screen_start(bool keep_screen);
void screen_stop();

// Keyboard.
int16_t read_key();
int16_t shift_state();
int16_t read_console_byte();
int wait_key();
void redefine_keys();
void restore_keys();
// Takes the keyboard and the screen (see screen_start) and registers console_stop as the exit
// cleanup; true at once when already taken, false when there is no terminal.
bool console_start(bool keep_screen);
// Gives keyboard and screen back as they were found; does nothing when not taken.
void console_stop();
bool console_is_started();

// Outside programs.
// The first executable regular file called `name` in the directories of PATH, searched as a
// shell searches (an empty entry is the current directory; without PATH the system's
// default path); empty when there is none.
std::string find_program(const char* name);
// Runs the program at `path` with argument 0 `name` and no other, in this program's
// environment, and waits for it to end; false when it could not be started. The child starts
// with default signal actions and an empty signal mask; SIGINT and SIGQUIT are ignored here
// while it runs, as system() does.
bool run_program(const char* path, const char* name);
// Around run_program: hands the terminal to the child as a shell does (full-screen mode left
// without clearing, the terminal's modes as they were found) and takes it back afterwards
// (full-screen modes again, the size queried again, screen and planes sent afresh by the next
// console_present). Both do nothing on the headless presenter.
void console_hand_over();
void console_take_back();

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
