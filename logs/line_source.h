// The buffered DOS text scan behind read_log_line, over one open file: the file's own
// position, or a byte range read with pread so that several sources can share a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "logs/line_hint.h"

constexpr size_t LINE_SOURCE_CHUNK = 256 * 1024;

struct LineSource {
    int fd = -1;
    bool positional = false;      // pread from `offset`, no further than `limit`; errors are kept
    int64_t offset = 0;           // positional: file offset of the next read
    int64_t limit = INT64_MAX;    // positional: the range ends here
    int64_t base = 0;             // file offset of buffer[0]
    size_t pos = 0;
    size_t len = 0;
    bool ended = true;            // no more pieces: end of the data, a Ctrl-Z, or an error
    bool cut_short = false;       // a Ctrl-Z, or the file ended before `limit`
    bool read_failed = false;     // positional only; otherwise a read error is fatal
    size_t block = ~size_t{0};    // offset of the 64-byte block whose stops are in `mask`
    uint64_t mask = 0;
    char* line = nullptr;         // LINE_CAPACITY + 1 bytes: where pieces are put
    LineHint* hint = nullptr;     // where the piece is described as it stands in `buffer`
    // Room for whole-block loads past the data; the 64 bytes after the data are NULs, so a
    // block scan stops at the data's end by itself.
    alignas(64) unsigned char buffer[LINE_SOURCE_CHUNK + 64];
};

// Reads the file's own position onwards; a read error is FATAL_LOG_READ. The first bytes
// of a log that cannot be read twice, read ahead when it was opened, come first.
void source_start(LineSource& s, int fd, char* line, LineHint* hint);
// Reads the bytes from `from` up to `limit` with pread.
void source_start_range(LineSource& s, int fd, int64_t from, int64_t limit, char* line, LineHint* hint);
// The next piece (at most LINE_CAPACITY bytes) into s.line; its length, 0 at the end.
size_t source_read_piece(LineSource& s);
// Appends the bytes of the current line to out, up to its line feed (kept) or `most` bytes,
// carriage returns dropped; a Ctrl-Z ends the data. The bytes appended, 0 at the end.
size_t source_read_line_bytes(LineSource& s, std::string& out, size_t most);
