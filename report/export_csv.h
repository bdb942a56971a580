// The report's and the class comparison's records as CSV (RFC 4180: a header row, CR LF
// line ends, every record with all the columns).
#pragma once

#include <string>

#include "report/compare.h"
#include "report/export_records.h"

// One record per month, then the summary records (average, total, block, recent and the
// two forecasts), with the column `record` telling them apart.
std::string report_csv(const ReportRecords& r);
// One record per class.
std::string compare_csv(const CompareRecords& r);
