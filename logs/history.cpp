#include "logs/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/dates.h"
#include "core/named_file.h"
#include "core/run_state.h"
#include "core/wrap.h"

namespace {

constexpr int HISTORY_LINE_BYTES = 79;

// Reads one DOS text line of at most 79 bytes (line feed kept, carriage returns dropped,
// Ctrl-Z ends the file); the length, 0 when nothing was read.
size_t read_text_line(std::FILE* f, bool& ended, char (&line)[HISTORY_LINE_BYTES + 1]) {
    size_t n = 0;
    while (!ended && n < HISTORY_LINE_BYTES) {
        const int c = std::getc(f);
        if (c == EOF || c == 0x1A) {
            ended = true;
            break;
        }
        if (c == '\r') continue;
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = '\0';
    return n;
}

bool is_figure_frame(int32_t v) { return v >= 0 && v <= 18 && v % 3 == 0; }

// The history opened for reading, or nullptr when it is absent or no regular file (a FIFO or a
// device there must not block the run).
std::FILE* open_history() {
    const int fd = ::open(run.history_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace

void read_history() {
    if (!run.history_enabled) return;
    std::FILE* f = open_history();
    if (!f) return;
    bool ended = false;
    char version[HISTORY_LINE_BYTES + 1];
    char values[HISTORY_LINE_BYTES + 1];
    size_t version_len = read_text_line(f, ended, version);
    const size_t values_len = version_len ? read_text_line(f, ended, values) : 0;
    std::fclose(f);
    if (version_len == 0 || values_len == 0) return;

    const char* cursor = values;
    int16_t status = 0;
    const int32_t frame = parse_number_field(cursor, status);
    if (status != NUMBER_COMMA) return;
    // Only the figure's own frames are taken; any other value starts it afresh.
    run.figure_frame = is_figure_frame(frame) ? static_cast<int16_t>(frame) : 0;

    const int32_t units = parse_number_field(cursor, status);
    if (status != NUMBER_COMMA && status != NUMBER_END) return;
    if (version[version_len - 1] == '\n') --version_len;
    const bool same_version = version_len == std::strlen(VERSION_TEXT) && std::memcmp(version, VERSION_TEXT, version_len) == 0;
    if (same_version && sub32(mul32(units, 10), run.fee) < 0) run.last_run_loss = 1;
}

void write_history() {
    int32_t units = 0;
    if (run.month_table && run.report_last_month >= 0 && run.report_last_month < run.month_count)
        units = run.month_table[run.report_last_month].window_units;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%s\r\n%04d,%04d\r\n", VERSION_TEXT, run.figure_frame, units);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof text) return;

    // Replaced whole (a run that ends midway leaves the previous history); what is there and is
    // no regular file (a FIFO, a directory, a symbolic link) is left alone. Every failure is silent.
    std::string error;
    write_named_file(run.history_path, std::string_view(text, static_cast<size_t>(n)), error);
}
