/*
 * Builds the viewer's screen out of coloured Shift-JIS text. Month and summary rows come ready
 * made from run.line_store, where a month's slot is also its row index; the titles, the status
 * line and the block averages go through put_at as text. Positions count from the table origin in
 * run. Scrolling clamps the wished month, draws from it and stores the result in viewer.top_month,
 * which the block averages start from.
 */
#include "viewer/draw.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "core/colours.h"
#include "core/display_text.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "report/evaluation.h"
#include "report/report_store.h"
#include "report/result_rows.h"
#include "report/summary.h"
#include "viewer/viewer_state.h"

namespace {

// Draws at most `limit` bytes of the text (a store row need not hold its terminator).
void put_coloured_bytes(int16_t colour, const char* text, size_t limit) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The limit is checked before a byte is read, for the current byte and for the one after it,
    // so a row filled to its last byte is not read past its end. A colour code is '@' plus one
    // byte: "@*" gives 42 - 35 = 7.
    size_t i = 0;
    while (i < limit && p[i] != 0) {
        const unsigned char b = p[i];
        const bool has_next = i + 1 < limit && p[i + 1] != 0;
        if (b == '@') {
            if (!has_next) break;
            colour = static_cast<int16_t>(p[i + 1] - 35);
            i += 2;
            continue;
        }
        if (is_sjis_lead(b)) {
            if (!has_next) break;  // a lead byte without its second byte is not drawn
            set_colour(colour);
            put_char(b);
            put_char(p[i + 1]);
            i += 2;
            continue;
        }
        if (b >= 0x20) {
            set_colour(colour);
            // 80 and FD-FF are no characters; written as themselves they would wait for a second byte.
            put_char(b == 0x80 || b >= 0xFD ? '?' : b);
        }
        ++i;
    }
}

void move_to(int32_t row, int32_t col) {
    locate(low16(run.table_row_origin + row), low16(run.table_col_origin + col));
}

void put_store_row(int32_t row, int32_t col, int32_t store_row) {
    if (!run.line_store || store_row < 0 || store_row >= run.line_store_capacity) return;
    move_to(row, col);
    put_coloured_bytes(COLOUR_PLAIN, run.line_store[store_row], STORE_ROW_BYTES);
}

// The lower bound is applied last and so wins when the table holds fewer than twelve months: slots
// 5 to 10 give -1 first and then 5. With slots 10 to 40 a wish for 35 becomes 29, which keeps
// twelve rows filled.
int16_t clamp_month(int16_t month) {
    int32_t clamped = month;
    if (clamped > run.report_last_month - 11) clamped = run.report_last_month - 11;
    if (clamped < run.report_first_month) clamped = run.report_first_month;
    return low16(clamped);
}

}  // namespace

void put_coloured(int16_t colour, const char* text) { put_coloured_bytes(colour, text, SIZE_MAX); }

void put_at(int32_t row, int32_t col, int16_t colour, const char* text) {
    move_to(row, col);
    put_coloured(colour, text);
}

void draw_title_line() {
    char text[96];
    if (run.addin_layout)
        std::snprintf(text, sizeof text, " テレホーダイ損得計算 ピロルチャン Ver.%4s ぬまぺＸ/Ｚｅｖａ  \n", VERSION_TEXT);
    else
        std::snprintf(text, sizeof text,
                      "                テレホーダイ損得計算 ピロルチャン Ver.%4s ぬまぺＸ/Ｚｅｖａ   \n", VERSION_TEXT);
    put_at(1, 1, COLOUR_BAR, text);
}

void draw_column_header() {
    put_at(1, 1, COLOUR_BAR,
           run.addin_layout ? "   年 月   適用 /  通話  割合  度数   損得/ 最高 判定  元取    \n"
                            : "   年 月    適用時間     /   通話時間      割合  度数   損得/ 最高 判定  元取   \n");
}

void draw_status_line() {
    if (run.addin_layout) return;
    std::memset(viewer.status_text, ' ', SCREEN_COLS);
    viewer.status_text[SCREEN_COLS] = '\0';
    char text[SCREEN_COLS];
    int n = std::snprintf(text, sizeof text, "'%2d/%2d/%2d現在, ﾃﾚﾎｰﾀﾞｲ%.7s", run.today.year % 100, run.today.month,
                          run.today.day, run.class_name);
    // snprintf returns the length it wanted, so the count is capped; memcpy leaves out the
    // terminator, which would cut the line short before the closing day.
    if (n > 0) std::memcpy(viewer.status_text, text, static_cast<size_t>(n < SCREEN_COLS ? n : SCREEN_COLS - 1));
    if (run.closing_day == 31)
        n = std::snprintf(text, sizeof text, ", 月末〆.");
    else
        n = std::snprintf(text, sizeof text, ", 〆日%2d.", run.closing_day);
    constexpr int CLOSING_COL = 26;  // where the closing day's text starts
    if (n > 0)
        std::memcpy(viewer.status_text + CLOSING_COL, text,
                    static_cast<size_t>(n < SCREEN_COLS - CLOSING_COL ? n : SCREEN_COLS - CLOSING_COL));
    put_at(24, 1, COLOUR_BAR, viewer.status_text);
}

int16_t draw_month_rows(int16_t month) {
    const int16_t clamped = clamp_month(month);
    for (int32_t i = 0; i < 12 && clamped + i <= run.report_last_month; ++i) put_store_row(i + 2, 2, clamped + i);
    return clamped;
}

void scroll_to(int16_t month) {
    viewer.top_month = draw_month_rows(month);
    draw_block_averages(viewer.top_month);
}

void draw_block_average_line(int16_t row, int16_t first) {
    int32_t last = first + block_months - 1;
    if (last > run.report_last_month) last = run.report_last_month;
    int32_t gain = 0;
    // block_average also sets gain, so it has to run before the colour and the text below are
    // made.
    const int32_t minutes = block_average(first, gain);
    put_at(row + 1, 1, COLOUR_PLAIN, block_line_text(first, low16(last), minutes).c_str());
    put_at(row + 1, 49, value_colour(gain), gain_text(gain).c_str());
}

void draw_block_averages(int16_t first) {
    const int16_t row = run.addin_layout ? 16 : 17;
    draw_block_average_line(row, first);
    if (first + block_months <= run.report_last_month)
        draw_block_average_line(static_cast<int16_t>(row + 1), static_cast<int16_t>(first + block_months));
}

void draw_summary() {
    const int16_t n = run.addin_layout ? 7 : 10;
    for (int16_t i = 0; i < n; ++i) {
        const int32_t col = 1 + ((i == 1 || (i == 0 && run.addin_layout)) ? 1 : 0);
        put_store_row(14 + i, col, run.summary_row + i);
    }
    // Comes last because it writes over summary rows: the standard layout fills rows 14 to 23 and
    // the averages go to 18 and 19.
    draw_block_averages(viewer.top_month);
}

void clear_viewer_area() {
    if (!run.addin_layout) {
        clear_screen();
        return;
    }
    // The add-in layout blanks 63 columns of 20 rows and leaves the rest of the screen alone.
    char spaces[64];
    std::memset(spaces, ' ', 63);
    spaces[63] = '\0';
    for (int32_t row = 1; row <= 20; ++row) put_at(row, 1, COLOUR_PLAIN, spaces);
}

void show_trace_row(int16_t m) {
    run.report_channels = CHANNEL_STORE;
    run.row_month = m;
    build_month_row(m);
    // A month in view replaces just its own row: with top month 20, slot 25 goes to row 7.
    // Otherwise, or while top_month is -1, the table is redrawn from m and the clamped slot is
    // kept.
    const int32_t d = m - viewer.top_month;
    if (viewer.top_month != -1 && d >= 0 && d <= 11)
        put_store_row(d + 2, 2, m);
    else
        viewer.top_month = draw_month_rows(m);
    console_present();
}
