// The loop of a part that follows one course: plain lines found in place and judged with the
// format plans settled once, their calls split eight at a time where the rates allow.
#pragma once

#include <cstdint>

#include "logs/line_scan.h"
#include "logs/scan_part.h"
#include "logs/settled_check.h"

namespace part_scan {

// Reads the part's one course on at the rates n and y until a line that is not plain, or an
// access point that changes the rates (n and y are then its own).
void settled_loop(Part& p, const Formats& fm, SettledFormats& settled, PlainLineScan& scan, int32_t& n, int32_t& y);

}  // namespace part_scan
