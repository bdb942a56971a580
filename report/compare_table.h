// The class comparison as text in the report's Shift-JIS.
#pragma once

#include <string>

#include "report/compare.h"

// A heading with the range, then a row per class: -K number, area, fee, months with a gain
// and with a loss, grand total; the cheapest class marked, and a note when none pays off.
std::string compare_table_text(const CompareRecords& r);
