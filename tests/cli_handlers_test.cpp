/*
 * Checks the command-line options one by one through the state they leave behind. Each case is a
 * list of arguments, whether the parser should accept it, and a check on the globals run and
 * parser. run_cases resets that state before every case, so cases do not depend on each other,
 * while options within one case act in order. The expected month numbers fit slots counted from
 * January 1980, with today in July 1996.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/parser_state.h"
#include "tests/cli_test_support.h"
#include "core/run_state.h"

namespace {

using cli_test::Args;
using cli_test::fresh_run;

// Rejected cases pass nullptr as the check, since only the refusal itself is tested for them.
struct HandlerCase {
    std::vector<std::string> args;
    bool accepted;
    std::function<void()> check;  // run when accepted
};

// The day argument sets the day of the month that fresh_run starts from; 15 suits all cases but
// the closing-day ones on the 25th.
void run_cases(const std::vector<HandlerCase>& cases, int16_t day = 15) {
    for (const auto& c : cases) {
        fresh_run(day);
        Args a(c.args);
        // Only the last argument labels a failure, so cases that differ in earlier arguments can
        // show the same name.
        const std::string name = c.args.empty() ? "" : c.args.back();
        EXPECT_EQ(a.collect() == 0, c.accepted) << name;
        // An empty std::function throws when called, so the check is tested before use.
        if (c.accepted && c.check) {
            SCOPED_TRACE(name);
            c.check();
        }
    }
}

// The digit after -K is not the stored index: 1, 2, 3 and 4 become 0, 2, 1 and 3. Only the first
// character counts, so -K12 is read as -K1 and the X of -K3X is ignored, but a missing or unknown
// digit is refused.
TEST(Handlers, TariffClass) {
    run_cases({
        {{"-K1"}, true, [] { EXPECT_EQ(run.tariff_class, 0); }},
        {{"-K2"}, true, [] { EXPECT_EQ(run.tariff_class, 2); }},
        {{"-K3X"}, true, [] { EXPECT_EQ(run.tariff_class, 1); }},
        {{"-K4"}, true, [] { EXPECT_EQ(run.tariff_class, 3); }},
        {{"-K12"}, true, [] { EXPECT_EQ(run.tariff_class, 0); }},
        {{"-K0"}, false, nullptr},
        {{"-K5"}, false, nullptr},
        {{"-KX"}, false, nullptr},
        {{"-K"}, false, nullptr},
    });
}

// A bare -M means day 31, the end of the month. Text after a comma is ignored, while 0, 32, a
// letter or a five-digit number is refused.
TEST(Handlers, ClosingDay) {
    run_cases({
        {{"-M"}, true, [] { EXPECT_EQ(run.closing_day, 31); }},
        {{"-M20,junk"}, true, [] { EXPECT_EQ(run.closing_day, 20); }},
        {{"-M0"}, false, nullptr},
        {{"-M32"}, false, nullptr},
        {{"-MX"}, false, nullptr},
        {{"-M12345"}, false, nullptr},
    });
    // On the 25th a closing day before it moves today into the next billing month, once per option.
    run_cases(
        {
            {{"-M20"}, true, [] { EXPECT_EQ(run.current_month, 199); }},
            {{"-M25"}, true, [] { EXPECT_EQ(run.current_month, 198); }},
            {{"-M20", "-M10"}, true, [] { EXPECT_EQ(run.current_month, 200); }},
        },
        25);
}

// The date is yymmdd and becomes a billing month slot. Today itself is the latest date accepted,
// and short or non-numeric dates are refused.
TEST(Handlers, StartDate) {
    run_cases({
        {{"-S950101"}, true,
         [] {
             // January 1995 is 15 years after January 1980, so its slot is 15 * 12 = 180. Day 99
             // in the next case lies past the closing day and gives 181. December 1995 is slot
             // 191, and the 11th falls into 192 only when -M10 was read before -S.
             EXPECT_EQ(run.first_month, 180);
             EXPECT_EQ(run.start_given, 1);
             EXPECT_EQ(run.start_date.year, 1995);
         }},
        {{"-S950199"}, true, [] { EXPECT_EQ(run.first_month, 181); }},  // the day is not validated
        {{"-S960715"}, true, [] { EXPECT_EQ(run.first_month, 198); }},
        {{"-S960716"}, false, nullptr},  // after today
        {{"-S960801"}, false, nullptr},
        {{"-S790101"}, false, nullptr},  // 2079
        {{"-S951301"}, false, nullptr},
        {{"-S9501"}, false, nullptr},
        {{"-S9"}, false, nullptr},
        {{"-S95a101"}, false, nullptr},
        // -S takes the closing day in force when it is read.
        {{"-M10", "-S951211"}, true, [] { EXPECT_EQ(run.first_month, 192); }},
        {{"-S951211", "-M10"}, true, [] { EXPECT_EQ(run.first_month, 191); }},
    });
}

// An option has the form -T kind, column, text. The kind may be empty, 0 or 1, the column counts
// from 1, and everything after the second comma is text, further commas and spaces included. The
// text must have 1 to 81 bytes.
TEST(Handlers, AccessPoints) {
    run_cases({
        {{"-K3", "-T0,34,06-123-4567"}, true,
         [] {
             // Column 34 is stored as 33. Under -K3 kind 0 gets units of 120 and 90 seconds and
             // counts as own, while kind 1 in the next case gets 240 and 180 and counts as local.
             const AccessPoint& ap = run.access_points[0];
             EXPECT_EQ(ap.column, 33);
             EXPECT_STREQ(ap.text, "06-123-4567");
             EXPECT_EQ(ap.window_unit_secs, 120);
             EXPECT_EQ(ap.day_unit_secs, 90);
             EXPECT_EQ(run.ap_own_count, 1);
             EXPECT_EQ(run.ap_local_count, 0);
         }},
        {{"-K3", "-T1,47,Road-2"}, true,
         [] {
             EXPECT_EQ(run.access_points[0].window_unit_secs, 240);
             EXPECT_EQ(run.access_points[0].day_unit_secs, 180);
             EXPECT_EQ(run.ap_local_count, 1);
         }},
        {{"-T0,34,06-123-4567"}, true,
         [] {
             // Without -K3 the same kind 0 gets 240 and 180 seconds, and neither counter moves.
             EXPECT_EQ(run.access_points[0].window_unit_secs, 240);
             EXPECT_EQ(run.access_points[0].day_unit_secs, 180);
             EXPECT_EQ(run.ap_own_count + run.ap_local_count, 0);
         }},
        {{"-T,34,X"}, true, [] { EXPECT_EQ(run.access_point_count, 1); }},
        {{"-T1,5,a,b c"}, true, [] { EXPECT_STREQ(run.access_points[0].text, "a,b c"); }},
        {{"-T0,1," + std::string(81, 's')}, true, [] { EXPECT_EQ(std::string(run.access_points[0].text).size(), 81u); }},
        {{"-T0,1," + std::string(82, 's')}, false, nullptr},
        {{"-T2,34,X"}, false, nullptr},
        {{"-T0,0,X"}, false, nullptr},
        {{"-T0,34,"}, false, nullptr},
        {{"-T0,34"}, false, nullptr},
        {{"-T0"}, false, nullptr},
        {{"-T"}, false, nullptr},
        {{"-TX,34,X"}, false, nullptr},
        {{"-T0,3x,X"}, false, nullptr},
    });
    // Twelve points fit and the same text may be repeated; the thirteenth is refused.
    std::vector<std::string> twelve(12, "-T0,1,X");
    run_cases({{twelve, true, [] { EXPECT_EQ(run.access_point_count, 12); }}});
    twelve.push_back("-T0,1,Y");
    run_cases({{twelve, false, nullptr}});
}

// Columns are compared as stored, counted from 0 with -1 for an absent one. used must still be 0,
// as parsing options alone matches no log lines.
void expect_format(int i, int16_t date, int16_t start, int16_t end, int16_t duration, int16_t source) {
    const FormatEntry& f = run.formats[i];
    EXPECT_EQ(f.date_col, date);
    EXPECT_EQ(f.start_col, start);
    EXPECT_EQ(f.end_col, end);
    EXPECT_EQ(f.duration_col, duration);
    EXPECT_EQ(f.source, source);
    EXPECT_EQ(f.used, 0);
}

// The fields are date, start, end and duration columns, counted from 1. The date is required,
// along with exactly two of the other three: one alone is too few, and all three together are
// refused. A fifth field is ignored, but a zero, a letter or a five-digit number in a used field
// is refused.
TEST(Handlers, FormatsByColumns) {
    run_cases({
        {{"-C3,13,,23"}, true, [] { expect_format(0, 2, 12, -1, 22, -1); }},
        {{"-C3,13,20"}, true, [] { expect_format(0, 2, 12, 19, -1, -1); }},
        {{"-C3,13,20,"}, true, [] { expect_format(0, 2, 12, 19, -1, -1); }},
        {{"-C3,,20,23"}, true, [] { expect_format(0, 2, -1, 19, 22, -1); }},
        {{"-C3,,20,23,junk"}, true, [] { expect_format(0, 2, -1, 19, 22, -1); }},
        {{"-C3,13"}, false, nullptr},
        {{"-C3,13,20,23"}, false, nullptr},
        {{"-C3,13,,"}, false, nullptr},
        {{"-C3"}, false, nullptr},
        {{"-C"}, false, nullptr},
        {{"-C0,13,,23"}, false, nullptr},
        {{"-C3,0,,23"}, false, nullptr},
        {{"-C12345,13,,23"}, false, nullptr},
        {{"-C3,1x,,23"}, false, nullptr},
        {{"-C,13,,23"}, false, nullptr},
        {{"-C3,13,0"}, false, nullptr},
        {{"-C3,13,2x"}, false, nullptr},
        {{"-C3,13,,0"}, false, nullptr},
        {{"-C3,13,,2x"}, false, nullptr},
    });
}

// -F takes a number from 1 to 9 and copies that built-in format, with the source stored as the
// number less one. A bare -F asks for all formats instead, and a numbered -F after it adds no
// entry. Entries keep the order of the options, so -F2 after a -C lands in place 1.
TEST(Handlers, FormatsByNumber) {
    run_cases({
        {{"-F1"}, true,
         [] {
             expect_format(0, 2, -1, 11, 20, 0);
             EXPECT_EQ(run.format_count, 1);
         }},
        {{"-F9,rest"}, true, [] { expect_format(0, 30, 43, 53, -1, 8); }},
        {{"-F"}, true, [] { EXPECT_EQ(run.all_formats, 1); }},
        {{"-F,"}, true, [] { EXPECT_EQ(run.all_formats, 1); }},
        {{"-F", "-F3"}, true, [] { EXPECT_EQ(run.format_count, 0); }},
        {{"-C3,13,,23", "-F2"}, true, [] { expect_format(1, 2, 12, -1, 23, 1); }},
        {{"-F10"}, false, nullptr},
        {{"-F0"}, false, nullptr},
        {{"-F1X"}, false, nullptr},
    });
    // -C and -F share twelve places.
    std::vector<std::string> args(6, "-F1");
    // Six of each option fill the twelve places, which also shows that equal entries are kept and
    // not merged.
    for (int i = 0; i < 6; ++i) args.push_back("-C3,13,,23");
    run_cases({{args, true, [] { EXPECT_EQ(run.format_count, 12); }}});
    // Either option must fail as the thirteenth; pop_back returns the list to twelve for the next
    // try.
    for (const char* thirteenth : {"-F1", "-C3,13,,23"}) {
        args.push_back(thirteenth);
        run_cases({{args, false, nullptr}});
        args.pop_back();
    }
}

TEST(Handlers, OutputModes) {
    // The table origin of row 3 and column 13 goes with the narrow layout in all cases that use
    // this helper. The mode is a parameter because -P0 before -P2 adds the text output to it.
    auto expect_addin = [](int16_t mode) {
        EXPECT_EQ(run.output_mode, mode);
        EXPECT_EQ(run.addin_layout, 1);
        EXPECT_EQ(run.table_row_origin, 3);
        EXPECT_EQ(run.table_col_origin, 13);
    };
    run_cases({
        {{"-P0"}, true,
         [] {
             // -P0 and -P1 each set their own output bit, so giving both makes 3. Only -P1 turns
             // console_help on.
             EXPECT_EQ(run.output_mode, OUTPUT_TEXT);
             EXPECT_EQ(parser.console_help, 0);
         }},
        {{"-P1"}, true,
         [] {
             EXPECT_EQ(run.output_mode, OUTPUT_VIEWER);
             EXPECT_EQ(parser.console_help, 1);
         }},
        {{"-P0", "-P1"}, true, [] { EXPECT_EQ(run.output_mode, 3); }},
        {{"-P0", "-P2"}, true, [=] { expect_addin(3); }},
        {{"-P"}, true, [=] { expect_addin(1); }},
        {{"-Psi"}, true, [=] { expect_addin(1); }},
        {{"-pSi"}, true, [=] { expect_addin(1); }},
        {{"-\x83\xD5"}, true, [=] { expect_addin(1); }},
        {{"-\x95\xF3\x93\x87menu"}, true, [=] { expect_addin(1); }},
        {{"-P3"}, true,
         [] {
             // -P3 sets both outputs and the narrow layout at once but leaves the column origin at
             // 0, unlike -P2.
             EXPECT_EQ(run.output_mode, 3);
             EXPECT_EQ(run.addin_layout, 1);
             EXPECT_EQ(run.table_col_origin, 0);
         }},
        {{"-P2", "-P1"}, true,
         [] {
             // The later -P1 switches the layout back to wide.
             EXPECT_EQ(run.addin_layout, 0);
             EXPECT_EQ(run.table_col_origin, 13);  // -P1 does not reset the origin
         }},
        {{"-P4"}, false, nullptr},
        {{"-PX"}, false, nullptr},
        {{"-Ps"}, false, nullptr},
        {{"-\x83"}, false, nullptr},  // half of the host's key
    });
}

// The three plain flags are independent of each other. -LX and -HP are accepted without selecting
// any output.
TEST(Handlers, FlagsAndHelp) {
    run_cases({
        {{"-I", "-_", "-^"}, true,
         [] {
             EXPECT_EQ(run.listing, 1);
             EXPECT_EQ(run.trace, 1);
             EXPECT_EQ(run.history_enabled, 1);
         }},
        {{"-LX", "-HP"}, true, [] { EXPECT_EQ(run.output_mode, 0); }},
        {{"-H"}, true,
         [] {
             // -H asks for help 2 and -? for help 1, in either letter case; a 0 after them turns
             // the interactive form off.
             EXPECT_EQ(parser.help_request, 2);
             EXPECT_EQ(parser.help_interactive, 1);
         }},
        {{"-H", "-?0"}, true,
         [] {
             // The later help option wins and replaces both fields, as the reversed pair in the
             // next case confirms.
             EXPECT_EQ(parser.help_request, 1);
             EXPECT_EQ(parser.help_interactive, 0);
         }},
        {{"-?", "-h0"}, true,
         [] {
             EXPECT_EQ(parser.help_request, 2);
             EXPECT_EQ(parser.help_interactive, 0);
         }},
    });
}

}  // namespace
