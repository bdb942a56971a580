// The one exit for failures the run cannot continue from.
#pragma once

#include <cstdint>

// Writes "【XUB】 message(detail)" and the suffix to standard output (standard error when
// standard output itself failed), gives the screen back and exits with status 1.
[[noreturn]] void fatal_error(int16_t code, int16_t detail);
// Gives the screen back and exits with status 1; XUB.DAT is not written.
[[noreturn]] void fatal_exit();
// Flushes the standard streams and the text output and ends the program with the status.
[[noreturn]] void exit_program(int status);
