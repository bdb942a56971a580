#include "cli/chart_option.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/pixel_presenter.h"
#include "core/fatal.h"
#include "core/text_stream.h"
#include "logs/accounting.h"
#include "report/hour_sums.h"
#include "viewer/history_chart.h"

std::string chart_path;

namespace {
std::string chart_error;  // why the last --chart was refused
}

const char* handle_chart(const char* value) {
    if (value[0] == '\0') return "no file name given";
    struct stat st;
    if (::stat(value, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a directory";
        if (!S_ISREG(st.st_mode)) return "not a regular file (refused, not replaced)";
    }
    // The picture is written beside the file and renamed over it: its directory must take it.
    const char* slash = std::strrchr(value, '/');
    const std::string dir = !slash ? "." : slash == value ? "/" : std::string(value, static_cast<size_t>(slash - value));
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        chart_error = "cannot write in " + dir + " (" + std::strerror(errno) + ")";
        return chart_error.c_str();
    }
    // The fonts are had before the logs are read, not found missing after the report.
    if (!pixel_fonts_ready(chart_error)) return chart_error.c_str();
    chart_path = value;
    set_call_hours_hook(count_call_hours);
    return nullptr;
}

void reset_chart_option() {
    chart_path.clear();
    set_call_hours_hook(nullptr);
    run_hour_sums() = HourSums{};
}

bool chart_wanted() { return !chart_path.empty(); }

void write_chart_if_asked() {
    if (chart_path.empty()) return;
    std::string error;
    if (write_history_chart(chart_path, error)) return;
    run_exit_cleanup();
    stream_printf(std_err(), "【XUB】 %s\n", error.c_str());
    exit_program(1);
}
