// Placeholders until the console layer lands.
#include "console/console.h"

#include <unistd.h>

namespace {
ConsoleModel model;
bool started = false;
}  // namespace

ConsoleModel& console_model() { return model; }
void console_write(const char*) {}
void clear_screen() {}
void locate(int16_t, int16_t) {}
void set_position(int16_t, int16_t) {}
void set_colour(int16_t) {}
void put_char(int16_t) {}
void put_text(const char*) {}
void delete_top_line() {}
void insert_top_line() {}
void cursor_form(int16_t) {}
void screen_start() {}
void screen_stop() {}
// Gives ESC at once and reads nothing; of the input functions here only wait_key blocks.
int16_t read_key() { return 0x1B; }
int16_t shift_state() { return 0; }
int16_t read_console_byte() { return 0; }
// Blocks for one byte of standard input. End of input and a failed read both come back as ESC, so
// a closed input still yields a key.
int wait_key() {
    unsigned char b;
    return ::read(0, &b, 1) == 1 ? b : 0x1B;
}
void redefine_keys() {}
void restore_keys() {}
// Start and stop only flip the flag that console_is_started reports.
void console_start() { started = true; }
void console_stop() { started = false; }
bool console_is_started() { return started; }
void graphics_start() {}
void plot(int16_t, int16_t, int16_t) {}
void console_present() {}
void console_set_headless(bool) {}
void console_push_key(int16_t, int16_t) {}
