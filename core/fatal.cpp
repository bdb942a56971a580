#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/run_state.h"
#include "core/text_stream.h"

namespace {

bool error_line_written = false;
void (*exit_cleanup)() = nullptr;

void close_text_output() {
    TextStream* out = run.text_out;
    if (out && out != &std_out()) {
        out->on_failure = nullptr;
        stream_close(*out);
    }
}

}  // namespace

void set_exit_cleanup(void (*cleanup)()) { exit_cleanup = cleanup; }

void run_exit_cleanup() {
    // Cleared before the call, so a cleanup that itself ends in a fatal error is not entered
    // again.
    void (*cleanup)() = exit_cleanup;
    exit_cleanup = nullptr;
    if (cleanup) cleanup();
}

void fatal_error(FatalCause cause, int error) {
    const int16_t code = cause.code;
    const int16_t detail = cause.detail;
    static const char* const messages[] = {"ファイルオープンエラー", "ファイルアクセスエラー", "システムエラー",
                                           "メモリが足りません"};
    const char* message = code >= 1 && code <= 4 ? messages[code - 1] : messages[2];
    const char* suffix = "";
    if (code == 1 && detail == 1) suffix = " : XUB.OUT";
    if (code == 1 && detail == 2) suffix = " : XUB.HLP";
    // Only the file and memory failures come from the system; the others' errno means nothing.
    const char* reason = error != 0 && code != 3 ? std::strerror(error) : nullptr;
    // The terminal is given back before the line, so the line stays visible.
    run_exit_cleanup();
    TextStream& out = std_out();
    out.on_failure = nullptr;
    stream_flush(out);
    TextStream& err = std_err();
    stream_printf(err, "【XUB】 %s(%d)%s%s%s\n", message, detail, suffix, reason ? ": " : "", reason ? reason : "");
    stream_flush(err);
    error_line_written = true;
    fatal_exit();
}

void fail_output_write(int error) { fatal_error(FATAL_OUTPUT_WRITE, error); }

void fatal_exit() {
    run_exit_cleanup();
    exit_program(1);
}

void exit_program(int status) {
    close_text_output();
    TextStream& out = std_out();
    out.on_failure = nullptr;
    flush_standard_streams();
    // Output that never arrived is no success: the write failure's error line, on standard error.
    if (out.failed && !error_line_written) {
        error_line_written = true;
        const char* reason = out.error != 0 ? std::strerror(out.error) : nullptr;
        stream_printf(std_err(), "【XUB】 %s(%d)%s%s\n", "ファイルアクセスエラー", 2, reason ? ": " : "", reason ? reason : "");
        stream_flush(std_err());
        status = 1;
    }
    std::exit(status);
}
