// The records of a whole-file scan in parts (parallel_scan.h): the formats every part shares,
// and one part with its courses and their totals.
//
// A large regular file is cut after line feeds into parts, one per thread. Which entry of
// the format list is tried first on a line depends on the lines before it, so a part after
// the first follows every entry it might start with, as "courses". Lines accepted by one
// entry alone bring all courses together at once; entries with the same columns accept the
// same lines with the same fields, so courses standing on them share their totals. Courses
// that part ways on a line keep totals of their own. When the parts are done, the state the
// first part ends in picks the course of the second, and so on: the result is the
// line-by-line one. Any other file is read as one part in the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/run_state.h"
#include "logs/format_check.h"
#include "logs/line_hint.h"
#include "logs/line_source.h"

namespace part_scan {

constexpr int MOST_PARTS = 8;
constexpr int TALLY_POOL = 2 * MAX_FORMATS + 1;  // the courses' totals, and their copies during one line

// The same for every part during a scan.
struct Formats {
    int16_t count = 0;          // entries in use
    int16_t class_count = 0;    // entries with the same four columns form a class
    int16_t class_of[MAX_FORMATS] = {};
    int16_t first_of[MAX_FORMATS] = {};   // a class's lowest entry
    uint16_t members[MAX_FORMATS] = {};   // a class's entries, as bits
    bool access_points = false;
    int16_t month_count = 0;              // calls of other slots are not counted
    int32_t window_unit_secs = 0;         // the rates when the scan starts
    int32_t day_unit_secs = 0;
    bool avx2 = false;                    // the lines may be found with AVX2
};

// The totals of one possible history of a part.
struct Tally {
    std::vector<MonthTotals> months;
    int16_t first_used = 9999;
    int16_t last_slot = -1;
    bool live = false;
};

// Where some of the starting states of a part have got to, behaving alike since the course
// began.
struct Course {
    int16_t next = 0;     // entry tried first on the next line
    uint16_t used = 0;    // entries that supplied a record since the course began
    uint16_t starts = 0;  // the starting states that lead here, as bits
    int16_t tally = 0;
};

struct Part {
    int64_t from = 0;
    int64_t to = 0;
    bool own_position = false;  // the file's own reading position, not pread from `from` to `to`
    Course courses[MAX_FORMATS];
    int course_count = 0;
    int16_t shared_class = -1;  // the class of every course's next entry, or -1
    uint16_t used_before[MAX_FORMATS] = {};  // by starting state: entries used in joined courses
    Tally tallies[TALLY_POOL];
    int32_t pieces = 0;         // pieces read, blank ones included
    bool cut_short = false;     // the file ends inside the part
    bool read_failed = false;
    int read_error = 0;
    bool gave_up = false;       // out of memory: to be read again in the main thread
    bool high_rejected = false; // a line with bytes of 0x80 and above was rejected
    FormatChecker checker;
    char line[LINE_CAPACITY + 1] = {};
    LineHint hint;
    LineSource source;
};

// The rates of the access point a line names, into n and y; false for a line that names none.
inline bool access_point_rates(const char* text, size_t len, int32_t& n, int32_t& y) {
    const int16_t a = find_access_point(text, len);
    if (a < 0) return false;
    n = run.access_points[a].window_unit_secs;
    y = run.access_points[a].day_unit_secs;
    return true;
}

}  // namespace part_scan
