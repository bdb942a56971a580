/*
 * Builds the result rows piece by piece through report_emit. write_result_table chooses the
 * channels and the target row, then calls build_month_row for the slots of the evaluated range.
 * The summary reuses the same builder with -1, so the average row lines up with the months.
 */
#include "report/result_rows.h"

#include <cstdio>
#include <string>

#include "core/colours.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "core/wrap.h"
#include "report/evaluation.h"
#include "report/report_store.h"

std::string share_text(int32_t window_minutes, int32_t total_minutes) {
    if (total_minutes == 0) return "---";
    const int16_t p = window_share(window_minutes, total_minutes);
    // The percent sign is dropped here to stay within three columns.
    if (p >= 100) return "100";
    char text[8];
    std::snprintf(text, sizeof text, "%2d%%", p);
    return text;
}

std::string verdict_text(int32_t gain) {
    if (gain > 0) return " (^^)         ";
    if (gain == 0) return " (--) ｱﾄ ---分";
    char text[32];
    std::snprintf(text, sizeof text, " (__; ｱﾄ%4ld分", static_cast<long>(breakeven_minutes(gain)));
    return text;
}

void build_month_row(int16_t m) {
    const MonthFigures f = m == -1 ? average_figures() : month_figures(m);
    const long w = f.window_minutes;
    const long t = f.total_minutes;

    // Opening with an empty text clears what the store row held, so a month can be built a second
    // time.
    report_emit(COLOUR_PLAIN, EMIT_NEW_ROW, "");
    if (m == -1)
        emit_text("月 平均");
    else
        emit_format(COLOUR_PLAIN, 0, "%04d.%02d", slot_year(m), slot_month(m));

    if (!run.addin_layout) {
        // The two texts need different slots: both pointers are read in one call, and a shared
        // slot would show the total twice.
        const char* w_hm = format_hm(f.window_minutes, 1);
        const char* t_hm = format_hm(f.total_minutes, 0);
        emit_format(COLOUR_PLAIN, 0, " %5ld分(%s)/%5ld分(%s)", w, w_hm, t, t_hm);
    } else if (run.hm_toggle == 0) {
        emit_format(COLOUR_PLAIN, 0, " %5ld分/%5ld分", w, t);
    } else {
        const char* w_hm = format_hm(f.window_minutes, 1);
        const char* t_hm = format_hm(f.total_minutes, 0);
        emit_format(COLOUR_PLAIN, 0, " %s/%s", w_hm, t_hm);
    }

    emit_format(COLOUR_PLAIN, 0, " (%s)%5d \\", share_text(f.window_minutes, f.total_minutes).c_str(),
                low16(f.window_units));

    // A piece has one colour, so gain, slash and best go out separately.
    emit_format(value_colour(f.gain), 0, "%5ld", static_cast<long>(f.gain));
    emit_text("/");
    emit_format(value_colour(f.best), 0, "%5ld", static_cast<long>(f.best));
    emit_text(verdict_text(f.gain).c_str());
    report_emit(COLOUR_PLAIN, EMIT_END_LINE, "");
}

void write_result_table() {
    if ((run.output_mode & OUTPUT_TEXT) && run.text_out) {
        TextStream& out = *run.text_out;
        stream_puts(out, "\n-- 計算結果表示 --\n\n");
        if (run.addin_layout)
            stream_puts(out, "  年 月   適用 /  通話  割合  度数   損得/ 最高 判定   元取  \n");
        else
            stream_puts(out, "  年 月    適用時間     /   通話時間      割合  度数   損得/ 最高 判定   元取  \n");
    }
    run.report_channels = CHANNEL_TEXT | CHANNEL_STORE;
    // With the cursor at -1, report_emit stores each row at run.row_month, which the loop sets to
    // the month's slot.
    run.row_cursor = -1;
    for (int m = run.eval_first; m <= run.eval_last; ++m) {
        // Under the step display with the viewer alone, months with calls already stand in the store.
        const bool built_already = run.trace && run.month_table[m].call_secs != 0 &&
                                   !(run.output_mode & OUTPUT_TEXT) && m != run.eval_last;
        if (built_already) continue;
        run.row_month = static_cast<int16_t>(m);
        build_month_row(static_cast<int16_t>(m));
    }
}
