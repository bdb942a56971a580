#include "logs/line_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/fatal.h"
#include "core/run_state.h"
#include "logs/read_ahead.h"
#include "logs/stop_bytes.h"

namespace {

// The length of a read block of the map with `left` bytes of it still to come.
size_t block_length(int64_t left) {
    return left < static_cast<int64_t>(LINE_SOURCE_CHUNK) ? static_cast<size_t>(left) : LINE_SOURCE_CHUNK;
}

// The next read block of the map: true when there is one; false, with the source moved on
// to pread, when the map is done.
bool next_block(LineSource& in) {
    in.data += in.len;
    in.len = 0;
    if (log_map_faulted()) {
        in.ended = true;  // the file was cut short: the scan is to be done again
        return true;
    }
    if (in.base < in.mapped_to) {
        in.len = block_length(in.mapped_to - in.base);
        if (static_cast<size_t>(in.data - in.released) >= in.release_bytes) {
            release_log_pages(in.released, in.data);
            in.released = in.data;
        }
        return true;
    }
    release_log_pages(in.released, in.data);
    in.mapped = false;
    in.data = in.buffer;
    in.offset = in.base;
    return false;
}

bool refill(LineSource& in) {
    in.block = NO_BLOCK;
    if (in.ended || in.fd < 0) return false;
    in.base += static_cast<int64_t>(in.len);
    in.pos = 0;
    if (in.mapped && next_block(in)) return in.len > 0;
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
            in.read_error = errno;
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
        in.mask = stops(in.data + b);
    }
    uint64_t m = in.mask & (~uint64_t{0} << (from - b));
    while (m == 0) {
        b += 64;
        if (b >= in.len) return in.len;
        in.block = b;
        in.mask = m = stops(in.data + b);
    }
    return b + static_cast<size_t>(__builtin_ctzll(m));
}

// One piece byte by byte, for everything but the plain line: long lines, lines across
// the end of the data read, lone carriage returns, NUL and Ctrl-Z.
size_t read_piece_slowly(LineSource& in) {
    size_t stored = 0;
    while (stored < LINE_CAPACITY) {
        if (in.pos == in.len && !refill(in)) break;
        const unsigned char c = in.data[in.pos++];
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
            const unsigned char c = in.data[s];
            size_t next = 0;
            if (c == '\n') {
                next = s + 1;
            } else if (c == '\r' && s + 1 < in.len && in.data[s + 1] == '\n') {
                next = s + 2;
            }
            if (next != 0) {
                // Whole blocks: the read buffer has spare bytes past its data, and a piece
                // of more than 64 bytes gets its last 64 from a second, overlapping copy.
                const unsigned char* src = in.data + start;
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
    s.data = s.buffer;
    s.mapped = false;
    s.mapped_to = 0;
    s.released = nullptr;
    s.release_bytes = 0;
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

}  // namespace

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
        out.append(reinterpret_cast<const char*>(in.data + in.pos), s - in.pos);
        got += s - in.pos;
        in.pos = s;
        if (s == in.len || got == most) continue;
        const unsigned char c = in.data[in.pos++];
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

void source_start_mapped(LineSource& s, int fd, const LogMap& map, int64_t from, int64_t limit, size_t release_bytes,
                         char* line, LineHint* hint) {
    source_start_range(s, fd, from, limit, line, hint);
    const int64_t to = limit < map.size ? limit : map.size;
    if (from >= to) return;
    // Windows start on a 64-byte boundary; the bytes before `from` in the first are passed over.
    s.mapped = true;
    s.mapped_to = to;
    s.base = from & ~int64_t{63};
    s.data = map.data + s.base;
    s.released = s.data;
    s.release_bytes = release_bytes;
    s.pos = static_cast<size_t>(from - s.base);
    s.len = block_length(to - s.base);
}

size_t source_read_piece(LineSource& s) { return read_piece(s); }
