/*
 * Sends a run's records or class comparison to files and standard output, in two steps around the
 * reading of the logs. The first settles what may use standard output and sets up a second month
 * table for a comparison. The second turns the filled tables into text and delivers it. Both go by
 * export_request, and the second table is kept here between them.
 */
#include "app/export_run.h"

#include <string>
#include <vector>

#include "cli/export_options.h"
#include "cli/pixel_options.h"
#include "core/fatal.h"
#include "core/named_file.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "logs/accounting.h"
#include "report/compare.h"
#include "report/compare_table.h"
#include "report/export_csv.h"
#include "report/export_json.h"
#include "report/export_records.h"
#include "viewer/viewer.h"

namespace {

// Its storage is lent out as a raw pointer by prepare_exports, so it must not be resized while the
// logs are read.
std::vector<MonthTotals> other_area_months;

[[noreturn]] void export_failure(const char* option, const std::string& reason) {
    leave_viewer();
    stream_printf(std_err(), "xub: --%s: %s\n", option, reason.c_str());
    exit_program(1);
}

// The records into FILE, or kept for standard output.
void deliver(const char* option, const std::string& path, const std::string& bytes, std::string& standard_output) {
    // Standard output waits until the files are written, so a file that fails ends the run before
    // any record bytes go out there.
    if (path.empty()) {
        standard_output = bytes;
        return;
    }
    std::string error;
    if (!write_named_file(path, bytes, error)) export_failure(option, error);
}

// UTF-8 whatever the locale: the bytes go out as they are, past the stream's conversion.
void write_raw_standard_output(const std::string& bytes) {
    // Flushing first keeps text already buffered ahead of the raw bytes.
    TextStream& out = std_out();
    if (!stream_flush(out) || !write_all(out.fd, bytes.data(), bytes.size())) fatal_error(FATAL_OUTPUT_WRITE);
}

}  // namespace

void prepare_exports() {
    const ExportRequest& e = export_request;
    if (export_takes_standard_output()) {
        if (run.listing && ((e.csv && e.csv_path.empty()) || (e.json && e.json_path.empty())))
            export_failure(e.csv && e.csv_path.empty() ? "csv" : "json",
                           "the -I listings would go into the records on standard output (give =FILE)");
        // initialise_run replaces a mode of 0 by its default before this call, so a mode cleared
        // to 0 here stays 0.
        int16_t mode = static_cast<int16_t>(run.output_mode & ~OUTPUT_TEXT);
        const bool pixel_viewer = !pixel_request.png_path.empty() || pixel_request.window;
        if (!pixel_viewer) mode = static_cast<int16_t>(mode & ~OUTPUT_VIEWER);
        run.output_mode = mode;
        run.viewer_on = (mode & OUTPUT_VIEWER) ? 1 : 0;
    }
    other_area_months.assign(e.compare ? static_cast<size_t>(run.month_count) + 1 : 0, MonthTotals{});
    set_other_area_table(e.compare ? other_area_months.data() : nullptr);
}

void write_exports() {
    const ExportRequest& e = export_request;
    if (!e.csv && !e.json && !e.compare) return;
    std::string standard_output;
    if (e.compare) {
        const bool adjacent = is_adjacent_class();
        // The non-adjacent area's table goes first, so the two swap places when the run's own
        // class is an adjacent one.
        const CompareRecords c = compare_classes(adjacent ? other_area_months.data() : run.month_table,
                                                 adjacent ? run.month_table : other_area_months.data());
        if (e.csv) deliver("csv", e.csv_path, compare_csv(c), standard_output);
        if (e.json) deliver("json", e.json_path, compare_json(c), standard_output);
        // With --compare --csv the records take standard output and the table is left out; with
        // --compare --csv=a.csv the table is printed.
        if (standard_output.empty()) {
            stream_puts(std_out(), compare_table_text(c).c_str());
            if (!stream_flush(std_out())) fatal_error(FATAL_OUTPUT_WRITE);
        }
    } else {
        const ReportRecords r = collect_report_records();
        if (e.csv) deliver("csv", e.csv_path, report_csv(r), standard_output);
        if (e.json) deliver("json", e.json_path, report_json(r), standard_output);
    }
    if (!standard_output.empty()) write_raw_standard_output(standard_output);
}
