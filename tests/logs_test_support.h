// Temporary directories and files for the log tests.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/run_state.h"
#include "core/run_tables.h"

namespace logs_test {

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/xub_logs_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) throw std::runtime_error("no temporary directory");
        // The path ends in a slash, so file names are appended to it as they are.
        path = std::string(made) + "/";
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failure without throwing, which matters in a
        // destructor, where an escaping exception would end the test program.
        std::filesystem::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(path + name, std::ios::binary) << bytes;
        return path + name;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

inline void set_text(char* target, size_t capacity, const std::string& text) {
    // Capacity counts the terminator and must be at least 1: with capacity 4, "abcdef" is stored
    // as "abc".
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// Today 1996-07-15, closing day 31, all months from January 1980, the 1800 yen rates.
inline void reset_for_logs() {
    reset_run_state();
    run.today = {1996, 7, 15, 12, 0, 0};
    run.closing_day = 31;
    // July 1996 is (1996 - 1980) * 12 + 6 = 198, so 199 months cover slots 0 to 198.
    run.current_month = 198;
    run.first_month = 0;
    run.month_count = 199;
    run.fee = 1800;
    run.window_unit_secs = 240;
    run.day_unit_secs = 180;
    run.call_window_unit_secs = 240;
    run.call_day_unit_secs = 180;
    allocate_run_tables();
}

}  // namespace logs_test
