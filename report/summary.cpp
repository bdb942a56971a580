/*
 * Writes the closing block of the report below the month rows. write_summary sets the channels and
 * the first row, then calls the helpers in display order; each line they end on the store channel
 * moves run.row_cursor down by one. The order of calls therefore fixes where each line stands in
 * the store.
 */
#include "report/summary.h"

#include <cstdio>
#include <string>

#include "core/colours.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "report/evaluation.h"
#include "report/figure_text.h"
#include "report/report_store.h"
#include "report/result_rows.h"

namespace {

void begin_line() { report_emit(COLOUR_PLAIN, EMIT_NEW_ROW, ""); }
void end_line() { report_emit(COLOUR_PLAIN, EMIT_END_LINE, ""); }

// A line of n copies of c, as a piece of its own row.
void emit_rule(char c, size_t n) { report_emit(COLOUR_PLAIN, EMIT_NEW_ROW + EMIT_END_LINE, std::string(n, c).c_str()); }

void write_counts_line() {
    begin_line();
    emit_format(COLOUR_GAIN, 0, " << 得した月数 %3dヶ月、", run.gain_months);
    emit_format(COLOUR_LOSS, 0, "損した月数 %3dヶ月、", run.loss_months);
    emit_format(COLOUR_PLAIN, 0, "総計 \\%6ld >> ", static_cast<long>(grand_total()));
    end_line();
}

void write_block_lines() {
    // Text only, so the varying number of blocks does not shift the store rows. The setting is not
    // restored here; write_summary sets the channels again afterwards.
    run.report_channels = CHANNEL_TEXT;
    for (int b = run.eval_first; b <= run.eval_last; b += block_months) {
        int32_t gain = 0;
        const int32_t minutes = block_average(static_cast<int16_t>(b), gain);
        const int last = b + block_months - 1 < run.eval_last ? b + block_months - 1 : run.eval_last;
        begin_line();
        emit_text(block_line_text(static_cast<int16_t>(b), static_cast<int16_t>(last), minutes).c_str());
        report_emit(value_colour(gain), 0, gain_text(gain).c_str());
        end_line();
    }
}

void write_recent_average() {
    begin_line();
    int32_t gain = 0;
    int16_t months = 0;
    const int32_t minutes = recent_average(gain, months);
    if (months <= 0) {
        // Without earlier months a blank line is still emitted, so the lines below keep their
        // rows.
        emit_text(std::string(60, ' ').c_str());
    } else {
        // The months end before the current one: with eval_last 20 and months 3, slots 17 to 19
        // are named.
        emit_format(COLOUR_PLAIN, 0, " 最近%2dヶ月平均(%2d月～%2d月)は %5ld 分(%s) ", months,
                    slot_month(static_cast<int16_t>(run.eval_last - months)),
                    slot_month(static_cast<int16_t>(run.eval_last - 1)), static_cast<long>(minutes),
                    format_hm(minutes, 0));
        report_emit(value_colour(gain), 0, gain_text(gain).c_str());
    }
    end_line();
}

void write_forecasts() {
    int32_t this_charge = 0;
    const int32_t this_minutes = forecast_this_month(this_charge);
    int32_t pace_charge = 0;
    int16_t pace_span = 0;
    const int32_t pace_minutes = forecast_recent_pace(pace_charge, pace_span);
    // The pace includes the current month: with eval_last 20 and pace_span 3 it starts at slot 18.
    const int16_t pace_start = slot_month(static_cast<int16_t>(run.eval_last - pace_span + 1));

    // The narrow layout puts both forecasts on one row, the wide one gives each its own.
    if (run.addin_layout) {
        begin_line();
        emit_format(COLOUR_PLAIN, 0, " 今月予想 今月ﾍﾟｰｽ:%5ld分,", static_cast<long>(this_minutes));
        forecast_verdict(this_charge);
        emit_format(COLOUR_PLAIN, 0, ",%2d月から:%5ld 分,", pace_start, static_cast<long>(pace_minutes));
        forecast_verdict(pace_charge);
        end_line();
        return;
    }
    begin_line();
    emit_format(COLOUR_PLAIN, 0, "   今月  のペースだと、%5ld 分使って、", static_cast<long>(this_minutes));
    forecast_verdict(this_charge);
    end_line();

    begin_line();
    emit_format(COLOUR_PLAIN, 0, " %2d月からのペースだと、%5ld 分使って、", pace_start, static_cast<long>(pace_minutes));
    forecast_verdict(pace_charge);
    end_line();
}

}  // namespace

std::string block_line_text(int16_t first, int16_t last, int32_t minutes) {
    char text[REPORT_PIECE_BYTES];
    std::snprintf(text, sizeof text, " %02d年%02d月～%02d年%02d月の月平均は %5ld 分(%s) ", slot_year2(first),
                  slot_month(first), slot_year2(last), slot_month(last), static_cast<long>(minutes),
                  format_hm(minutes, 0));
    return text;
}

// The wording carries the sign, so a loss is printed as a positive amount: -350 shows 350 with the
// loss text.
std::string gain_text(int32_t gain) {
    if (gain == 0) return "  損得 なし ";
    char text[REPORT_PIECE_BYTES];
    if (gain > 0)
        std::snprintf(text, sizeof text, "\\%5ld お得 ", static_cast<long>(gain));
    else
        std::snprintf(text, sizeof text, "\\%5ld ｿﾝ.. ", static_cast<long>(neg32(gain)));
    return text;
}

void write_dash_line() {
    // No row is taken in the narrow layout, so the lines that follow move up by one.
    if (run.addin_layout) return;
    emit_rule('-', 60);
}

// A charge of 2000 against a fee of 1800 gives a gain of 200; a charge of 1500 gives -300, shown
// as 300 with the loss wording and colour.
void forecast_verdict(int32_t charge) {
    const int32_t g = sub32(charge, run.fee);
    const int16_t colour = value_colour(g);
    if (g == 0) {
        emit_text(run.addin_layout ? "損得なし" : "ﾌｯヽ('ー`)ﾉ ｵﾝﾅｼﾞ... ");
        return;
    }
    emit_format(colour, 0, "\\%5ld", static_cast<long>(g > 0 ? g : neg32(g)));
    if (run.addin_layout)
        emit_text(g > 0 ? "得" : "ｿﾝ");
    else
        emit_text(g > 0 ? " もお得！ (^^) " : " ｿﾝするよ (__; ");
}

void write_summary() {
    run.report_channels = CHANNEL_TEXT | CHANNEL_STORE;
    run.report_first_month = run.eval_first;
    run.report_last_month = run.eval_last;

    int16_t row = static_cast<int16_t>(run.eval_last + 1);
    // Short ranges are padded to 12 month rows: with eval_last 14 and eval_span 5, row 15 becomes
    // 15 + 12 - 5 = 22.
    if (run.eval_span < 12) row = static_cast<int16_t>(row + 12 - run.eval_span);
    // Replaces the -1 left by write_result_table; from here on each ended store line advances the
    // cursor.
    run.row_cursor = row;
    run.summary_row = row;

    emit_rule('=', run.addin_layout ? 61 : 80);
    build_month_row(-1);
    write_counts_line();
    write_dash_line();
    write_block_lines();

    // The store gets two blank rows where the text output has the block averages.
    run.report_channels = CHANNEL_STORE;
    report_emit(COLOUR_PLAIN, EMIT_NEW_ROW + EMIT_END_LINE, "");
    report_emit(COLOUR_PLAIN, EMIT_NEW_ROW + EMIT_END_LINE, "");

    run.report_channels = CHANNEL_TEXT | CHANNEL_STORE;
    write_recent_average();
    write_dash_line();
    write_forecasts();
}
