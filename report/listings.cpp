/*
 * Writes the -I listings to the text output; without run.listing or an open text output the
 * functions do nothing. Excluded lines are listed one call at a time, while list_settings writes
 * its block at once and ends with the encodings of the logs.
 */
#include "report/listings.h"

#include <cstring>
#include <string>

#include "core/cp932.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "report/settings_lines.h"

void list_excluded_line(int32_t n) {
    if (!run.listing || !run.text_out) return;
    TextStream& out = *run.text_out;
    // The heading waits for the first excluded line, so a run without one prints no empty listing.
    if (run.excluded_header_pending) {
        stream_puts(out, "\n-- 計算対象外料金データ一覧 --\n\n");
        stream_puts(out, "ファイル名　行No: 内容\n");
        run.excluded_header_pending = 0;
    }
    std::string path;  // a name typed on a UTF-8 terminal, in CP932
    command_line_text(run.current_log_path ? run.current_log_path : "", path);
    // The reader keeps the line feed; a piece cut at 100 bytes, or a last line, has none.
    const size_t length = strnlen(run.line, sizeof run.line);
    stream_printf(out, "%-12s %3d: ", path.c_str(), static_cast<int>(n));
    // Written by length and not through a format, so a percent sign in the log line stays plain
    // data.
    stream_write(out, run.line, length);
    if (length == 0 || run.line[length - 1] != '\n') stream_puts(out, "\n");
}

void list_settings() {
    if (!run.listing || !run.text_out) return;
    stream_puts(*run.text_out, "\n-- オプション設定状況一覧 --\n\n");
    write_settings_lines(*run.text_out);
    list_log_encodings();
}

void list_log_encodings() {
    if (!run.listing || !run.text_out) return;
    for (int16_t i = 0; i < run.log_file_count && i < MAX_LOG_FILES; ++i) {
        const LogFileEntry& file = run.log_files[i];
        // Skips entries that were not found or whose text was not read, as they have no encoding
        // to show.
        if (file.found != 1 || file.encoding == LOG_TEXT_UNREAD) continue;
        std::string path;  // a name typed on a UTF-8 terminal, in CP932
        command_line_text(file.path, path);
        // The order of the cases matters: an ASCII file with lines_converted 0 fails this test and
        // is listed as Shift-JIS by the next branch.
        if (file.encoding == LOG_TEXT_ASCII && file.lines_converted > 0) {
            stream_printf(*run.text_out, " %-29s 文字コード : ASCII (UTF-8 にした行 %d)\n", path_tail(path.c_str(), 29),
                          static_cast<int>(file.lines_converted));
        } else if (file.encoding != LOG_TEXT_UTF8) {
            stream_printf(*run.text_out, " %-29s 文字コード : シフトJIS\n", path_tail(path.c_str(), 29));
        } else {
            stream_printf(*run.text_out, " %-29s 文字コード : UTF-8 (〓にした行 %d, シフトJISのまま読んだ行 %d)\n",
                          path_tail(path.c_str(), 29), static_cast<int>(file.lines_marked),
                          static_cast<int>(file.lines_as_is));
        }
    }
}
