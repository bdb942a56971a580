// A part's courses (scan_part.h): counting a call into a course's totals, joining courses
// that have come together, and a line judged while several are followed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logs/format_check.h"
#include "logs/scan_part.h"

namespace part_scan {

// Adds a call to tally t of the part, at n and y seconds per unit.
void count_call(Part& p, const Formats& fm, int16_t t, const CallFields& call, int32_t n, int32_t y);
// Courses on the same entry with the same totals go on as one (what each had used is kept
// by starting state); tallies no course holds are let go.
void join_courses(Part& p, const Formats& fm);
// A line while the part follows several courses.
void judge_courses(Part& p, const Formats& fm, const char* text, size_t len, int32_t n, int32_t y);
// The course a finished part took from the state it starts in.
const Course& course_from(const Part& p, int16_t state);

}  // namespace part_scan
