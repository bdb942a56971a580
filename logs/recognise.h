// Record recognition: access points, the format list, field extraction.
#pragma once

#include <cstdint>
#include <optional>

#include "logs/call_record.h"

// Appends an entry made from log-source row `row`; -1 when the list is full.
int16_t append_format(int16_t row);
// Empties the list and appends every log-source row; -1 when an append fails.
int16_t fill_all_formats();
// Judges run.line: the call record it holds, at the rates of its access point (without
// access points, the run's call_window_unit_secs and call_day_unit_secs); none for another line.
std::optional<CallRecord> recognise_record();
// Seconds of the 8-byte time field at p, or -1.
int32_t parse_time_field(const char* p);
