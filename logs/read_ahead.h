// The first bytes of the open log: the sample its encoding is judged by. Of a file that
// cannot be read twice (a pipe) they are read ahead, and a line source started on it takes them.
#pragma once

#include <cstddef>

// The bytes at the start of a log that decide how it is read.
constexpr size_t ENCODING_SAMPLE_BYTES = 64 * 1024;

struct ReadAhead {
    int fd = -1;         // the file read ahead, -1 when none is
    size_t len = 0;
    bool ended = false;  // the file ended within them
    char data[ENCODING_SAMPLE_BYTES];
};

extern ReadAhead ahead;

// Reads the sample of the open log. Of a regular file up to ENCODING_SAMPLE_BYTES; of
// anything else what one read gives and what follows at once, so that a slow writer is not
// waited for.
void read_sample(int fd);
