// The one exit for failures the run cannot continue from.
#pragma once

#include <cstdint>

// The cleanup a failure runs before its exit: whoever takes the terminal registers the
// restore that gives it back (nullptr: none), and clears it once the terminal is given back.
void set_exit_cleanup(void (*cleanup)());
// Runs the registered cleanup, if any, once.
void run_exit_cleanup();

// Writes "【XUB】 message(detail)" and the suffix to standard output (standard error when
// standard output itself failed), runs the exit cleanup and exits with status 1.
[[noreturn]] void fatal_error(int16_t code, int16_t detail);
// Runs the exit cleanup and exits with status 1; XUB.DAT is not written.
[[noreturn]] void fatal_exit();
// Flushes the standard streams and the text output and ends the program with the status.
[[noreturn]] void exit_program(int status);
