#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/long_options.h"
#include "cli/parser.h"
#include "cli/parser_state.h"
#include "tests/cli_test_support.h"
#include "core/dates.h"
#include "core/run_state.h"

namespace {

using cli_test::Args;
using cli_test::collect;
using cli_test::fresh_run;

struct LongOptions : ::testing::Test {
    void SetUp() override {
        fresh_run();  // today 1996-07-15
        forget_call_dates();
    }
};

TEST_F(LongOptions, AsOfDateForms) {
    struct Case {
        const char* text;
        AsOfParse result;
        DateYMD date;
    };
    // The form is judged before the calendar: "1998-3-15" lacks a digit and is no date at all,
    // while "980300" has the right form but a day 0. Two-digit years from 80 up belong to the
    // 1900s and the rest to the 2000s, so "800101" is 1980 and "791231" is 2079, the two ends of
    // the accepted range.
    const Case cases[] = {
        {"1998-03-15", AS_OF_PARSED, {1998, 3, 15}},
        {"980315", AS_OF_PARSED, {1998, 3, 15}},
        {"800101", AS_OF_PARSED, {1980, 1, 1}},
        {"791231", AS_OF_PARSED, {2079, 12, 31}},
        {"1996-02-29", AS_OF_PARSED, {1996, 2, 29}},
        {"2000-02-29", AS_OF_PARSED, {2000, 2, 29}},
        {"1997-02-29", AS_OF_NO_SUCH_DAY, {}},
        {"1998-02-30", AS_OF_NO_SUCH_DAY, {}},
        {"1998-04-31", AS_OF_NO_SUCH_DAY, {}},
        {"1998-13-01", AS_OF_NO_SUCH_DAY, {}},
        {"1998-00-10", AS_OF_NO_SUCH_DAY, {}},
        {"980300", AS_OF_NO_SUCH_DAY, {}},
        {"1979-12-31", AS_OF_OUT_OF_RANGE, {}},
        {"2080-01-01", AS_OF_OUT_OF_RANGE, {}},
        {"1998-3-15", AS_OF_NO_DATE, {}},
        {"1998/03/15", AS_OF_NO_DATE, {}},
        {"19980315", AS_OF_NO_DATE, {}},
        {"98031", AS_OF_NO_DATE, {}},
        {"98-3-15", AS_OF_NO_DATE, {}},
        {"1998-03-1x", AS_OF_NO_DATE, {}},
        {"today", AS_OF_NO_DATE, {}},
        {"", AS_OF_NO_DATE, {}},
    };
    for (const auto& c : cases) {
        DateYMD d{};
        EXPECT_EQ(parse_as_of_date(c.text, d), c.result) << c.text;
        // After a refusal the contents of d are left open; callers may rely on them only with
        // AS_OF_PARSED.
        if (c.result != AS_OF_PARSED) continue;
        EXPECT_EQ(d.year, c.date.year) << c.text;
        EXPECT_EQ(d.month, c.date.month) << c.text;
        EXPECT_EQ(d.day, c.date.day) << c.text;
    }
}

TEST_F(LongOptions, AsOfMakesTheDateTodayInEveryPosition) {
    // -S compares with the as-of date, and -M raises its billing month, wherever --as-of stands.
    const std::vector<std::vector<std::string>> orders = {
        {"--as-of=1998-03-25", "-S980301", "-M20"},
        {"-S980301", "-M20", "--as-of=1998-03-25"},
        {"-S980301", "--as-of", "980325", "-M20"},
    };
    for (const auto& args : orders) {
        fresh_run();
        Args a(args);
        ASSERT_EQ(a.collect(), 0) << args[0] << " " << parser.bad_args << parser.long_reason;
        EXPECT_EQ(run.as_of, AS_OF_DATE);
        EXPECT_EQ(run.today.year, 1998);
        EXPECT_EQ(run.today.month, 3);
        EXPECT_EQ(run.today.day, 25);
        EXPECT_EQ(run.today.hour, 12);  // the time of day stays the clock's
        EXPECT_EQ(run.days_in_current_month, 31);
        // Months count from January 1980 as 0, so March 1998 is 218. Closing day 20 puts the 25th
        // into the next billing month, 219. The start on March 1 lies before the closing day and
        // stays in 218.
        EXPECT_EQ(run.current_month, (1998 - 1980) * 12 + 3);  // April: the 25th is after the 20th
        EXPECT_EQ(run.first_month, (1998 - 1980) * 12 + 2);
        EXPECT_EQ(run.log_file_count, 0);  // the value is no name
    }

    // A start after the as-of date is refused as a start after today is.
    fresh_run();
    // The start is compared with the as-of date although --as-of comes after it. The fault lands
    // in bad_args, since the refused argument is the ordinary one, not the long option.
    EXPECT_EQ(collect({"-S980401", "--as-of=1998-03-25"}), 1);
    EXPECT_STREQ(parser.bad_args, "-S980401");
}

TEST_F(LongOptions, BuiltInRulesCountTheOtherArgumentsAlone) {
    // -K still comes first among the table's options; long options are not ordinary ones.
    EXPECT_EQ(collect({"--utf8", "--as-of=last", "-K3", "-P0"}), 0);
    // The value 1 shows that -K3 was really taken and not merely passed over.
    EXPECT_EQ(run.tariff_class, 1);
    fresh_run();
    // Here -P0 stands before -K3, and that alone breaks the order; the --utf8 between them plays
    // no part.
    EXPECT_EQ(collect({"-P0", "--utf8", "-K3"}), 1);
    EXPECT_STREQ(parser.bad_args, "-K3");

    // Ten names besides a long option and its separate value.
    fresh_run();
    // With the separate value "960701" counted as a name there would be eleven paths, and the last
    // of them would be refused.
    std::vector<std::string> args{"--as-of", "960701"};
    for (int i = 0; i < 10; ++i) args.push_back("F" + std::to_string(i) + ".TEL");
    args.push_back("--utf8");
    Args a(args);
    EXPECT_EQ(a.collect(), 0);
    EXPECT_EQ(run.log_file_count, 10);

    // Any other --word, and "--" alone, are faults of the table as before; so is "/" before a name.
    fresh_run();
    // Long names match whole and in lower case only: neither "--UTF8" nor the longer "--as-ofx" is
    // taken for a known option. They are listed as typed, because upper-casing touches just the
    // letters directly after the first "-".
    EXPECT_EQ(collect({"--bogus", "--", "--UTF8", "--as-ofx=1"}), 1);
    EXPECT_STREQ(parser.bad_args, "--bogus,--,--UTF8,--as-ofx=1");
    EXPECT_EQ(run.utf8_output, 0);
}

TEST_F(LongOptions, Utf8SetsItsFlagAndNothingElse) {
    const auto* bytes = reinterpret_cast<const char*>(&run);
    // The raw bytes of run are kept with an explicit length, since they contain zeros. Comparing
    // the same object in place, after putting the flag back to 0, catches a change in any field
    // without naming the fields one by one.
    const std::string before(bytes, sizeof run);
    EXPECT_EQ(collect({"--utf8"}), 0);
    EXPECT_EQ(run.utf8_output, 1);
    run.utf8_output = 0;
    EXPECT_TRUE(std::string(bytes, sizeof run) == before);
}

TEST_F(LongOptions, LastWaitsForTheLogsAndUndoesAnEarlierDate) {
    // The later --as-of wins. The stored date goes back to zero and today remains the clock's
    // 1996-07-15, with the billing month that belongs to it; as_of merely records that the date is
    // still to be found.
    EXPECT_EQ(collect({"--as-of=1998-03-25", "--as-of=last"}), 0);
    EXPECT_EQ(run.as_of, AS_OF_LAST);
    EXPECT_EQ(run.as_of_date.year, 0);
    EXPECT_EQ(run.today.year, 1996);
    EXPECT_EQ(run.today.day, 15);
    EXPECT_EQ(run.current_month, billing_month_index(DateYMD{1996, 7, 15}));
}

TEST_F(LongOptions, RefusedValues) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Each reason quotes the argument in printable form: control bytes and bytes such as 0xFF
    // appear as \xNN, and an overlong value is cut and ends in "...". The word "last" is taken in
    // lower case only, and "--help=" counts as having a value even though nothing follows the "=".
    const Case cases[] = {
        {{"--as-of="}, "--as-of=: no date given (YYYY-MM-DD, YYMMDD or last)"},
        {{"--as-of=1998-02-30"}, "--as-of=1998-02-30: no such day"},
        {{"--as-of=1975-01-01"}, "--as-of=1975-01-01: outside 1980-01-01 to 2079-12-31"},
        {{"--as-of=LAST"}, "--as-of=LAST: not a date (YYYY-MM-DD, YYMMDD or last)"},
        {{"--as-of=\x1b[2J\xff"}, "--as-of=\\x1B[2J\\xFF: not a date (YYYY-MM-DD, YYMMDD or last)"},
        {{"--as-of=" + std::string(50, '9')},
         "--as-of=9999999999999999999999999999999999999999...: not a date (YYYY-MM-DD, YYMMDD or last)"},
        {{"-P0", "--as-of"}, "--as-of: needs a value"},
        {{"--utf8=yes"}, "--utf8=yes: takes no value"},
        {{"--help="}, "--help=: takes no value"},
        // The first refusal is the one reported.
        {{"--as-of=x", "--as-of=y"}, "--as-of=x: not a date (YYYY-MM-DD, YYMMDD or last)"},
    };
    for (const auto& c : cases) {
        fresh_run();
        Args a(c.args);
        EXPECT_EQ(a.collect(), 1) << c.args[0];
        EXPECT_EQ(parser.long_request, long_fault) << c.args[0];
        EXPECT_STREQ(parser.long_reason, c.reason);
        EXPECT_STREQ(parser.bad_args, "") << "the other arguments are not looked at";
    }
}

TEST_F(LongOptions, HelpAndVersionStopTheOtherArguments) {
    // -Q would act at once and -Z be a fault: neither is looked at.
    EXPECT_EQ(collect({"-Z", "--help", "-Q"}), 0);
    EXPECT_EQ(parser.long_request, long_help);
    EXPECT_STREQ(parser.bad_args, "");
    fresh_run();
    // Long options are worked through from left to right until one settles the matter. Here
    // --version does, so the bad date after it is never judged; in the next vector the bad date
    // comes first and beats --help.
    EXPECT_EQ(collect({"--version", "--help", "--as-of=x"}), 0);
    EXPECT_EQ(parser.long_request, long_version);
    fresh_run();
    EXPECT_EQ(collect({"--as-of=x", "--help"}), 1);
    EXPECT_EQ(parser.long_request, long_fault);
}

// Call dates as recognition meets them: "YY/MM/DD" fields.
struct CallDates : LongOptions {
    // Gives the billing month index of a counted call and -1 for one that is not counted. Each
    // call also updates the dates that latest_counted_date() and earliest_later_date() report.
    int16_t slot(const char* field) { return call_month_slot(field); }
};

TEST_F(CallDates, AsOfDateRefusesLaterCallsOfItsMonth) {
    apply_as_of(DateYMD{1996, 7, 10});
    EXPECT_EQ(slot("96/07/10"), billing_month_index(DateYMD{1996, 7, 10}));
    EXPECT_EQ(slot("96/07/11"), -1);
    EXPECT_EQ(slot("96/08/01"), -1);
    EXPECT_EQ(slot("96/07/30"), -1);
    // Both queries fill d only when they return true, hence the ASSERTs before it is read. Three
    // dates were refused, and the earliest of them, July 11, is reported, although July 30 was met
    // last.
    DateYMD d;
    ASSERT_TRUE(latest_counted_date(d));
    EXPECT_EQ(d.day, 10);
    ASSERT_TRUE(earliest_later_date(d));
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.day, 11);
}

// The latest counted date stands for today under --as-of=last: a day its month lacks counts as
// the first day of the billing month the call is counted in (today is 1996-07-15).
TEST_F(CallDates, ALatestDayItsMonthLacksIsThatMonthsFirst) {
    struct Case {
        std::vector<const char*> fields;
        int16_t closing_day;
        DateYMD latest;
    } cases[] = {
        {{"96/02/05", "96/03/00"}, 31, {1996, 3, 1}},
        {{"96/02/05", "96/03/32"}, 31, {1996, 4, 1}},
        {{"95/02/29"}, 31, {1995, 2, 1}},
        {{"96/02/29"}, 31, {1996, 2, 29}},
        {{"96/02/30", "96/02/15"}, 31, {1996, 2, 15}},
        {{"96/02/30"}, 20, {1996, 3, 1}},
        {{"96/03/00", "96/02/25"}, 20, {1996, 3, 1}},
    };
    const int16_t closing_day = run.closing_day;
    for (const Case& c : cases) {
        forget_call_dates();
        run.closing_day = c.closing_day;
        for (const char* f : c.fields) EXPECT_GE(slot(f), 0) << f;
        DateYMD d;
        ASSERT_TRUE(latest_counted_date(d));
        EXPECT_EQ(std::vector<int>({d.year, d.month, d.day}), std::vector<int>({c.latest.year, c.latest.month, c.latest.day}))
            << c.fields.back() << " closing on " << c.closing_day;
    }
    run.closing_day = closing_day;
    forget_call_dates();
}

TEST_F(CallDates, WithoutAsOfTheMonthDecidesAsBefore) {
    // Today 1996-07-15: a later day of this month is counted, the next month is not.
    EXPECT_GE(slot("96/07/30"), 0);
    EXPECT_EQ(slot("96/08/01"), -1);
    EXPECT_GE(slot("95/01/02"), 0);
    DateYMD d;
    // The latest date is kept by value, not by arrival: 95/01/02 came after 96/07/30 and does not
    // replace it.
    ASSERT_TRUE(latest_counted_date(d));
    EXPECT_EQ(d.year, 1996);
    EXPECT_EQ(d.day, 30);
    // The refused 96/08/01 is not remembered as a later date, because no as-of date is set.
    EXPECT_FALSE(earliest_later_date(d));
    forget_call_dates();
    EXPECT_FALSE(latest_counted_date(d));
}

}  // namespace
