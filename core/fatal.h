// The one exit for failures the run cannot continue from.
#pragma once

#include <cerrno>
#include <cstdint>

// The cleanup a failure runs before its exit: whoever takes the terminal registers the
// restore that gives it back (nullptr: none), and clears it once the terminal is given back.
void set_exit_cleanup(void (*cleanup)());
// Runs the registered cleanup, if any, once.
void run_exit_cleanup();

// A failure the run cannot continue from: the message (1 file open, 2 file access, 3 system,
// 4 memory) and the detail number shown after it.
struct FatalCause {
    int16_t code;
    int16_t detail;
};
constexpr FatalCause FATAL_OPEN_XUB_OUT{1, 1};
constexpr FatalCause FATAL_OPEN_XUB_HLP{1, 2};
constexpr FatalCause FATAL_LOG_READ{2, 1};
constexpr FatalCause FATAL_OUTPUT_WRITE{2, 2};
constexpr FatalCause FATAL_FORMAT_LIST{3, 1};
constexpr FatalCause FATAL_TIME_TEXT_SLOT{3, 2};
constexpr FatalCause FATAL_STORE_ROW{3, 3};
constexpr FatalCause FATAL_LINES_FULL{3, 4};  // the line store, or a window's 20th line
constexpr FatalCause FATAL_MEMORY_MONTHS{4, 1};
constexpr FatalCause FATAL_MEMORY_STORE{4, 2};
constexpr FatalCause FATAL_MEMORY_WINDOW{4, 3};

// Writes "【XUB】 message(detail)", the suffix and, for the file and memory failures, the
// system's reason for `error` (an errno value; 0: none known) to standard error, runs the exit
// cleanup and exits with status 1.
[[noreturn]] void fatal_error(FatalCause cause, int error = errno);
// A stream's on_failure for output the run cannot go on without: fatal_error with
// FATAL_OUTPUT_WRITE and the stream's error.
[[noreturn]] void fail_output_write(int error);
// Runs the exit cleanup and exits with status 1; XUB.DAT is not written.
[[noreturn]] void fatal_exit();
// Flushes the standard streams and the text output and ends the program with the status.
[[noreturn]] void exit_program(int status);
