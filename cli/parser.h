// The steps of the command-line parser, for the driver's parse_command_line and for tests.
#pragma once

#include <cstdint>

// Empties the parser state and applies every argument after the program name, the long
// options first; returns nonzero when an argument was faulty (the faults are listed in
// parser.bad_args, a refused long option in parser.long_reason). With --help or --version
// (parser.long_request) the other arguments are not looked at.
int16_t collect_arguments(int argc, char** argv);
// True when arg is the add-in host's parameter string (and has been taken).
bool take_host_string(const char* arg);
// A log directory or file name; 0 taken, nonzero faulty. Loses one trailing "/" in place.
int16_t take_path_argument(char* arg);
void note_bad_argument(const char* arg);
