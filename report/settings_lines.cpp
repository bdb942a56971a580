/*
 * Describes the settings of the run as a series of text pieces handed to a LineSink, so the same
 * lines can go to any output. build_settings_lines fixes the order of the sections, and the
 * helpers read the global run state and pass on each piece with its colour and end-of-line mark.
 * write_settings_lines is the sink for a plain stream. The pieces are built in local buffers, so a
 * sink must use or copy the text before it returns.
 */
#include "report/settings_lines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/colours.h"
#include "core/cp932.h"
#include "core/run_state.h"
#include "report/evaluation.h"

namespace {

void add_blank_line(const LineSink& sink) { sink.piece(sink.context, COLOUR_PLAIN, 1, ""); }

void add_date_range(const LineSink& sink) {
    char text[160];
    const int16_t first = run.report_first_month;
    // The range runs from the start day in the first reported month to today; a start day of 0 or
    // less is shown as 1.
    std::snprintf(text, sizeof text, " 《計算対象日付 : %04d/%02d/%02d ～ %04d/%02d/%02d  ", slot_year(first),
                  slot_month(first), run.start_date.day > 0 ? run.start_date.day : 1, run.today.year, run.today.month,
                  run.today.day);
    sink.piece(sink.context, COLOUR_PLAIN, 0, text);
    // Closing day 31 stands for the end of the month and is shown in words.
    if (run.closing_day == 31) {
        sink.piece(sink.context, COLOUR_PLAIN, 1, "(〆日 : 月末) 》 ");
    } else {
        std::snprintf(text, sizeof text, "(〆日 : %2d日) 》 \n", run.closing_day);
        sink.piece(sink.context, COLOUR_PLAIN, 1, text);
    }
}

void add_access_points(const LineSink& sink) {
    if (run.access_point_count == 0) {
        sink.piece(sink.context, COLOUR_PLAIN, 1, " 《電話番号指定 : なし　　　　　　　　　　　　　　  　　　》 \n");
        return;
    }
    // The chosen class's own rate, not the rate the reader last charged at.
    const bool adjacent = is_adjacent_class();
    const int16_t class_window_unit_secs = tariff_classes[run.tariff_class].window_unit_secs;
    for (int16_t i = 0; i < run.access_point_count && i < MAX_ACCESS_POINTS; ++i) {
        const AccessPoint& ap = run.access_points[i];
        // A point is 隣接 only when the class is adjacent and the point has that class's own window
        // unit; otherwise it is 市内.
        const char* area = adjacent && ap.window_unit_secs == class_window_unit_secs ? "隣接" : "市内";
        char text[256];
        // The label stands on the first line only, and later points are indented to match. Columns
        // are held from 0 but shown from 1, so 33 prints as 34.
        std::snprintf(text, sizeof text,
                      i == 0 ? " 《電話番号指定 : %2d 桁目から %-14s(%s) 　　　 》 "
                             : " 《               %2d 桁目から %-14s(%s) 　　　 》 ",
                      ap.column + 1, ap.text, area);
        sink.piece(sink.context, COLOUR_PLAIN, 1, text);
    }
}

void add_formats(const LineSink& sink) {
    for (int16_t i = 0; i < run.format_count && i < MAX_FORMATS; ++i) {
        const FormatEntry& f = run.formats[i];
        // A source outside the table, such as -1 for columns given by hand, has no program name to
        // show.
        const char* name = f.source >= 0 && f.source < log_source_count() ? log_sources[f.source].program_name
                                                                           : "(自由指定)";
        char text[96];
        // An absent column is held as -1 and so prints as 0: 2, 12, -1, 22 becomes ( 3,13, 0,23).
        std::snprintf(text, sizeof text, "  %10s 形式(%2d,%2d,%2d,%2d)", name, f.date_col + 1, f.start_col + 1,
                      f.end_col + 1, f.duration_col + 1);
        sink.piece(sink.context, f.used == 1 ? COLOUR_PLAIN : COLOUR_MISSING, 0, text);
        if (i % 2 == 1) add_blank_line(sink);
    }
    // Entries stand two to a line, so an odd count leaves the last line open until this ends it.
    if (run.format_count % 2 == 1) add_blank_line(sink);
}

void add_files(const LineSink& sink) {
    for (int16_t i = 0; i < run.log_file_count && i < MAX_LOG_FILES; ++i) {
        const LogFileEntry& file = run.log_files[i];
        std::string path;  // a name typed on a UTF-8 terminal, in CP932
        command_line_text(file.path, path);
        char text[64];
        // path_tail points into path, which must therefore live until the text is copied here.
        std::snprintf(text, sizeof text, " %-29s", path_tail(path.c_str(), 29));
        sink.piece(sink.context, file.found == 1 ? COLOUR_PLAIN : COLOUR_MISSING, 0, text);
        if (i % 2 == 1) add_blank_line(sink);
    }
    if (run.log_file_count % 2 == 1) add_blank_line(sink);
}

}  // namespace

// The result points into the caller's string and is no copy: "abcdef" with n = 3 gives its "def".
// A negative n gives the whole path.
const char* path_tail(const char* path, int16_t n) {
    const size_t length = std::strlen(path);
    return n >= 0 && length > static_cast<size_t>(n) ? path + (length - static_cast<size_t>(n)) : path;
}

void build_settings_lines(const LineSink& sink) {
    char heading[128];
    std::snprintf(heading, sizeof heading, " [ ﾃﾚﾎｰﾀﾞｲ %4s ] 《 オプション設定状況 》 (赤表示 = 未検出) ", run.class_name);
    sink.piece(sink.context, run.host_frame_style ? run.host_colour : COLOUR_BAR, 1, heading);
    add_blank_line(sink);
    add_date_range(sink);
    add_access_points(sink);
    add_blank_line(sink);
    sink.piece(sink.context, COLOUR_PLAIN, 1, " 《料金ファイルフォーマット形式 (日付,開始,終了,通話時間) 》 \n");
    add_formats(sink);
    add_blank_line(sink);
    sink.piece(sink.context, COLOUR_PLAIN, 1, " 《対象料金ファイル》\n");
    add_files(sink);
}

void write_settings_lines(TextStream& out) {
    // Without captures the lambda converts to LineSink's plain function pointer, so the stream has
    // to travel through context.
    const LineSink sink{[](void* context, int16_t, int16_t end_of_line, const char* text) {
                            TextStream& stream = *static_cast<TextStream*>(context);
                            stream_puts(stream, text);
                            if (end_of_line) stream_puts(stream, "\n");
                        },
                        &out};
    build_settings_lines(sink);
}
