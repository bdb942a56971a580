// Reading one large log file with several threads, each taking a part of it.
#pragma once

#include <cstdint>

// Reads and accounts the whole of the open log file, as the line-by-line loop would, when
// that can be shared out: a regular file large enough for two parts, read where no line
// has to be shown or listed as it comes. False (nothing read) otherwise.
bool scan_log_in_parallel();

// Tests: at most `parts` parts of at least `min_part_bytes` each (the defaults: the
// processors this program may run on, at most 8, of 1 MiB).
void parallel_scan_limits(int parts, int64_t min_part_bytes);
