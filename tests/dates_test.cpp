/*
 * Checks the calendar arithmetic, the parsing of date and number fields, and the sizes of the run
 * tables. The functions take their settings from the global run state, so the fixture resets it
 * and fixes today's date before each test, and a test sets the fields it needs before it calls
 * them. Billing months are counted from January 1980 as 0.
 */
#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/run_state.h"
#include "core/run_tables.h"

namespace {

struct DatesTest : ::testing::Test {
    void SetUp() override {
        reset_run_state();
        run.today = {1996, 7, 15, 12, 0, 0};
        // Has to follow the assignment of today, from which it is worked out: July 1996 is 16 * 12
        // + 6 = 198.
        run.current_month = billing_month_index(run.today);
    }
};

TEST_F(DatesTest, MonthLengths) {
    EXPECT_EQ(days_in_month(1996, 2), 29);
    EXPECT_EQ(days_in_month(1997, 2), 28);
    EXPECT_EQ(days_in_month(2000, 2), 29);
    EXPECT_EQ(days_in_month(1995, 12), 31);
}

TEST_F(DatesTest, TwoDigitYears) {
    // Years 80 to 99 belong to the 1900s and 0 to 79 to the 2000s. A year already in four digits
    // is refused, so a date cannot be normalised twice.
    struct Case { int16_t in; int16_t out; int16_t result; } cases[] = {
        {79, 2079, 0}, {80, 1980, 0}, {0, 2000, 0}, {99, 1999, 0}, {1979, 1979, -1}, {-1, -1, -1}};
    for (auto c : cases) {
        DateYMD d{c.in, 7, 1};
        EXPECT_EQ(normalise_year_month(d), c.result) << c.in;
        if (c.result == 0) {
            EXPECT_EQ(d.year, c.out);
        }
    }
    DateYMD bad_month{95, 13, 1};
    EXPECT_EQ(normalise_year_month(bad_month), -1);
}

TEST_F(DatesTest, ClosingDayMovesLaterDaysToNextMonth) {
    run.closing_day = 20;
    EXPECT_EQ(billing_month_index(DateYMD{1996, 7, 20}), 198);
    EXPECT_EQ(billing_month_index(DateYMD{1996, 7, 21}), 199);
    // December 1996 is 203; the day after closing moves on to 204, January 1997.
    EXPECT_EQ(billing_month_index(DateYMD{1996, 12, 21}), 204);
    run.closing_day = 31;
    EXPECT_EQ(billing_month_index(DateYMD{1996, 7, 31}), 198);
    // With closing day 31 no real day moves on, but a day number above 31 still does.
    EXPECT_EQ(billing_month_index(DateYMD{1996, 7, 99}), 199);
}

TEST_F(DatesTest, DateFields) {
    DateYMD d;
    EXPECT_EQ(parse_date_field("95-07-19", 2, d), 0);
    // The year stays as written, in two digits; parsing does not expand it.
    EXPECT_EQ(d.year, 95);
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.day, 19);
    EXPECT_EQ(parse_date_field("95/7/19", 2, d), -1);
    EXPECT_EQ(parse_date_field("95/07", 2, d), -1);
    EXPECT_EQ(parse_date_field("", 2, d), -1);
    // The month after the fixture's today has no slot.
    EXPECT_EQ(call_month_slot("96/08/01"), -1);
    EXPECT_EQ(call_month_slot("80/01/05"), 0);
    EXPECT_EQ(call_month_slot("96/07/15"), 198);
    EXPECT_EQ(call_month_slot("99/99/99"), -1);
}

TEST_F(DatesTest, NumberFields) {
    // The cursor also passes the character that ended the field: " 34,s" advances 4, to the "s",
    // and "0150\r\n" advances 5, past the CR. It stops at the terminating NUL, so "1 2" advances
    // 3, its inner space skipped.
    struct Case { const char* text; int32_t value; int16_t status; int advanced; } cases[] = {
        {" 34,s", 34, NUMBER_COMMA, 4},
        {",5", 0, NUMBER_EMPTY, 1},
        {"12345", -1, NUMBER_TOO_LONG, 5},
        {"1x", -1, NUMBER_INVALID, 2},
        {"", 0, NUMBER_EMPTY, 0},
        {"1 2", 12, NUMBER_END, 3},
        {"0150\r\n", 150, NUMBER_END, 5},
    };
    for (auto c : cases) {
        const char* cursor = c.text;
        int16_t status = 99;
        EXPECT_EQ(parse_number_field(cursor, status), c.value) << c.text;
        EXPECT_EQ(status, c.status) << c.text;
        EXPECT_EQ(cursor - c.text, c.advanced) << c.text;
    }
    // After the terminator further fields read as empty.
    const char* cursor = "7";
    int16_t status;
    parse_number_field(cursor, status);
    EXPECT_EQ(parse_number_field(cursor, status), 0);
    EXPECT_EQ(status, NUMBER_EMPTY);
}

TEST_F(DatesTest, TablesAndDefaults) {
    EXPECT_EQ(log_source_count(), 9);
    // The month count and the layout decide the table sizes, so they are set before the
    // allocation.
    run.month_count = 199;
    allocate_run_tables();
    EXPECT_EQ(run.line_store_capacity, 253);
    EXPECT_EQ(run.line_store[0][79], ' ');
    // Rows are filled with blanks and end in a NUL: 80 columns here, 61 in the add-in layout
    // below.
    EXPECT_EQ(run.line_store[0][80], '\0');
    run.month_count = 1;
    run.addin_layout = 1;
    allocate_run_tables();
    EXPECT_EQ(run.line_store_capacity, 22);
    EXPECT_EQ(run.line_store[21][60], ' ');
    EXPECT_EQ(run.line_store[21][61], '\0');
    release_run_tables();
}

}  // namespace
