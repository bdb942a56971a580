/*
 * Applies command-line options, one handler to an option: the text is parsed, the result stored in
 * run or parser, and ACCEPTED or FAULTY returned. Number fields go through parse_number_field,
 * which moves a cursor along the text and reports how the field ended. Some handlers read settings
 * that others write, such as the tariff class and the current month, so the order of the calls
 * matters.
 */
#include <cstring>
#include <string>

#include "cli/help_screens.h"
#include "cli/options.h"
#include "cli/parser_state.h"
#include "cli/pixel_options.h"
#include "console/console.h"
#include "core/cp932.h"
#include "core/dates.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/recognise.h"
#include "viewer/draw.h"
#include "viewer/popup_window.h"
#include "viewer/window_tables.h"

namespace {

constexpr int16_t ACCEPTED = 0;
constexpr int16_t FAULTY = 1;

// A column field: a value of at least 1, or left out (empty).
bool column_or_empty(int32_t value, int16_t status, bool& left_out) {
    left_out = status == NUMBER_EMPTY;
    return left_out || value >= 1;
}

}  // namespace

int16_t handle_addin(const char*) {
    run.output_mode = static_cast<int16_t>(run.output_mode | OUTPUT_VIEWER);
    run.addin_layout = 1;
    run.table_row_origin = 3;
    run.table_col_origin = 13;
    return ACCEPTED;
}

int16_t handle_accepted(const char*) { return ACCEPTED; }

int16_t handle_pager(const char* t) {
    // t[1] is read only after t[0] matched a letter, so an empty text is not read past its
    // terminator.
    if (t[0] == '\0' || ((t[0] == 'S' || t[0] == 's') && (t[1] == 'I' || t[1] == 'i'))) return handle_addin(t);
    switch (t[0]) {
    case '0':
        run.output_mode = static_cast<int16_t>(run.output_mode | OUTPUT_TEXT);
        return ACCEPTED;
    case '1':
        run.output_mode = static_cast<int16_t>(run.output_mode | OUTPUT_VIEWER);
        run.addin_layout = 0;
        parser.console_help = 1;
        return ACCEPTED;
    case '2':
        return handle_addin(t);
    case '3':
        run.output_mode = OUTPUT_VIEWER | OUTPUT_TEXT;
        run.addin_layout = 1;
        return ACCEPTED;
    default:
        return FAULTY;
    }
}

// Takes the date, start, end and duration columns, counted from 1 and stored from 0, with -1 for
// the one left out. "1,10,19" gives 0, 9 and 18 with duration -1; "1,10,,28" gives 0 and 9, end -1
// and duration 27.
int16_t handle_columns(const char* t) {
    if (run.format_count >= MAX_FORMATS) return FAULTY;
    std::string text;
    command_line_text(t, text);
    const char* cursor = text.c_str();
    int16_t status = 0;
    const int32_t n1 = parse_number_field(cursor, status);
    if (status != NUMBER_COMMA || n1 < 1) return FAULTY;

    bool out2 = false, out3 = false, out4 = false;
    const int32_t n2 = parse_number_field(cursor, status);
    if (!column_or_empty(n2, status, out2) || (!out2 && status != NUMBER_COMMA)) return FAULTY;

    const int32_t n3 = parse_number_field(cursor, status);
    if (!column_or_empty(n3, status, out3) || (!out3 && status != NUMBER_COMMA && status != NUMBER_END))
        return FAULTY;

    int32_t n4 = 0;
    if (!out3 && status == NUMBER_END) {
        out4 = true;  // n3 ended the text
    } else {
        n4 = parse_number_field(cursor, status);
        if (!column_or_empty(n4, status, out4) || (!out4 && status != NUMBER_COMMA && status != NUMBER_END))
            return FAULTY;
    }
    // Two of start, end and duration are enough to give the third, so all three together or one
    // alone are refused.
    if (int{out2} + int{out3} + int{out4} != 1) return FAULTY;

    FormatEntry& f = run.formats[run.format_count];
    f.date_col = low16(n1 - 1);
    f.start_col = out2 ? int16_t{-1} : low16(n2 - 1);
    f.end_col = out3 ? int16_t{-1} : low16(n3 - 1);
    f.duration_col = out4 ? int16_t{-1} : low16(n4 - 1);
    f.source = -1;
    f.used = 0;
    ++run.format_count;
    return ACCEPTED;
}

int16_t handle_format(const char* t) {
    // Once all formats are wanted, a further number adds nothing and is not even parsed.
    if (run.all_formats) return ACCEPTED;
    std::string text;
    command_line_text(t, text);
    const char* cursor = text.c_str();
    int16_t status = 0;
    const int32_t n = parse_number_field(cursor, status);
    if (status == NUMBER_EMPTY) {
        run.all_formats = 1;
        return ACCEPTED;
    }
    if (status < 0) return FAULTY;
    const int16_t rows = log_source_count();
    for (int16_t row = 0; row < rows; ++row) {
        // append_format gets the row index, not the number typed; a number without a row is
        // faulty.
        if (log_sources[row].number != n) continue;
        return append_format(row) < 0 ? FAULTY : ACCEPTED;
    }
    return FAULTY;
}

// Takes the kind of rates (1 for local, 0 or empty for the class's own), a column and a text.
// "1,20,AB,C" stores local rates, column 19 and the text "AB,C".
int16_t handle_access_point(const char* t) {
    if (run.access_point_count >= MAX_ACCESS_POINTS) return FAULTY;
    const char* cursor = t;
    int16_t status = 0;
    int32_t n = parse_number_field(cursor, status);
    if (status == NUMBER_EMPTY)
        n = 0;
    else if (status != NUMBER_COMMA)
        return FAULTY;
    const int32_t c = parse_number_field(cursor, status);
    if (status != NUMBER_COMMA) return FAULTY;
    // The text is the rest after the comma that ended the column, commas included, as it
    // is compared with the log lines.
    std::string text;
    command_line_text(cursor, text);
    const size_t length = text.size();
    // The length is that of the converted text, and these checks stand before the first write to
    // the table, so a refused option leaves it unchanged.
    if ((n != 0 && n != 1) || c < 1 || length == 0 || length > ACCESS_TEXT_CAPACITY) return FAULTY;

    // The rates are copied from the class set at this moment; a later handle_class does not change
    // them.
    const TariffClass& row = tariff_classes[run.tariff_class];
    AccessPoint& ap = run.access_points[run.access_point_count];
    if (n == 1) {
        ap.window_unit_secs = row.local_window_unit_secs;
        ap.day_unit_secs = row.local_day_unit_secs;
        // initialise_run takes the local break-even unit only if this count is above 0 and
        // ap_own_count is 0.
        if (is_adjacent_class()) ++run.ap_local_count;
    } else {
        ap.window_unit_secs = row.window_unit_secs;
        ap.day_unit_secs = row.day_unit_secs;
        if (is_adjacent_class()) ++run.ap_own_count;
    }
    ap.local_rates = static_cast<int16_t>(n);
    ap.column = low16(c - 1);
    std::memcpy(ap.text, text.c_str(), length + 1);
    ++run.access_point_count;
    return ACCEPTED;
}

int16_t handle_class(const char* t) {
    // Options 2 and 3 stand in the opposite order in tariff_classes: 2 picks row 2 and 3 picks row
    // 1.
    static const int16_t class_rows[4] = {0, 2, 1, 3};
    const int32_t n = parse_digits(t, 1);
    if (n < 1 || n > 4) return FAULTY;
    run.tariff_class = class_rows[n - 1];
    return ACCEPTED;
}

int16_t handle_start(const char* t) {
    // Each field is read only when the one before it was two digits, so a short text is
    // never read past its end.
    int32_t field[3];
    for (int i = 0; i < 3; ++i) {
        field[i] = parse_digits(t + 2 * i, 2);
        if (field[i] < 0) return FAULTY;
    }
    run.start_date.year = static_cast<int16_t>(field[0]);
    run.start_date.month = static_cast<int16_t>(field[1]);
    run.start_date.day = static_cast<int16_t>(field[2]);
    if (normalise_year_month(run.start_date) != 0) return FAULTY;
    run.first_month = billing_month_index(run.start_date);
    // A start beyond the current billing month is refused, and within that month one on a later
    // day than today's. handle_closing_day may already have moved current_month on.
    if (run.first_month > run.current_month) return FAULTY;
    if (run.first_month == run.current_month && run.start_date.day > run.today.day) return FAULTY;
    run.start_given = 1;
    return ACCEPTED;
}

int16_t handle_closing_day(const char* t) {
    const char* cursor = t;
    int16_t status = 0;
    int32_t day = parse_number_field(cursor, status);
    if (status == NUMBER_EMPTY)
        day = 31;
    else if (status < 0)
        return FAULTY;
    if (day < 1 || day > 31) return FAULTY;
    run.closing_day = static_cast<int16_t>(day);
    // Past the closing day, today counts towards the next month's bill: with closing day 20 on the
    // 25th, current_month goes up by one. With 31 it stays.
    if (run.today.day > run.closing_day) run.current_month = add16(run.current_month, 1);
    return ACCEPTED;
}

int16_t handle_listing(const char*) {
    run.listing = 1;
    return ACCEPTED;
}

int16_t handle_history(const char*) {
    run.history_enabled = 1;
    return ACCEPTED;
}

int16_t handle_trace(const char*) {
    run.trace = 1;
    return ACCEPTED;
}

int16_t handle_help(const char* t) {
    // Only a leading 0 turns interaction off; an empty text leaves it on. The request is just
    // noted here, in the same field handle_summary writes, so the later of the two options wins.
    parser.help_interactive = t[0] == '0' ? 0 : 1;
    parser.help_request = 2;
    return ACCEPTED;
}

int16_t handle_summary(const char* t) {
    parser.help_interactive = t[0] == '0' ? 0 : 1;
    parser.help_request = 1;
    return ACCEPTED;
}

// Does not return to its caller: both branches leave through exit_program, with status 1 only when
// the console cannot start.
int16_t handle_portrait(const char*) {
    if (start_png_screens()) {  // the portrait drawn into the picture
        if (!console_start(false)) exit_program(1);
        int16_t row = 2;
        for (const ColouredLine* e = portrait_table; e->colour != -1; ++e, ++row) {
            locate(row, 5);
            put_coloured(e->colour, e->text);
        }
        prompt_key();
        console_stop();
        exit_program(0);
    }
    clear_screen();
    print_text_table(portrait_table, 1);
    prompt_key();  // flushes the streams first
    clear_screen();
    exit_program(0);
}
