// The command line: options, log paths, the host parameter string; the help screens.
#pragma once

#include <cstdint>

enum SummaryKind : int16_t { option_error = 0, on_request = 1, help_page = 2, missing_file = 3 };

// Applies the arguments to the settings; ends the program itself on help and faults.
void parse_command_line(int argc, char** argv);
[[noreturn]] void show_error_screen(SummaryKind kind, const char* name);
