// The run-wide state record, the fixed tables and the run's two tables.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* VERSION_TEXT = "1.11";

// Platform path limit (bytes, without the terminator).
constexpr int PATH_CAPACITY = 4095;

struct TextStream;  // core/text_stream.h

struct Timestamp {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
};

struct DateYMD {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
};

struct MonthTotals {
    int32_t window_secs = 0;
    int32_t call_secs = 0;
    int32_t window_units = 0;
    int32_t full_units = 0;
};

struct TariffClass {
    int16_t fee;
    int16_t window_unit_secs;
    int16_t day_unit_secs;
    int16_t local_window_unit_secs;
    int16_t local_day_unit_secs;
    char class_name[8];
};

struct LogSource {
    int16_t number;  // -1 ends the table
    int16_t date_column;
    int16_t start_column;
    int16_t end_column;
    int16_t duration_column;
    char file_name[14];
    char program_name[12];
};

struct FormatEntry {
    int16_t date_col = -1;
    int16_t start_col = -1;
    int16_t end_col = -1;
    int16_t duration_col = -1;
    int16_t source = -1;
    int16_t used = 0;
};

constexpr int ACCESS_TEXT_CAPACITY = 81;

struct AccessPoint {
    int16_t column = 0;
    char text[ACCESS_TEXT_CAPACITY + 1] = {};
    int16_t window_unit_secs = 0;
    int16_t day_unit_secs = 0;
    int16_t local_rates = 0;  // n of -T: 1 takes the local pair under an adjacent-area class
};

// How the reader takes a log: Shift-JIS as it stands, or UTF-8 converted to CP932 (unread: not
// opened, or closed before its first bytes were judged).
// LOG_TEXT_ASCII: the first bytes held no line of 0x80 and above; read as it stands, a line
// it rejects that reads as Japanese UTF-8 is converted and judged again.
enum LogTextEncoding : int16_t { LOG_TEXT_UNREAD = 0, LOG_TEXT_SJIS = 1, LOG_TEXT_UTF8 = 2, LOG_TEXT_ASCII = 3 };

struct LogFileEntry {
    char path[PATH_CAPACITY + 1] = {};
    int16_t found = 0;
    int16_t encoding = LOG_TEXT_UNREAD;  // as the reader decided it from the first bytes
    int32_t lines_marked = 0;            // UTF-8 lines with a character CP932 lacks (given 〓)
    int32_t lines_as_is = 0;             // lines of a UTF-8 log that are no UTF-8, read as CP932
    int32_t lines_converted = 0;         // rejected lines of an ASCII-start log converted from UTF-8
};

struct RangeTotals {
    int32_t window_minutes = 0;
    int32_t total_minutes = 0;
    int32_t window_units = 0;
    int32_t full_units = 0;
};

constexpr int MAX_LOG_FILES = 10;
constexpr int MAX_FORMATS = 12;
constexpr int MAX_ACCESS_POINTS = 12;
constexpr int LINE_CAPACITY = 100;  // bytes of text in `line`
constexpr int STORE_ROW_BYTES = 104;

constexpr int16_t OUTPUT_VIEWER = 1;
constexpr int16_t OUTPUT_TEXT = 2;

constexpr int16_t AS_OF_TODAY = 0;
constexpr int16_t AS_OF_DATE = 1;
constexpr int16_t AS_OF_LAST = 2;

struct RunState {
    // Settings changed by options.
    int16_t tariff_class = 0;
    int16_t closing_day = 31;
    int16_t start_given = 0;
    DateYMD start_date;
    int16_t first_month = 0;
    int16_t output_mode = 0;
    int16_t addin_layout = 0;
    int16_t listing = 0;
    int16_t trace = 0;
    int16_t history_enabled = 1;
    char log_dir[PATH_CAPACITY + 1] = {};
    LogFileEntry log_files[MAX_LOG_FILES];
    int16_t log_file_count = 0;
    int16_t explicit_files = 0;
    FormatEntry formats[MAX_FORMATS];
    int16_t format_count = 0;
    int16_t all_formats = 0;
    AccessPoint access_points[MAX_ACCESS_POINTS];
    int16_t access_point_count = 0;
    int16_t ap_local_count = 0;
    int16_t ap_own_count = 0;
    int16_t table_row_origin = 0;
    int16_t table_col_origin = 0;
    uint8_t host_colour = 36;
    int16_t host_frame_style = 0;
    int16_t host_swap_sides = 0;
    // Long options (platform extensions).
    int16_t as_of = AS_OF_TODAY;  // what stands for today: the clock, --as-of=DATE or --as-of=last
    DateYMD as_of_date;           // the date in force for today; year 0 while none is
    // --utf8: standard output, standard error, XUB.OUT and XUB.HLP get UTF-8 with LF line ends.
    int16_t utf8_output = 0;
    // --sjis: standard output and standard error keep the Shift-JIS bytes in any locale.
    int16_t sjis_output = 0;

    // Derived at start.
    Timestamp today;
    int16_t days_in_current_month = 0;
    int16_t current_month = 0;
    int16_t month_count = 1;
    int16_t viewer_on = 0;
    int16_t fee = 0;
    int16_t window_unit_secs = 0;
    int16_t day_unit_secs = 0;
    int16_t breakeven_unit_secs = 0;
    char class_name[8] = {};
    char history_path[PATH_CAPACITY + 9] = {};
    char output_path[80] = "XUB.OUT";
    TextStream* text_out = nullptr;
    MonthTotals* month_table = nullptr;
    char (*line_store)[STORE_ROW_BYTES] = nullptr;
    int16_t line_store_capacity = 0;

    // Reading and accounting state.
    char line[LINE_CAPACITY + 1] = {};
    int32_t line_number = 0;  // 32 bits: files may hold more than 32767 lines
    const char* current_log_path = "";
    int16_t next_format = 0;
    // The rates of a call that no access point gives rates of its own: the class's.
    int16_t call_window_unit_secs = 0;
    int16_t call_day_unit_secs = 0;
    int16_t first_used_slot = 9999;
    int16_t row_month = -1;
    int16_t figure_frame = 0;
    int16_t last_run_loss = 0;
    int16_t excluded_header_pending = 1;

    // Evaluation and report.
    int16_t eval_first = 0;
    int16_t eval_last = 0;
    int16_t eval_span = 1;
    RangeTotals range_totals;
    int16_t gain_months = 0;
    int16_t loss_months = 0;
    int16_t report_first_month = 0;
    int16_t report_last_month = 0;
    int16_t summary_row = 0;
    int16_t row_cursor = -1;
    int16_t report_channels = 0;
    uint8_t store_colour = 0;

    // Viewer working values.
    int16_t hm_toggle = 0;
    Timestamp clock_reading{0, 0, 0, 0, 0, -10};
};

extern RunState run;

extern const TariffClass tariff_classes[4];
extern const LogSource log_sources[10];  // nine rows and the end mark
extern const int16_t days_per_month[12];
constexpr int16_t block_months = 6;
constexpr int16_t recent_months = 3;
constexpr int16_t pace_months = 3;

// Rows 1 and 3 of the tariff table are the adjacent-area classes.
inline bool is_adjacent_row(int16_t row) { return row == 1 || row == 3; }
inline bool is_adjacent_class() { return is_adjacent_row(run.tariff_class); }

// Rows of the log-source table before its end mark.
int16_t log_source_count();

// Puts every field to its start value; releases tables a previous run allocated.
void reset_run_state();
// Frees month_table and line_store (allocate_run_tables, core/run_tables.h).
void release_run_tables();
