// Shared by the command-line tests: writable argument vectors and a captured text stream.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "cli/parser.h"
#include "cli/parser_state.h"
#include "core/dates.h"
#include "core/run_state.h"
#include "core/text_stream.h"

namespace cli_test {

// Start values of a run on 1996-07-15 (billing month 198 with closing day 31).
inline void fresh_run(int16_t day = 15) {
    reset_run_state();
    run.today = {1996, 7, day, 12, 0, 0};
    run.closing_day = 31;
    run.current_month = billing_month_index(run.today);
    parser = ParserState{};
}

// The arguments after the program name, as writable strings the parser may change.
struct Args {
    std::vector<std::string> text;
    std::vector<char*> argv;
    Args(std::initializer_list<std::string> args) : text(args) {}
    explicit Args(std::vector<std::string> args) : text(std::move(args)) {}
    int16_t collect() {
        text.insert(text.begin(), "xub");
        for (auto& t : text) argv.push_back(t.data());
        argv.push_back(nullptr);
        return collect_arguments(static_cast<int>(text.size()), argv.data());
    }
};

inline int16_t collect(std::initializer_list<std::string> args) { return Args(args).collect(); }

// A text stream on an in-memory file, read back whole.
struct Capture {
    TextStream stream;
    Capture() { stream.fd = memfd_create("cli-test", 0); }
    ~Capture() { ::close(stream.fd); }
    std::string text() {
        stream_flush(stream);
        std::string out;
        char buf[4096];
        off_t at = 0;
        for (ssize_t n; (n = pread(stream.fd, buf, sizeof buf, at)) > 0; at += n) out.append(buf, static_cast<size_t>(n));
        return out;
    }
};

}  // namespace cli_test
