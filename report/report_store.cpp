/*
 * Sends each report piece to the text output, the line store or both, as run.report_channels
 * selects. A row is opened with EMIT_NEW_ROW, filled by further pieces and closed with
 * EMIT_END_LINE. The store keeps colour changes as two-byte markers inside the row, and
 * run.store_colour carries the current colour from piece to piece.
 */
#include "report/report_store.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/colours.h"
#include "core/display_text.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/text_stream.h"

namespace {

TextStream output_file;

constexpr size_t ROW_TEXT_MAX = STORE_ROW_BYTES - 1;

// Appends to a store row, clipping the text so that the row keeps within its 104 bytes.
void append_to_row(char* row, const char* text, size_t n) {
    const size_t used = strnlen(row, ROW_TEXT_MAX);
    // A Shift-JIS character can take two bytes, so a cut at the bare byte count could leave half
    // of one.
    if (n > ROW_TEXT_MAX - used) n = sjis_prefix_length(text, n, ROW_TEXT_MAX - used);
    std::memcpy(row + used, text, n);
    row[used + n] = '\0';
}

void check_row(int16_t r, FatalCause cause) {
    if (r < 0 || r >= run.line_store_capacity || run.line_store == nullptr) fatal_error(cause);
}

}  // namespace

void open_text_output() {
    if (!stream_create_file(output_file, run.output_path)) fatal_error(FATAL_OPEN_XUB_OUT);
    run.text_out = &output_file;
}

void report_emit(int16_t colour, int16_t flags, const char* text) {
    // A row_cursor of -1 means month rows: the row is the month's own slot, and ending a line does
    // not move it.
    const int16_t r = run.row_cursor == -1 ? run.row_month : run.row_cursor;
    if (r == run.line_store_capacity) fatal_error(FATAL_LINES_FULL);

    if ((run.report_channels & CHANNEL_TEXT) && (run.output_mode & OUTPUT_TEXT) && run.text_out) {
        stream_puts(*run.text_out, text);
        if (flags & EMIT_END_LINE) stream_puts(*run.text_out, "\n");
    }

    if (!(run.report_channels & CHANNEL_STORE)) return;
    check_row(r, FATAL_LINES_FULL);
    char* row = run.line_store[r];
    if (flags & EMIT_NEW_ROW) {
        row[0] = '\0';
        append_to_row(row, text, std::strlen(text));
        // The opening colour gets no marker; it is the colour the next piece is compared with.
        run.store_colour = static_cast<uint8_t>(colour);
    } else {
        bool room = true;
        if (static_cast<uint8_t>(colour) != run.store_colour) {
            check_row(r, FATAL_STORE_ROW);
            const char marker[2] = {COLOUR_MARKER, static_cast<char>(colour + COLOUR_MARKER_OFFSET)};
            // A marker goes in whole; without room for it the row is full and the text is dropped.
            room = strnlen(row, ROW_TEXT_MAX) + 2 <= ROW_TEXT_MAX;
            // With 103 usable bytes, a row holding 101 still takes the marker and one holding 102
            // does not.
            if (room) append_to_row(row, marker, 2);
            run.store_colour = static_cast<uint8_t>(colour);
        }
        if (room) append_to_row(row, text, std::strlen(text));
    }
    // Text-only pieces have returned above, so they use up no store rows.
    if ((flags & EMIT_END_LINE) && run.row_cursor != -1) run.row_cursor = static_cast<int16_t>(run.row_cursor + 1);
}

void emit_format(int16_t colour, int16_t flags, const char* format, ...) {
    char text[REPORT_PIECE_BYTES];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report_emit(colour, flags, text);
}

void emit_text(const char* text) { report_emit(COLOUR_PLAIN, 0, text); }
