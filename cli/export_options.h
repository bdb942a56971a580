// The long options of the record outputs: --csv[=FILE], --json[=FILE], --compare.
#pragma once

#include <string>

struct ExportRequest {
    bool csv = false;      // --csv
    std::string csv_path;  // its FILE; empty: standard output
    bool json = false;     // --json
    std::string json_path;
    bool compare = false;  // --compare: the four classes side by side
};

extern ExportRequest export_request;

// The handlers get nullptr for an option given without "=FILE".
const char* handle_csv(const char* value);
const char* handle_json(const char* value);
const char* handle_compare(const char* value);

// After all long options: a combination that cannot stand (--csv and --json both on standard
// output); nullptr when they go together. `option` is set to the option the reason is about.
const char* export_options_conflict(const char*& option);
// An output that takes standard output in place of the text report: --csv or --json without
// FILE, or --compare.
bool export_takes_standard_output();
