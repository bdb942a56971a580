#include "app/driver.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/export_run.h"
#include "cli/chart_option.h"
#include "cli/cli.h"
#include "cli/pixel_options.h"
#include "console/console.h"
#include "console/key_script.h"
#include "console/pixel_presenter.h"
#include "console/window_presenter.h"
#include "core/cp932.h"
#include "core/dates.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/run_tables.h"
#include "core/text_stream.h"
#include "logs/accounting.h"
#include "logs/history.h"
#include "logs/log_reader.h"
#include "logs/parallel_scan.h"
#include "logs/recognise.h"
#include "report/listings.h"
#include "report/report.h"
#include "report/report_store.h"
#include "report/result_rows.h"
#include "viewer/analog_clock.h"
#include "viewer/draw.h"
#include "viewer/progress.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace {

void copy_text(char* target, size_t capacity, const char* a, const char* b) {
    size_t la = std::strlen(a);
    size_t lb = std::strlen(b);
    if (la > capacity - 1) la = capacity - 1;
    if (lb > capacity - 1 - la) lb = capacity - 1 - la;
    std::memcpy(target, a, la);
    std::memcpy(target + la, b, lb);
    target[la + lb] = '\0';
}

[[noreturn]] void pixel_failure(const std::string& reason) {
    stream_printf(std_err(), "【XUB】 %s\n", reason.c_str());
    exit_program(1);
}

// Ends a run whose --as-of cannot stand, with the terminal given back and the reason on
// standard error; XUB.DAT is not written.
[[noreturn]] void as_of_failure(const char* reason) {
    leave_viewer();
    stream_printf(std_err(), "xub: %s\n", reason);
    exit_program(1);
}

// Once the logs are read: --as-of=last makes the last counted call's date today and ends the
// table at its month; --as-of=DATE before every call is refused.
void settle_as_of() {
    char reason[160];
    if (run.as_of == AS_OF_LAST) {
        DateYMD last;
        if (!latest_counted_date(last)) as_of_failure("--as-of=last: no call in the logs was counted");
        apply_as_of(last);
        run.month_count = static_cast<int16_t>(run.current_month - run.first_month + 1);
        if (run.month_count < 1) run.month_count = 1;
        run.report_last_month = static_cast<int16_t>(run.month_count - 1);
    } else if (run.as_of == AS_OF_DATE && run.first_used_slot == 9999) {
        DateYMD first;
        if (!earliest_later_date(first)) return;
        const DateYMD& d = run.as_of_date;
        std::snprintf(reason, sizeof reason, "--as-of=%04d-%02d-%02d: before the first call in the logs (%04d-%02d-%02d)",
                      d.year, d.month, d.day, first.year, first.month, first.day);
        as_of_failure(reason);
    }
}

// --png and --window: the viewer on the headless presenter with the keys scripted, or in a
// window. A font or a window that cannot be had ends the run with the reason, status 1.
void start_pixel_presenter() {
    const bool png = !pixel_request.png_path.empty();
    if (!png && !pixel_request.window) return;
    run.output_mode = static_cast<int16_t>(run.output_mode | OUTPUT_VIEWER);
    std::string error;
    if (png) {
        if (!pixel_fonts_ready(error)) pixel_failure(error);
        console_set_headless(true);
        set_png_batch(pixel_request.png_path);
        console_push_script(pixel_request.keys);
    } else {
#ifdef XUB_WINDOW_LEFT_OUT
        pixel_failure("このビルドにはウィンドウがありません (-DXUB_WINDOW=OFF で省いて作られました)");
#endif
        if (!window_presenter_start(0, error)) pixel_failure(error);
    }
}

// The title line of the text output, written once, when the first text after it is: a run
// that ends in an error before then writes nothing to standard output.
bool title_written = false;

void write_title() {
    if (title_written || !((run.output_mode & OUTPUT_TEXT) || run.listing)) return;
    title_written = true;
    stream_printf(*run.text_out, " テレホーダイ損得計算 ピロルチャン Ver.%4s ぬまぺＸ/Ｚｅｖａ  \n", VERSION_TEXT);
}

// A path as the streams show it (typed in the locale's codeset, kept in CP932).
std::string shown_path(const char* path) {
    std::string shown;
    command_line_text(path, shown);
    return shown;
}

// The log directory as a person names it: without its trailing "/", "." for none.
std::string shown_log_dir() {
    std::string dir = run.log_dir;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir.empty() ? "." : dir;
}

// What the reading of the logs met, for the lines on standard error after the run.
struct ReadSummary {
    std::string files;               // the logs read, in CP932, ", " between them
    int64_t lines = 0;               // lines read from them
    int64_t unconvertible = 0;       // unrecognised lines of UTF-8 logs with a character CP932 lacks
    std::vector<std::string> skipped;  // "NAME: reason" of default logs that exist but were not read
};

ReadSummary read_summary;

// A line on standard error, the terminal given back first when the viewer holds it (a --png
// screen holds none, and goes on to be drawn).
void error_line(const std::string& text) {
    if (pixel_request.png_path.empty()) {
        if (viewer.started) leave_viewer();
        if (console_is_started()) console_stop();
    }
    stream_printf(std_err(), "xub: %s\n", text.c_str());
    stream_flush(std_err());
}

// Logs that were read but gave no call to count: the report stands, but says nothing. Lines
// of a UTF-8 log read with a mark for a character Shift-JIS lacks are named among them.
void warn_no_call() {
    if (read_summary.files.empty()) return;
    if (run.first_used_slot != 9999) return;
    std::string text = "no call counted: ";
    if (read_summary.lines == 0) {
        text += read_summary.files + " held no line";
    } else if (read_summary.lines == 1) {
        text += "the one line read from " + read_summary.files + " was not recognised as a call";
    } else {
        text += "none of the " + std::to_string(read_summary.lines) + " lines read from " + read_summary.files +
                " was recognised as a call";
    }
    if (read_summary.unconvertible > 0)
        text += " (" + std::to_string(read_summary.unconvertible) + " of UTF-8 with a character Shift-JIS lacks)";
    text += "; -I lists the lines left out, -F and -C choose the log format (help page 4: xub -H)";
    error_line(text);
}

// No log could be opened: why, on standard error, before the missing-file screen.
[[noreturn]] void no_log_opened() {
    for (const std::string& line : read_summary.skipped) error_line(line);
    if (read_summary.skipped.empty()) {
        std::string names;
        for (int16_t j = 0; log_sources[j].number != -1; ++j) {
            if (j > 0) names += ", ";
            names += log_sources[j].file_name;
        }
        error_line(shown_path(shown_log_dir().c_str()) + ": none of the default log names (" + names +
                   ") is in this directory");
    }
    show_error_screen(missing_file, shown_log_dir().c_str());
}

// On a terminal: a report that runs on long past its last call was most likely meant to
// end there.
void hint_as_of_last() {
    DateYMD last;
    if (isatty(STDERR_FILENO) != 1 || !latest_counted_date(last)) return;
    const int16_t index = billing_month_index(last);
    if (run.current_month - index <= 12) return;
    stream_printf(std_err(), "xub: the last call counted is in %04d-%02d; --as-of=last ends the report there\n",
                  index / 12 + 1980, index % 12 + 1);
    stream_flush(std_err());
}

}  // namespace

void initialise_run(int argc, char** argv) {
    reset_run_state();
    reset_viewer_state();
    run.text_out = &std_out();
    const int16_t source_rows = log_source_count();
    read_today();
    forget_call_dates();
    set_month_done_hook(show_trace_row);

    parse_command_line(argc, argv);
    start_pixel_presenter();

    // The viewer is the default; with standard output not a terminal the report goes there.
    if (run.output_mode == 0) run.output_mode = isatty(1) == 1 ? OUTPUT_VIEWER : OUTPUT_TEXT;
    run.viewer_on = (run.output_mode & OUTPUT_VIEWER) ? 1 : 0;

    const TariffClass& tariff = tariff_classes[run.tariff_class];
    run.fee = tariff.fee;
    run.window_unit_secs = tariff.window_unit_secs;
    run.day_unit_secs = tariff.day_unit_secs;
    run.call_window_unit_secs = run.window_unit_secs;
    run.call_day_unit_secs = run.day_unit_secs;
    std::memcpy(run.class_name, tariff.class_name, sizeof run.class_name);

    copy_text(run.history_path, sizeof run.history_path, run.log_dir, "XUB.DAT");

    if (!run.explicit_files) {
        int16_t j = 0;
        for (; j < source_rows && j < MAX_LOG_FILES; ++j) {
            copy_text(run.log_files[j].path, sizeof run.log_files[j].path, run.log_dir, log_sources[j].file_name);
            run.log_files[j].found = 0;
        }
        run.log_file_count = j;
    }

    run.row_month = -1;
    run.month_count = static_cast<int16_t>(run.current_month - run.first_month + 1);
    if (run.month_count < 1) run.month_count = 1;
    run.report_first_month = 0;
    run.report_last_month = static_cast<int16_t>(run.month_count - 1);
    run.row_cursor = -1;
    run.figure_frame = 0;
    run.next_format = 0;
    if (run.format_count == 0 || run.all_formats) {
        if (fill_all_formats() != 0) fatal_error(FATAL_FORMAT_LIST);
    }

    run.breakeven_unit_secs = run.window_unit_secs;
    if (is_adjacent_class() && run.access_point_count > 0 && run.ap_local_count > 0 && run.ap_own_count == 0)
        run.breakeven_unit_secs = tariff.local_window_unit_secs;

    allocate_run_tables();
    prepare_exports();

    run.text_out = &std_out();
    if (run.output_mode == (OUTPUT_VIEWER | OUTPUT_TEXT) || (run.listing && run.viewer_on)) open_text_output();
    run.text_out->on_failure = fail_output_write;
}

namespace {

// The viewer's first screen: the console taken, the bars drawn before a slow log is read.
void start_viewer_screen() {
    graphics_start();
    if (!console_start(run.addin_layout != 0)) exit_program(1);
    // The analog clock of the add-in layout, once the console is taken: console output
    // before that (the digital clock places the cursor) would land on the user's screen.
    if (run.addin_layout) draw_clock_face();
    if (run.trace)
        draw_column_header();
    else
        draw_title_line();
    draw_status_line();
    console_present();  // the bars stand while a slow log is read
}

// The signs that the logs are being read: the viewer's figure and progress box, or a line on
// a terminal's standard error.
struct ReadProgress {
    bool trace_figure = false;  // the step display's figure moves while lines are read
    std::time_t figure_second = 0;
    bool shown = false;
};

// Shows the progress once, before the first opened log is read.
void show_read_progress(ReadProgress& progress) {
    if (progress.shown) return;
    progress.shown = true;
    if (run.viewer_on) {
        progress.figure_second = std::time(nullptr);
        animate_calculation();
        if (!run.trace) {
            show_progress_box(1);
            run.figure_frame = static_cast<int16_t>((run.figure_frame + 3) % 21);
        }
        console_present();
    } else if (std_err().terminal) {
        stream_printf(std_err(), "\n%s%s\n\n", "     計算中です    ", " ちょっと待ってネ! ");
    }
}

// Reads the open log line by line: each call counted, each other line listed as left out.
void read_log_lines(ReadProgress& progress) {
    while (read_log_line()) {
        if (run.line[0] == '\0') continue;
        std::optional<CallRecord> record = recognise_record();
        if (!record && convert_rejected_line()) record = recognise_record();
        if (record) {
            account_call(*record);
        } else {
            if (line_unconvertible) ++read_summary.unconvertible;
            write_title();
            list_excluded_line(run.line_number);
        }
        // The figure moves on at most once a second. The running clock's second turns
        // only when the system clock's does, and a look at that is far cheaper than a
        // reading of the time of day on every line.
        if (progress.trace_figure) {
            const std::time_t second = std::time(nullptr);
            if (second != progress.figure_second) {
                progress.figure_second = second;
                animate_calculation();
            }
        }
    }
}

// Opens and reads every log of the list; a missing named log ends the run on its screen.
// False when none could be opened.
bool read_log_files() {
    ReadProgress progress;
    progress.trace_figure = run.trace && run.viewer_on;
    bool any_opened = false;
    for (int16_t i = 0; i < run.log_file_count; ++i) {
        const LogOpenStatus opened = open_log_file(i);
        const char* path = run.log_files[i].path;
        if (opened == LOG_MISSING) {
            error_line(shown_path(path) + ": " + std::strerror(log_open_error));
            show_error_screen(missing_file, path);
        }
        if (opened == LOG_SKIPPED && log_open_error != ENOENT && log_open_error != 0)
            read_summary.skipped.push_back(shown_path(path) + ": " + std::strerror(log_open_error));
        if (opened != LOG_OPENED) continue;
        any_opened = true;
        if (!read_summary.files.empty()) read_summary.files += ", ";
        read_summary.files += shown_path(path);
        run.line_number = 0;
        show_read_progress(progress);
        // The chart's hour sums and --compare's second month table come from the line-by-line
        // accounting.
        if (chart_wanted() || other_area_table() || !scan_log_file()) read_log_lines(progress);
        read_summary.lines += run.line_number;
        close_log_file();
    }
    return any_opened;
}

// After the viewer: the text output brought to its target, then the history and the lines
// on standard error. out is the text output the run began with.
void finish_run(TextStream& out) {
    // The text output must have reached its target before the history says the run ended.
    if (run.text_out != &std_out()) {
        stream_close(*run.text_out);
        run.text_out = &std_out();
    } else {
        stream_flush(out);
    }
    png_batch_finish();
    write_history();
    for (const std::string& line : read_summary.skipped) error_line(line);
    warn_no_call();
    hint_as_of_last();
    release_run_tables();
}

}  // namespace

int run_main_flow() {
    TextStream& out = *run.text_out;
    title_written = false;
    read_summary = ReadSummary{};

    read_history();
    if (run.viewer_on) start_viewer_screen();
    if (!read_log_files()) no_log_opened();
    settle_as_of();

    if (run.trace && run.row_month != -1 && run.viewer_on) show_trace_row(run.row_month);

    write_title();
    list_settings();
    write_report();
    write_chart_if_asked();
    write_exports();

    if (run.viewer_on) run_viewer();
    finish_run(out);
    return 0;
}
