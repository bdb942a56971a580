// The console layer: an 80 x 25 text screen of character and attribute words, the
// keyboard as uniform key codes, and four graphics planes of 640 x 400 pixels. The
// screen and the planes are kept in memory; a presenter (console/presenter.h) shows them on
// the terminal (ncursesw), in a window (SDL2) or nowhere (headless: tests, the --png picture).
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

// The screen and the planes in memory; taking it marks the screen changed, since the caller
// may write to it.
ConsoleModel& console_model();

// Text screen. Two positions: the console cursor, where console_write writes, and the
// character position (row and column from 1), where put_char writes.
// Sends text as console output ("\n" as "\r\n"): bytes at the console cursor, with the
// escape sequences "\033[2J" (clear), "\033[row;colH" (move), "\033[M" / "\033[L" (delete
// or insert the cursor's line) acting on the screen.
void console_write(const char* text);
// Blanks the screen; both positions go to 1, 1.
void clear_screen();
// Moves both the console cursor and the character position: what a caller uses before it
// writes at a place on the screen.
void locate(int16_t row, int16_t col);
// Moves the character position only; nothing is sent and the console cursor stays.
void set_position(int16_t row, int16_t col);
// The colour code (30-37, 40-47 reversed; -1 plain white) of the characters put from now on.
void set_colour(int16_t colour);
// Writes one character at the character position in the current colour and moves it on: a
// byte, a Shift-JIS lead byte (kept until the next call brings the trail byte), or a
// double-byte code. A full-width character takes two cells (the half-width rows one); cells
// past the screen are dropped.
void put_char(int16_t code);
// put_char for each byte of the text.
void put_text(const char* text);
// The text cursor: 0 hidden, 1 a full block, 2 an underline; other values are ignored.
void cursor_form(int16_t kind);
// Takes the terminal's screen (keep_screen: neither cleared now nor when it is given back);
// false, with the reason on standard error, when there is no terminal to show it on.
bool screen_start(bool keep_screen);
// Gives the screen back: blank with the cursor shown, unless it was started keep_screen.
void screen_stop();

// Keyboard. Keys come as uniform key codes (console/key_codes.h) or as console bytes; scripted
// keys (console_push_key) come before typed ones.
// The viewer's poll: the next key's code, waiting at most a short moment (0 when none came);
// a double-byte character comes as one code. Shows the screen's changes first.
int16_t read_key();
// The shift state (SHIFT 1, CTRL 2, GRPH 4, CAPS 8) of the key read_key returned last.
int16_t shift_state();
// One byte of console input (0-255), waiting for a key as long as it takes: for the help
// screens and prompts outside the viewer's poll. Each key comes as the bytes the console
// delivers for it (while the console is started a cursor or function key as 0xFF and its code
// byte; a double-byte character as its two bytes). Flushes the standard streams and shows the
// screen first; reads a pipe or file on standard input byte by byte; ESC when input ends.
int wait_key();
// Takes the keyboard and the screen (see screen_start) and registers console_stop as the exit
// cleanup; true at once when already taken, false when there is no terminal.
bool console_start(bool keep_screen);
// Gives keyboard and screen back as they were found; does nothing when not taken.
void console_stop();
// True between console_start and console_stop.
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
// Marks the planes for showing; they always stand behind the text, so nothing is switched on.
void graphics_start();
// Sets pixel x, y (0-639, 0-399) to a plane colour 0-15 (bit n on plane n); pixels outside
// are dropped.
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
// Tests: the screen, the planes, the positions, colour and cursor as at the start (the
// presenter chosen stays); call it with the console stopped.
void console_reset_state();
