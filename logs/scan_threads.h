// The threads of a scan in parts: one per part, each started on a processor of its own.
#pragma once

#include <memory>
#include <vector>

#include "logs/scan_part.h"

namespace part_scan {

// The processors this program may run on (at least 1).
int usable_processors();
// Reads every part, which has been started; returns when all are done.
void read_parts(std::vector<std::unique_ptr<Part>>& parts, const Formats& fm);

}  // namespace part_scan
