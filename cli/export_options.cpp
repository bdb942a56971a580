/*
 * Records the record-output options in the shared export_request and answers questions about how
 * they combine.
 */
#include "cli/export_options.h"

ExportRequest export_request;

namespace {

// A null value leaves the path empty, while an empty string is refused. A repeated option
// overwrites the path: --csv=a.csv and then --csv ends at standard output.
const char* take_target(const char* value, bool& wanted, std::string& path) {
    if (value && value[0] == '\0') return "no file name given (without =FILE the records go to standard output)";
    wanted = true;
    path = value ? value : "";
    return nullptr;
}

}  // namespace

const char* handle_csv(const char* value) { return take_target(value, export_request.csv, export_request.csv_path); }

const char* handle_json(const char* value) { return take_target(value, export_request.json, export_request.json_path); }

const char* handle_compare(const char*) {
    export_request.compare = true;
    return nullptr;
}

const char* export_options_conflict(const char*& option) {
    const ExportRequest& e = export_request;
    if (e.csv && e.json && e.csv_path.empty() && e.json_path.empty()) {
        option = "json";
        return "cannot go to standard output with --csv (give one of them =FILE)";
    }
    return nullptr;
}

bool export_takes_standard_output() {
    const ExportRequest& e = export_request;
    // --compare counts even when its records go to a file, since its table is then printed on
    // standard output.
    return e.compare || (e.csv && e.csv_path.empty()) || (e.json && e.json_path.empty());
}
