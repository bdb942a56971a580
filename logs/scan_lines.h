// Reading one part (scan_part.h): its source chosen and its courses set up, then its lines
// judged to the part's end.
#pragma once

#include <cstdint>

#include "logs/log_map.h"
#include "logs/scan_part.h"

namespace part_scan {

// Sets a part up to be read from its start, from `map` when the file is mapped; `known` is
// its starting state, or -1 when every state is possible.
void start_part(Part& p, const Formats& fm, int fd, const LogMap& map, int16_t known);
// Reads a part that has been started; out of memory, it is marked as given up.
void scan_part(Part* p, const Formats* fm) noexcept;

}  // namespace part_scan
