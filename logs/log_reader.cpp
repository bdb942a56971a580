#include "logs/log_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/fatal.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/line_hint.h"
#include "logs/line_source.h"
#include "logs/log_encoding.h"

namespace {

constexpr unsigned char CTRL_Z = 0x1A;
constexpr size_t NO_BLOCK = ~size_t{0};

// The open log file.
LineSource input;

// The open log is UTF-8, read through `conversion`; its encoding has been judged.
bool converting = false;
bool judged = false;
LineConversion conversion;

// The first bytes of the open log: the sample its encoding is judged by. Of a file that
// cannot be read twice (a pipe) they are read ahead, and a source started on it takes them.
struct ReadAhead {
    int fd = -1;        // the file read ahead, -1 when none is
    size_t len = 0;
    bool ended = false;  // the file ended within them
    char data[ENCODING_SAMPLE_BYTES];
};
ReadAhead ahead;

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

// Stop bytes are the bytes the reader must look at: line feed, carriage return, Ctrl-Z, NUL.
// A mask of the 64 bytes at p has bit k set when p[k] is one.
using StopMask = uint64_t (*)(const unsigned char* p);

uint64_t stops_plain(const unsigned char* p) {
    uint64_t mask = 0;
    for (size_t k = 0; k < 64; ++k)
        if (p[k] == '\n' || p[k] == '\r' || p[k] == CTRL_Z || p[k] == 0) mask |= uint64_t{1} << k;
    return mask;
}

#if defined(__SSE2__)
uint64_t stops_sse2(const unsigned char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i eof = _mm_set1_epi8(static_cast<char>(CTRL_Z));
    const __m128i nul = _mm_setzero_si128();
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, eof), _mm_cmpeq_epi8(v, nul)));
        mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return mask;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline uint32_t hits_avx2(__m256i v) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i eof = _mm256_set1_epi8(static_cast<char>(CTRL_Z));
    const __m256i nul = _mm256_setzero_si256();
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)),
                                                                     _mm256_or_si256(_mm256_cmpeq_epi8(v, eof), _mm256_cmpeq_epi8(v, nul)))));
}

__attribute__((target("avx2"))) uint64_t stops_avx2(const unsigned char* p) {
    const uint32_t a = hits_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const uint32_t b = hits_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
    return static_cast<uint64_t>(a) | static_cast<uint64_t>(b) << 32;
}
#endif

StopMask stops = nullptr;  // chosen when the first file opens

StopMask widest_stops() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return stops_avx2;
#endif
#if defined(__SSE2__)
    return stops_sse2;
#else
    return stops_plain;
#endif
}

bool refill(LineSource& in) {
    in.block = NO_BLOCK;
    if (in.ended || in.fd < 0) return false;
    in.base += static_cast<int64_t>(in.len);
    in.pos = 0;
    in.len = 0;
    ssize_t n;
    if (in.positional) {
        const int64_t room = in.limit - in.offset;
        const size_t want = room < static_cast<int64_t>(LINE_SOURCE_CHUNK) ? static_cast<size_t>(room) : LINE_SOURCE_CHUNK;
        if (room <= 0) {
            n = 0;
        } else {
            do {
                n = ::pread(in.fd, in.buffer, want, in.offset);
            } while (n < 0 && errno == EINTR);
        }
        if (n < 0) {
            in.read_failed = true;
            n = 0;
        } else if (n == 0 && room > 0 && in.limit != INT64_MAX) {
            in.cut_short = true;
        }
        in.offset += n;
    } else {
        do {
            n = ::read(in.fd, in.buffer, LINE_SOURCE_CHUNK);
        } while (n < 0 && errno == EINTR);
        if (n < 0) fatal_error(FATAL_LOG_READ);
    }
    in.len = static_cast<size_t>(n);
    std::memset(in.buffer + in.len, 0, 64);
    if (n == 0) {
        in.ended = true;
        return false;
    }
    return true;
}

// Position of the first stop byte at or after `from` in the data read, or input.len.
[[gnu::always_inline]] inline size_t next_stop(LineSource& in, size_t from) {
    size_t b = from & ~size_t{63};
    if (b != in.block) {
        in.block = b;
        in.mask = stops(in.buffer + b);
    }
    uint64_t m = in.mask & (~uint64_t{0} << (from - b));
    while (m == 0) {
        b += 64;
        if (b >= in.len) return in.len;
        in.block = b;
        in.mask = m = stops(in.buffer + b);
    }
    return b + static_cast<size_t>(__builtin_ctzll(m));
}

// One piece byte by byte, for everything but the plain line: long lines, lines across
// the end of the data read, lone carriage returns, NUL and Ctrl-Z.
size_t read_piece_slowly(LineSource& in) {
    size_t stored = 0;
    while (stored < LINE_CAPACITY) {
        if (in.pos == in.len && !refill(in)) break;
        const unsigned char c = in.buffer[in.pos++];
        if (c == '\r') continue;
        if (c == CTRL_Z) {
            in.ended = true;
            in.cut_short = true;
            in.pos = in.len;
            break;
        }
        in.line[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    in.line[stored] = '\0';
    return stored;
}

// Reads one piece of at most LINE_CAPACITY bytes into in.line; its length, 0 at the end.
// The usual line (text, then LF or CR LF, all in the data read) is copied whole.
[[gnu::always_inline]] inline size_t read_piece(LineSource& in) {
    if (in.pos < in.len) {
        const size_t start = in.pos;
        const size_t s = next_stop(in, start);
        const size_t n = s - start;  // text bytes before the stop byte
        if (s < in.len && n < LINE_CAPACITY) {
            const unsigned char c = in.buffer[s];
            size_t next = 0;
            if (c == '\n') {
                next = s + 1;
            } else if (c == '\r' && s + 1 < in.len && in.buffer[s + 1] == '\n') {
                next = s + 2;
            }
            if (next != 0) {
                // Whole blocks: the read buffer has spare bytes past its data, and a piece
                // of more than 64 bytes gets its last 64 from a second, overlapping copy.
                const unsigned char* src = in.buffer + start;
                static_assert(LINE_CAPACITY <= 128);
                std::memcpy(in.line, src, 64);
                if (n > 64) std::memcpy(in.line + n - 64, src + n - 64, 64);
                in.line[n] = '\n';
                in.line[n + 1] = '\0';
                in.pos = next;
                *in.hint = {reinterpret_cast<const char*>(src), n + 1, true};
                return n + 1;
            }
        }
    }
    in.hint->valid = false;
    return read_piece_slowly(in);
}

void reset(LineSource& s, int fd, char* line, LineHint* hint) {
    if (!stops) stops = widest_stops();
    s.fd = fd;
    s.positional = false;
    s.offset = 0;
    s.limit = INT64_MAX;
    s.base = 0;
    s.pos = 0;
    s.len = 0;
    s.ended = fd < 0;
    s.cut_short = false;
    s.read_failed = false;
    s.block = NO_BLOCK;
    s.line = line;
    s.hint = hint;
    hint->valid = false;
}

// Reads the sample of the open log. Of a regular file up to ENCODING_SAMPLE_BYTES; of
// anything else what one read gives and what follows at once, so that a slow writer is not
// waited for.
void read_sample(int fd) {
    ahead.fd = -1;
    ahead.len = 0;
    ahead.ended = false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ahead.len < sizeof ahead.data) {
        char* into = ahead.data + ahead.len;
        const size_t room = sizeof ahead.data - ahead.len;
        ssize_t n;
        do {
            n = regular ? ::pread(fd, into, room, static_cast<off_t>(ahead.len)) : ::read(fd, into, room);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            if (!regular) fatal_error(FATAL_LOG_READ);
            break;  // the reader meets the error again
        }
        if (n == 0) {
            ahead.ended = true;
            break;
        }
        ahead.len += static_cast<size_t>(n);
        if (!regular) {
            pollfd more{fd, POLLIN, 0};
            if (::poll(&more, 1, 0) != 1) break;
        }
    }
    if (!regular) ahead.fd = fd;
}

// Judges the open log by its sample, once, before its first bytes are read: read as UTF-8 or
// as it is.
void judge_encoding() {
    if (judged || input.fd < 0) return;
    judged = true;
    read_sample(input.fd);
    const void* eof = std::memchr(ahead.data, CTRL_Z, ahead.len);
    const size_t n = eof ? static_cast<size_t>(static_cast<const char*>(eof) - ahead.data) : ahead.len;
    converting = sample_is_utf8(ahead.data, n, !eof && !ahead.ended);
    source_start(input, input.fd, run.line, &line_hint);  // the sample read ahead comes first
}

}  // namespace

LineHint line_hint;
bool line_unconvertible = false;

void source_start(LineSource& s, int fd, char* line, LineHint* hint) {
    reset(s, fd, line, hint);
    if (fd < 0 || fd != ahead.fd) return;
    std::memcpy(s.buffer, ahead.data, ahead.len);
    s.len = ahead.len;
    std::memset(s.buffer + s.len, 0, 64);
    s.ended = ahead.ended;
}

size_t source_read_line_bytes(LineSource& in, std::string& out, size_t most) {
    size_t got = 0;
    while (got < most) {
        if (in.pos == in.len && !refill(in)) break;
        size_t s = next_stop(in, in.pos);
        if (s - in.pos > most - got) s = in.pos + (most - got);
        out.append(reinterpret_cast<const char*>(in.buffer + in.pos), s - in.pos);
        got += s - in.pos;
        in.pos = s;
        if (s == in.len || got == most) continue;
        const unsigned char c = in.buffer[in.pos++];
        if (c == '\r') continue;
        if (c == 0) {
            out += '\0';
            ++got;
            continue;
        }
        if (c == CTRL_Z) {
            in.ended = true;
            in.cut_short = true;
            in.pos = in.len;
            break;
        }
        out += '\n';
        ++got;
        break;
    }
    return got;
}

void source_start_range(LineSource& s, int fd, int64_t from, int64_t limit, char* line, LineHint* hint) {
    reset(s, fd, line, hint);
    s.positional = true;
    s.offset = from;
    s.base = from;
    s.limit = limit;
}

size_t source_read_piece(LineSource& s) { return read_piece(s); }

LogOpenStatus open_log_file(int16_t i) {
    close_log_file();
    if (i < 0 || i >= run.log_file_count || i >= MAX_LOG_FILES) return LOG_SKIPPED;
    LogFileEntry& entry = run.log_files[i];
    run.current_log_path = entry.path;
    int fd = open_readable(entry.path);
    if (fd < 0 && errno == ENOENT && !run.explicit_files && find_name_any_case(entry.path, sizeof entry.path))
        fd = open_readable(entry.path);
    if (fd < 0) {
        entry.found = 0;
        return run.explicit_files ? LOG_MISSING : LOG_SKIPPED;
    }
    entry.found = 1;
    converting = judged = false;
    ahead.fd = -1;
    source_start(input, fd, run.line, &line_hint);
    conversion_reset(conversion);
    line_unconvertible = false;
    return LOG_OPENED;
}

int log_file_descriptor() { return input.fd; }

bool log_file_converted() {
    judge_encoding();
    return converting;
}

bool read_log_line() {
    if (!judged) judge_encoding();
    for (;;) {
        if (converting) {
            line_hint.valid = false;
            if (read_converted_piece(input, conversion, line_unconvertible) == 0) return false;
        } else if (read_piece(input) == 0) {
            return false;
        }
        run.line_number = add32(run.line_number, 1);
        if (run.line[0] != '\n') return true;
    }
}

void close_log_file() {
    line_hint.valid = false;
    line_unconvertible = false;
    converting = judged = false;
    conversion_reset(conversion);
    ahead.fd = -1;
    if (input.fd >= 0) ::close(input.fd);
    input.fd = -1;
    input.pos = 0;
    input.len = 0;
    input.ended = true;
}

void log_reader_use_vector_width(int bytes) {
#if defined(__SSE2__)
    if (bytes >= 16 && bytes < 32) {
        stops = stops_sse2;
        input.block = NO_BLOCK;
        return;
    }
#endif
    stops = bytes >= 16 ? widest_stops() : stops_plain;
    input.block = NO_BLOCK;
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
