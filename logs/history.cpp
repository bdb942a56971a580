#include "logs/history.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/dates.h"
#include "core/run_state.h"
#include "core/text_stream.h"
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

// Whether the history path may be replaced: absent, or a regular file.
bool history_replaceable() {
    struct stat st {};
    if (::stat(run.history_path, &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

constexpr char TEMP_SUFFIX[] = ".XXXXXX";
constexpr time_t STALE_TEMP_SECS = 600;

// A temporary name of the rewrite: the history's name, a dot and six letters or digits.
bool is_temp_name(const char* name, const char* base, size_t base_len) {
    if (std::strncmp(name, base, base_len) != 0 || name[base_len] != '.') return false;
    const char* tail = name + base_len + 1;
    for (int i = 0; i < 6; ++i) {
        const unsigned char c = static_cast<unsigned char>(tail[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return tail[6] == '\0';
}

// Removes temporary files that an ended run left behind: those older than ten minutes only, as a
// younger one may be another run's rewrite in progress.
void remove_stale_temps(const std::string& dir, const char* base) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    const size_t base_len = std::strlen(base);
    const time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        if (!is_temp_name(e->d_name, base, base_len)) continue;
        const std::string path = dir + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > STALE_TEMP_SECS)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

void sync_directory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

    // A new file beside the old one, renamed over it once complete: a run that ends midway
    // leaves the previous history whole. Every failure is silent.
    // A hang-up or an interrupt during the rewrite waits until the temporary file is renamed
    // or removed, so no signal leaves one behind.
    sigset_t held, previous;
    sigemptyset(&held);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &previous);
    const std::string path = run.history_path;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    remove_stale_temps(dir, base.c_str());
    // What is there and is no regular file (a FIFO, a directory) is left alone.
    if (history_replaceable()) {
        std::string temp = path + TEMP_SUFFIX;
        const int fd = ::mkstemp(temp.data());
        if (fd >= 0) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
            ok = write_all(fd, text, static_cast<size_t>(n)) && ok;
            ok = ::fsync(fd) == 0 && ok;
            ok = ::close(fd) == 0 && ok;
            if (ok && ::rename(temp.c_str(), run.history_path) == 0)
                sync_directory(dir);
            else
                ::unlink(temp.c_str());
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
