// A regular log file mapped into memory for a whole-file scan, read a read block at a time with
// the pages behind given back, so that the scan copies nothing and holds little. The mapping
// is followed by zero bytes, so a block load past the data's end stays inside it. A file cut
// shorter while it is mapped cannot end the program: the pages gone read as zeros and the
// scan learns of it (log_map_faulted), to read the file again the ordinary way.
#pragma once

#include <cstddef>
#include <cstdint>

struct LogMap {
    const unsigned char* data = nullptr;  // the file's first `size` bytes, then zeros
    int64_t size = 0;
    size_t span = 0;                      // bytes mapped in all, the zeros included
};

// Maps the first `size` bytes of fd (one mapping at a time); false when it cannot be mapped.
bool map_log(int fd, int64_t size, LogMap& m);
void unmap_log(LogMap& m);
// A page of the mapping was read after the file had been cut short.
bool log_map_faulted();
// Gives back the pages the scan is done with once it has passed [from, to): every page with a
// byte of it, but the one holding `to`. (The bytes before `from` on its page have been passed
// too, or are another part's, which faults the page in again should it still need it.)
void release_log_pages(const unsigned char* from, const unsigned char* to);
