// Record recognition: access points, the format list, field extraction.
#pragma once

#include <cstdint>

// Appends an entry made from log-source row `row`; -1 when the list is full.
int16_t append_format(int16_t row);
// Empties the list and appends every log-source row; -1 when an append fails.
int16_t fill_all_formats();
// Judges run.line; true for a call record (call_slot and the call times set).
bool recognise_record();
// Seconds of the 8-byte time field at p, or -1.
int32_t parse_time_field(const char* p);
