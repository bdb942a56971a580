/*
 * Opens one log at a time, settles from its first bytes whether it is UTF-8, and delivers its text
 * piece by piece into run.line. open_log_file closes the former log and resets the shared state;
 * judge_encoding decides the encoding later, at the first read or the first question about it.
 * From then on read_log_line takes its pieces either straight from the line source or through the
 * conversion to CP932. close_log_file stores the conversion counts in the log's entry before it
 * clears the state they come from.
 */
#include "logs/log_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/cp932.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/line_hint.h"
#include "logs/line_source.h"
#include "logs/log_encoding.h"
#include "logs/read_ahead.h"
#include "logs/stop_bytes.h"

namespace {

// The open log file.
LineSource input;

// The entry of run.log_files that is open, -1 when none is.
int16_t open_entry = -1;

// The open log is UTF-8, read through `conversion`; its encoding has been judged.
bool converting = false;
bool judged = false;
// The open log is read as it stands, and its sample held no line of 0x80 and above.
bool ascii_start = false;
LineConversion conversion;

// Opens a regular file (or anything readable that is no directory); -1 otherwise.
int open_readable(const char* path) {
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself; open_log_file copies the value into
        // log_open_error.
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// Folds a to z only, whatever the locale; bytes of 0x80 and above must match exactly.
bool ascii_equal_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// Replaces the file name of `path` by the lexically first directory entry that equals it
// letter case aside. False when there is none (or the result would not fit).
bool find_name_any_case(char* path, size_t capacity) {
    const char* slash = std::strrchr(path, '/');
    const size_t dir_len = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    const char* name = path + dir_len;
    if (*name == '\0') return false;

    char dir[PATH_CAPACITY + 1];
    if (dir_len == 0) {
        dir[0] = '.';
        dir[1] = '\0';
    } else {
        if (dir_len > PATH_CAPACITY) return false;
        std::memcpy(dir, path, dir_len);
        dir[dir_len] = '\0';
    }
    DIR* d = ::opendir(dir);
    if (!d) return false;
    char best[256] = {};
    bool have = false;
    while (const dirent* e = ::readdir(d)) {
        if (!ascii_equal_nocase(e->d_name, name)) continue;
        if (std::strlen(e->d_name) >= sizeof best) continue;
        // readdir promises no order, so the smallest name by strcmp is kept. Capitals sort before
        // small letters: of call.txt and CALL.TXT, CALL.TXT is taken.
        if (!have || std::strcmp(e->d_name, best) < 0) {
            std::strcpy(best, e->d_name);
            have = true;
        }
    }
    ::closedir(d);
    // path is unchanged up to here, so a failed search leaves the caller's name as it was.
    if (!have || dir_len + std::strlen(best) + 1 > capacity) return false;
    std::strcpy(path + dir_len, best);
    return true;
}

// Judges the open log by its sample, once, before its first bytes are read: read as UTF-8 or
// as it is.
void judge_encoding() {
    if (judged || input.fd < 0) return;
    judged = true;
    read_sample(input.fd);
    // Bytes after a Ctrl-Z have no vote. The last line counts as possibly cut only when neither a
    // Ctrl-Z nor the end of the log was met.
    const void* eof = std::memchr(ahead.data, CTRL_Z, ahead.len);
    const size_t n = eof ? static_cast<size_t>(static_cast<const char*>(eof) - ahead.data) : ahead.len;
    const SampleWeights w = weigh_sample(ahead.data, n, !eof && !ahead.ended);
    // A tie is read as it stands: a byte-order mark and two UTF-8 lines against three Shift-JIS
    // lines give 3 > 3, false. A pure ASCII sample gives 0 > 0, also false, and sets ascii_start;
    // a sample whose only high-byte lines are valid in neither encoding is recorded as
    // LOG_TEXT_SJIS.
    converting = w.utf8_lines + (w.byte_order_mark ? 1 : 0) > w.sjis_lines;
    ascii_start = !converting && w.sjis_lines == 0 && w.other_lines == 0;
    if (open_entry >= 0)
        run.log_files[open_entry].encoding = converting ? LOG_TEXT_UTF8 : ascii_start ? LOG_TEXT_ASCII : LOG_TEXT_SJIS;
    source_start(input, input.fd, run.line, &line_hint);  // the sample read ahead comes first
}

}  // namespace

LineHint line_hint;
bool line_unconvertible = false;
int log_open_error = 0;

LogOpenStatus open_log_file(int16_t i) {
    close_log_file();
    if (i < 0 || i >= run.log_file_count || i >= MAX_LOG_FILES) return LOG_SKIPPED;
    LogFileEntry& entry = run.log_files[i];
    run.current_log_path = entry.path;
    int fd = open_readable(entry.path);
    log_open_error = fd < 0 ? errno : 0;
    // Another letter case is tried for default logs only, and only when the name does not exist.
    // The name found replaces the one in entry.path; when none is found, log_open_error stays
    // ENOENT.
    if (fd < 0 && errno == ENOENT && !run.explicit_files && find_name_any_case(entry.path, sizeof entry.path)) {
        fd = open_readable(entry.path);
        log_open_error = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        entry.found = 0;
        return run.explicit_files ? LOG_MISSING : LOG_SKIPPED;
    }
    entry.found = 1;
    // Stays so until judge_encoding runs, so a log opened but never read keeps this value.
    entry.encoding = LOG_TEXT_UNREAD;
    entry.lines_marked = entry.lines_as_is = entry.lines_converted = 0;
    open_entry = i;
    converting = judged = ascii_start = false;
    ahead.fd = -1;
    source_start(input, fd, run.line, &line_hint);
    conversion_reset(conversion);
    line_unconvertible = false;
    return LOG_OPENED;
}

int log_file_descriptor() { return input.fd; }

// Asking may itself read the sample from the descriptor, when nothing has judged the log yet.
bool log_file_converted() {
    judge_encoding();
    return converting;
}

bool log_file_ascii_start() {
    judge_encoding();
    return ascii_start;
}

bool log_file_read_again() {
    // Fails on input that cannot seek, such as a pipe, before any state has changed.
    if (input.fd < 0 || ::lseek(input.fd, 0, SEEK_SET) != 0) return false;
    ahead.fd = -1;
    source_start(input, input.fd, run.line, &line_hint);
    return true;
}

bool convert_rejected_line() {
    if (!ascii_start || open_entry < 0) return false;
    constexpr size_t capacity = LINE_CAPACITY;
    const size_t len = ::strnlen(run.line, capacity + 1);
    // A piece of LINE_CAPACITY bytes without a line feed is part of a longer line.
    if (len == 0 || (len >= capacity && run.line[len - 1] != '\n')) return false;
    if (!line_reads_as_utf8(run.line, len)) return false;
    std::string cp932;
    utf8_to_cp932(run.line, len, cp932);
    if (cp932.size() > capacity) return false;
    std::memcpy(run.line, cp932.data(), cp932.size());
    run.line[cp932.size()] = '\0';
    // The hint describes the bytes as they stand in the source's data, which run.line no longer
    // matches.
    line_hint.valid = false;
    run.log_files[open_entry].lines_converted = add32(run.log_files[open_entry].lines_converted, 1);
    return true;
}

bool read_log_line() {
    if (!judged) judge_encoding();
    for (;;) {
        if (converting) {
            line_hint.valid = false;
            if (read_converted_piece(input, conversion, line_unconvertible) == 0) return false;
        } else if (source_read_piece(input) == 0) {
            return false;
        }
        // Counts pieces, blank ones included. With pieces of 100 bytes, a line of 100 characters
        // and its line feed counts twice: the second piece is the line feed alone, which is
        // numbered and then skipped.
        run.line_number = add32(run.line_number, 1);
        if (run.line[0] != '\n') return true;
    }
}

void close_log_file() {
    // Has to come before open_entry and conversion are reset below, or the counts would be lost.
    if (open_entry >= 0 && converting) {
        run.log_files[open_entry].lines_marked = conversion.lines_marked;
        run.log_files[open_entry].lines_as_is = conversion.lines_as_is;
    }
    open_entry = -1;
    line_hint.valid = false;
    line_unconvertible = false;
    converting = judged = ascii_start = false;
    conversion_reset(conversion);
    // The next open may be given the same descriptor number, so it must not outlive this log here.
    ahead.fd = -1;
    if (input.fd >= 0) ::close(input.fd);
    input.fd = -1;
    input.pos = 0;
    input.len = 0;
    input.ended = true;
}

void log_reader_use_vector_width(int bytes) {
    stops = stops_for_width(bytes);
    // Drops the cached stop mask, so that the next lookup is made with the newly chosen scan.
    input.block = NO_BLOCK;
}

void ensure_trailing_separator(char* dir, int capacity) {
    if (!dir || capacity <= 0) return;
    const size_t len = ::strnlen(dir, static_cast<size_t>(capacity));
    if (len == 0 || len >= static_cast<size_t>(capacity)) return;
    if (dir[len - 1] == '/') return;
    // Room for the slash and the terminator: with a capacity of 8, a text of 6 bytes gets its
    // slash and one of 7 is left alone.
    if (len + 2 > static_cast<size_t>(capacity)) return;
    dir[len] = '/';
    dir[len + 1] = '\0';
}
