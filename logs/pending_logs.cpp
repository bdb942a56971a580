// Placeholders until the log reader, recognition, accounting and history land.
#include "logs/accounting.h"
#include "logs/history.h"
#include "logs/log_reader.h"
#include "logs/recognise.h"
#include "cli/cli.h"

// Answers with fixed values, so callers get no lines, records or formats; only the missing-file
// screen and the rounding division do real work.
bool open_log_file(int16_t) { return false; }
bool read_log_line() { return false; }
void close_log_file() {}
void ensure_trailing_separator(char*, int) {}
void report_missing_file(const char* name) { show_error_screen(missing_file, name); }
int16_t append_format(int16_t) { return 0; }
int16_t fill_all_formats() { return 0; }
bool recognise_record() { return false; }
int32_t parse_time_field(const char*) { return -1; }
// For a >= 0 and b > 0: 241 by 240 gives 480 / 240 = 2.
int32_t ceil_div(int32_t a, int32_t b) { return (a + b - 1) / b; }
void account_call() {}
void read_history() {}
void write_history() {}
