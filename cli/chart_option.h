// --chart=FILE: the history chart written as a PNG picture once the report is evaluated.
#pragma once

#include <string>

// The picture to write (empty: none).
extern std::string chart_path;

// Takes the file name; refuses an empty one, a directory or special file, and a file in a
// directory that is missing or cannot be written, and a run without the pixel fonts. An
// accepted one turns the hour sums on.
const char* handle_chart(const char* value);
// No chart, no hour sums (before the options are taken).
void reset_chart_option();
// The logs must be read line by line, where the accounting adds the hours.
bool chart_wanted();
// After the report: writes the chart when one was asked for. A failure ends the run with the
// reason on standard error and status 1.
void write_chart_if_asked();
