// The buffered DOS text scan behind read_log_line, over one open file: the file's own
// position, or a byte range read with pread so that several sources can share a descriptor,
// or a byte range of the file mapped into memory, looked at a read block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "logs/line_hint.h"
#include "logs/log_map.h"

constexpr size_t LINE_SOURCE_CHUNK = 256 * 1024;

struct LineSource {
    int fd = -1;
    bool positional = false;      // pread from `offset`, no further than `limit`; errors are kept
    int64_t offset = 0;           // positional: file offset of the next read
    int64_t limit = INT64_MAX;    // positional: the range ends here
    int64_t base = 0;             // file offset of data[0]
    const unsigned char* data = buffer;  // where pos and len count: `buffer`, or a read block of the map
    size_t pos = 0;
    size_t len = 0;
    // Mapped: the read blocks end at file offset `mapped_to` (after which the range, when it goes
    // on, is read with pread); the pages before `released` have been given back, and are
    // given back again once `release_bytes` more have been passed.
    bool mapped = false;
    int64_t mapped_to = 0;
    const unsigned char* released = nullptr;
    size_t release_bytes = 0;
    bool ended = true;            // no more pieces: end of the data, a Ctrl-Z, or an error
    bool cut_short = false;       // a Ctrl-Z, or the file ended before `limit`
    bool read_failed = false;     // positional only; otherwise a read error is fatal
    int read_error = 0;           // its errno
    size_t block = ~size_t{0};    // offset of the 64-byte block whose stops are in `mask`
    uint64_t mask = 0;
    char* line = nullptr;         // LINE_CAPACITY + 1 bytes: where pieces are put
    LineHint* hint = nullptr;     // where the piece is described as it stands in `data`
    // Room for whole-block loads past the data; the 64 bytes after the data read are NULs.
    // (A read block of the map is followed by the file's next bytes, or by zeros at its end.)
    alignas(64) unsigned char buffer[LINE_SOURCE_CHUNK + 64];
};

// Reads the file's own position onwards; a read error is FATAL_LOG_READ. The first bytes
// of a log that cannot be read twice, read ahead when it was opened, come first.
void source_start(LineSource& s, int fd, char* line, LineHint* hint);
// Reads the bytes from `from` up to `limit` with pread.
void source_start_range(LineSource& s, int fd, int64_t from, int64_t limit, char* line, LineHint* hint);
// Reads the bytes from `from` up to `limit` from `map` (the file mapped, from offset 0), as
// far as the map goes, and any further with pread. The pages passed are given back whenever
// `release_bytes` of them have gathered: each time, every processor running the program has
// to forget them.
void source_start_mapped(LineSource& s, int fd, const LogMap& map, int64_t from, int64_t limit, size_t release_bytes,
                         char* line, LineHint* hint);
// The next piece (at most LINE_CAPACITY bytes) into s.line; its length, 0 at the end.
size_t source_read_piece(LineSource& s);
// Appends the bytes of the current line to out, up to its line feed (kept) or `most` bytes,
// carriage returns dropped; a Ctrl-Z ends the data. The bytes appended, 0 at the end.
size_t source_read_line_bytes(LineSource& s, std::string& out, size_t most);
