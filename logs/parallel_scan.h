// Reading and accounting a whole log file in one pass; a large one in parts, by several
// threads at once.
#pragma once

#include <cstdint>

// Reads and accounts the whole of the open log file, as the line-by-line loop would, where
// no line has to be shown or listed as it comes. False (nothing read) otherwise. A regular
// file of at least two parts' size is shared out among threads; one of 1 MiB or more read
// as one part is mapped into memory instead of being read.
bool scan_log_file();

// Tests: at most `parts` parts of at least `min_part_bytes` each (the defaults: the
// processors this program may run on, at most 8, of 1 MiB).
void parallel_scan_limits(int parts, int64_t min_part_bytes);
// Tests: whether the lines may be found with AVX2 where the processor has it (the default),
// or only with SSE2.
void parallel_scan_wide_blocks(bool allowed);
// Tests: a regular file of at least `bytes` bytes read as one part is mapped (0: the default
// of 1 MiB; negative: none is).
void parallel_scan_map_from(int64_t bytes);
// Tests: called with the file's descriptor once it is mapped, before any part is read.
void parallel_scan_when_mapped(void (*hook)(int fd));
