#include "logs/log_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>

#include "cli/cli.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "report/fatal.h"

namespace {

constexpr size_t READ_CHUNK = 256 * 1024;
constexpr unsigned char CTRL_Z = 0x1A;

// The one open log file and its read buffer.
struct LogInput {
    int fd = -1;
    size_t pos = 0;
    size_t len = 0;
    bool ended = false;  // end of file or a Ctrl-Z seen
    unsigned char buffer[READ_CHUNK + 32];  // room for the scanner's look-ahead
};

LogInput input;

// Opens a regular file (or anything readable that is no directory); -1 otherwise.
int open_readable(const char* path) {
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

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
        if (!have || std::strcmp(e->d_name, best) < 0) {
            std::strcpy(best, e->d_name);
            have = true;
        }
    }
    ::closedir(d);
    if (!have || dir_len + std::strlen(best) + 1 > capacity) return false;
    std::strcpy(path + dir_len, best);
    return true;
}

bool refill() {
    if (input.ended || input.fd < 0) return false;
    ssize_t n;
    do {
        n = ::read(input.fd, input.buffer, READ_CHUNK);
    } while (n < 0 && errno == EINTR);
    if (n < 0) fatal_error(2, 1);
    input.pos = 0;
    input.len = static_cast<size_t>(n);
    if (n == 0) {
        input.ended = true;
        return false;
    }
    return true;
}

enum class PieceEnd { more, line_end, file_end };

// Moving bytes of src[0, n) into the piece at out + stored: carriage returns are dropped, a
// line feed is kept and ends the piece, Ctrl-Z ends the file. `used` tells how many bytes
// of src were consumed.

// Byte by byte from src[i].
PieceEnd take_tail(const unsigned char* src, size_t n, char* out, size_t& stored, size_t i, size_t& used) {
    for (; i < n; ++i) {
        const unsigned char c = src[i];
        if (c == '\r') continue;
        if (c == CTRL_Z) {
            used = i + 1;
            return PieceEnd::file_end;
        }
        out[stored++] = static_cast<char>(c);
        if (c == '\n') {
            used = i + 1;
            return PieceEnd::line_end;
        }
    }
    used = n;
    return PieceEnd::more;
}

// A special byte found at src[i + j] by a vector loop, the bytes before it already copied.
inline PieceEnd special_found(const unsigned char* src, size_t n, char* out, size_t& stored, size_t& i, size_t j) {
    stored += j;
    const unsigned char c = src[i + j];
    i += j + 1;
    if (c == '\r') {
        if (i >= n || src[i] != '\n') return PieceEnd::more;
        ++i;  // CR LF, the usual line end
    } else if (c != '\n') {
        return PieceEnd::file_end;  // Ctrl-Z
    }
    out[stored++] = '\n';
    return PieceEnd::line_end;
}

// The vector loops copy whole blocks while they fit into the line buffer; the read buffer
// has spare bytes at its end, so their loads never leave it.
#if defined(__x86_64__)
__attribute__((target("avx2"))) PieceEnd take_bytes_avx2(const unsigned char* src, size_t n, char* out, size_t& stored,
                                                         size_t& used) {
    size_t i = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i eof = _mm256_set1_epi8(static_cast<char>(CTRL_Z));
    while (i < n && stored + 32 <= LINE_CAPACITY + 1) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + stored), v);
        uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)), _mm256_cmpeq_epi8(v, eof))));
        const size_t valid = n - i < 32 ? n - i : 32;
        if (valid < 32) mask &= (uint32_t{1} << valid) - 1;
        if (mask == 0) {
            stored += valid;
            i += valid;
            continue;
        }
        const PieceEnd end = special_found(src, n, out, stored, i, static_cast<size_t>(__builtin_ctz(mask)));
        if (end != PieceEnd::more) {
            used = i;
            return end;
        }
    }
    return take_tail(src, n, out, stored, i, used);
}
#endif

PieceEnd take_bytes_sse2(const unsigned char* src, size_t n, char* out, size_t& stored, size_t& used) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i eof = _mm_set1_epi8(static_cast<char>(CTRL_Z));
    while (i < n && stored + 16 <= LINE_CAPACITY + 1) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + stored), v);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, eof))));
        const size_t valid = n - i < 16 ? n - i : 16;
        if (valid < 16) mask &= (1u << valid) - 1;
        if (mask == 0) {
            stored += valid;
            i += valid;
            continue;
        }
        const PieceEnd end = special_found(src, n, out, stored, i, static_cast<size_t>(__builtin_ctz(mask)));
        if (end != PieceEnd::more) {
            used = i;
            return end;
        }
    }
#endif
    return take_tail(src, n, out, stored, i, used);
}

using TakeBytes = PieceEnd (*)(const unsigned char*, size_t, char*, size_t&, size_t&);

PieceEnd take_bytes_plain(const unsigned char* src, size_t n, char* out, size_t& stored, size_t& used) {
    return take_tail(src, n, out, stored, 0, used);
}

TakeBytes take_bytes = nullptr;  // chosen when the first file opens

TakeBytes widest_take_bytes() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return take_bytes_avx2;
#endif
    return take_bytes_sse2;
}

// Reads one piece of at most LINE_CAPACITY bytes into run.line; false when nothing was read.
bool read_piece() {
    size_t stored = 0;
    for (;;) {
        if (input.pos == input.len && !refill()) break;
        size_t n = input.len - input.pos;
        const size_t room = LINE_CAPACITY - stored;
        if (n > room) n = room;
        size_t used = 0;
        const PieceEnd end = take_bytes(input.buffer + input.pos, n, run.line, stored, used);
        input.pos += used;
        if (end == PieceEnd::line_end) break;
        if (end == PieceEnd::file_end) {
            input.ended = true;
            input.pos = input.len;
            break;
        }
        if (stored == LINE_CAPACITY) break;
    }
    run.line[stored] = '\0';
    // Nothing stored means the end was reached (carriage returns alone are no text).
    return stored > 0;
}

}  // namespace

bool open_log_file(int16_t i) {
    close_log_file();
    if (i < 0 || i >= run.log_file_count || i >= MAX_LOG_FILES) return false;
    LogFileEntry& entry = run.log_files[i];
    run.current_log_path = entry.path;
    int fd = open_readable(entry.path);
    if (fd < 0 && errno == ENOENT && !run.explicit_files && find_name_any_case(entry.path, sizeof entry.path))
        fd = open_readable(entry.path);
    if (fd < 0) {
        entry.found = 0;
        if (run.explicit_files) report_missing_file(entry.path);
        return false;
    }
    entry.found = 1;
    if (!take_bytes) take_bytes = widest_take_bytes();
    input.fd = fd;
    input.pos = 0;
    input.len = 0;
    input.ended = false;
    return true;
}

bool read_log_line() {
    for (;;) {
        if (!read_piece()) return false;
        run.line_number = add32(run.line_number, 1);
        if (run.line[0] != '\n') return true;
    }
}

void close_log_file() {
    if (input.fd >= 0) ::close(input.fd);
    input.fd = -1;
    input.pos = 0;
    input.len = 0;
    input.ended = true;
}

void log_reader_use_vector_width(int bytes) {
    take_bytes = bytes >= 32 ? widest_take_bytes() : bytes >= 16 ? take_bytes_sse2 : take_bytes_plain;
}

void ensure_trailing_separator(char* dir, int capacity) {
    if (!dir || capacity <= 0) return;
    const size_t len = ::strnlen(dir, static_cast<size_t>(capacity));
    if (len == 0 || len >= static_cast<size_t>(capacity)) return;
    if (dir[len - 1] == '/') return;
    if (len + 2 > static_cast<size_t>(capacity)) return;
    dir[len] = '/';
    dir[len + 1] = '\0';
}

void report_missing_file(const char* name) { show_error_screen(missing_file, name); }
