// Month lengths, billing months, fixed-width digit fields and comma-separated numbers.
#pragma once

#include <cstdint>

#include "core/run_state.h"

int16_t days_in_month(int16_t year, int16_t month);
// 0 with the year made four-digit in place, or -1.
int16_t normalise_year_month(DateYMD& date);
// The billing-month index under the current closing_day.
int16_t billing_month_index(const DateYMD& date);
inline int16_t billing_month_index(const Timestamp& t) { return billing_month_index(DateYMD{t.year, t.month, t.day}); }
// Fills today, days_in_current_month and current_month.
void read_today();
// Value of exactly n digits at p, or -1. Stops at a NUL (which is no digit).
int32_t parse_digits(const char* p, int n);
// 0 with the date filled, or -1.
int16_t parse_date_field(const char* p, int year_digits, DateYMD& date);
// Month slot of the date field at p, or -1. With an as-of date in force, a later date is -1.
// Notes the latest date given a slot, and the earliest refused for the as-of date alone.
int16_t call_month_slot(const char* p);
void forget_call_dates();
// The latest date of a counted call, a day its month lacks taken as the first day of the
// billing month the call is counted in; false when none was counted.
bool latest_counted_date(DateYMD& date);
// The earliest date of a call refused only for lying after the as-of date; false for none.
bool earliest_later_date(DateYMD& date);

// A date the user gives for today: YYYY-MM-DD, or YYMMDD (80-99 are 19xx, 00-79 20xx).
enum AsOfParse : int16_t { AS_OF_PARSED = 0, AS_OF_NO_DATE = -1, AS_OF_NO_SUCH_DAY = -2, AS_OF_OUT_OF_RANGE = -3 };
AsOfParse parse_as_of_date(const char* text, DateYMD& date);
// Makes the date today's: today's date fields (the time of day stays the clock's),
// days_in_current_month, current_month under the current closing_day, and as_of_date.
void apply_as_of(const DateYMD& date);
// a comes after b (years four-digit).
bool date_after(const DateYMD& a, const DateYMD& b);

enum NumberStatus : int16_t { NUMBER_COMMA = 0, NUMBER_EMPTY = 1, NUMBER_END = 2, NUMBER_INVALID = -1, NUMBER_TOO_LONG = -2 };
// Reads one field of a comma-separated list; advances the cursor past the ending byte
// (but never past the NUL that ends the text).
int32_t parse_number_field(const char*& cursor, int16_t& status);
