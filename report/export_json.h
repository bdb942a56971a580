// The report's and the class comparison's records as one JSON object each.
#pragma once

#include <string>

#include "report/compare.h"
#include "report/export_records.h"

// {"class", "fee", "months": [...], "summary": {...}}, ended by a line feed.
std::string report_json(const ReportRecords& r);
// {"year", "month", "last_year", "last_month", "months", "classes": [...]}.
std::string compare_json(const CompareRecords& r);
