#include "app/driver.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/export_run.h"
#include "cli/chart_option.h"
#include "cli/cli.h"
#include "cli/pixel_options.h"
#include "console/console.h"
#include "console/key_script.h"
#include "console/pixel_presenter.h"
#include "core/dates.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "logs/accounting.h"
#include "logs/history.h"
#include "logs/log_reader.h"
#include "logs/parallel_scan.h"
#include "logs/recognise.h"
#include "report/listings.h"
#include "report/report_store.h"
#include "report/result_rows.h"
#include "viewer/clock.h"
#include "viewer/progress.h"
#include "viewer/viewer.h"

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
    } else if (!window_presenter_start(0, error)) {
        pixel_failure(error);
    }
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
    run.text_out->fatal_on_failure = true;
}

int run_main_flow() {
    TextStream& out = *run.text_out;
    if ((run.output_mode & OUTPUT_TEXT) || run.listing)
        stream_printf(out, " テレホーダイ損得計算 ピロルチャン Ver.%4s ぬまぺＸ/Ｚｅｖａ  \n", VERSION_TEXT);

    read_history();

    if (run.viewer_on) {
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

    const bool trace_figure = run.trace && run.viewer_on;
    std::time_t figure_second = 0;
    bool any_opened = false;
    bool progress_shown = false;
    for (int16_t i = 0; i < run.log_file_count; ++i) {
        const LogOpenStatus opened = open_log_file(i);
        if (opened == LOG_MISSING) show_error_screen(missing_file, run.log_files[i].path);
        if (opened != LOG_OPENED) continue;
        any_opened = true;
        run.line_number = 0;
        if (!progress_shown) {
            progress_shown = true;
            if (run.viewer_on) {
                figure_second = std::time(nullptr);
                animate_calculation();
                if (!run.trace) {
                    show_progress_box(1);
                    run.figure_frame = static_cast<int16_t>((run.figure_frame + 3) % 21);
                }
                console_present();
            } else {
                stream_printf(std_err(), "\n%s%s\n\n", "     計算中です    ", " ちょっと待ってネ! ");
            }
        }
        // The chart's hour sums and --compare's second month table come from the line-by-line
        // accounting.
        if (chart_wanted() || other_area_table() || !scan_log_file()) {
            while (read_log_line()) {
                if (run.line[0] == '\0') continue;
                if (recognise_record())
                    account_call();
                else
                    list_excluded_line(run.line_number);
                // The figure moves on at most once a second. The running clock's second turns
                // only when the system clock's does, and a look at that is far cheaper than a
                // reading of the time of day on every line.
                if (trace_figure) {
                    const std::time_t second = std::time(nullptr);
                    if (second != figure_second) {
                        figure_second = second;
                        animate_calculation();
                    }
                }
            }
        }
        close_log_file();
    }
    if (!any_opened) show_error_screen(missing_file, "");
    settle_as_of();

    if (run.trace && run.row_month != -1 && run.viewer_on) show_trace_row(run.row_month);

    list_settings();
    write_report();
    write_chart_if_asked();
    write_exports();

    if (run.viewer_on) run_viewer();

    // The text output must have reached its target before the history says the run ended.
    if (run.text_out != &std_out()) {
        stream_close(*run.text_out);
        run.text_out = &std_out();
    } else {
        stream_flush(out);
    }
    png_batch_finish();
    write_history();
    hint_as_of_last();
    release_run_tables();
    return 0;
}
