// Planning a scan in parts: where the file is cut, and the format list as every part sees it.
#pragma once

#include <cstdint>
#include <vector>

#include "logs/scan_part.h"

namespace part_scan {

// Part boundaries: cuts near equal shares, each moved to just after a line feed, so that
// every part starts where a piece starts. Parts without a line feed of their own are empty.
// False on a read error.
bool cut_into_parts(int fd, int64_t size, int count, std::vector<int64_t>& bounds);
// The first `count` entries of the run's format list, in classes of the same columns, with
// the run's month count, access points and rates.
void formats_of_run(Formats& fm, int16_t count);

}  // namespace part_scan
