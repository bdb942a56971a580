// Joining a finished part's totals into the run's, in file order.
#pragma once

#include <cstdint>

#include "logs/scan_part.h"

namespace part_scan {

// Adds a finished part into the run, for the state it starts in; the state it ends in.
int16_t take_part(Part& p, const Formats& fm, int16_t state);

}  // namespace part_scan
