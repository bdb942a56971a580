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
// Month slot of the date field at p, or -1.
int16_t call_month_slot(const char* p);

enum NumberStatus : int16_t { NUMBER_COMMA = 0, NUMBER_EMPTY = 1, NUMBER_END = 2, NUMBER_INVALID = -1, NUMBER_TOO_LONG = -2 };
// Reads one field of a comma-separated list; advances the cursor past the ending byte
// (but never past the NUL that ends the text).
int32_t parse_number_field(const char*& cursor, int16_t& status);
