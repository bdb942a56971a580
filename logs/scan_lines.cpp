#include "logs/scan_lines.h"

#include <cstring>

#include "core/cp932.h"
#include "core/wrap.h"
#include "logs/line_scan.h"
#include "logs/scan_courses.h"
#include "logs/settled_check.h"
#include "logs/settled_loop.h"

namespace part_scan {

namespace {

// The pages of a mapped file passed are given back whenever this many have gathered.
constexpr size_t MAP_RESIDENT_BYTES = size_t{1} << 20;

enum class Next { LINE, BLANK, END };

// The part's next line, found in place where it is plain, read as a piece otherwise.
Next next_line(Part& p, PlainLineScan& plain, const char*& text, size_t& len) {
    if (next_plain_line(p.source, plain, text, len)) {
        p.pieces = add32(p.pieces, 1);
        return len == 1 ? Next::BLANK : Next::LINE;
    }
    plain.block = ~size_t{0};  // the buffer may be read anew
    if (source_read_piece(p.source) == 0) return Next::END;
    p.pieces = add32(p.pieces, 1);
    if (p.line[0] == '\n' || p.line[0] == '\0') return Next::BLANK;
    text = p.line;
    if (p.hint.valid) {
        text = p.hint.text;
        len = p.hint.length;
    } else {
        len = ::strnlen(p.line, sizeof p.line);
    }
    return Next::LINE;
}

void scan_lines(Part& p, const Formats& fm) {
    int32_t n = fm.window_unit_secs;
    int32_t y = fm.day_unit_secs;
    checker_prepare(p.checker);
    SettledFormats settled;
    settle_formats(settled, p.checker, fm.count);
    CallFields call;
    PlainLineScan plain;
    for (;;) {
        if (p.course_count == 1) settled_loop(p, fm, settled, plain, n, y);
        const char* text;
        size_t len;
        const Next got = next_line(p, plain, text, len);
        if (got == Next::END) break;
        if (got == Next::BLANK) continue;
        if (fm.access_points && !access_point_rates(text, len, n, y)) continue;
        if (p.course_count != 1) {
            judge_courses(p, fm, text, len, n, y);
            continue;
        }
        // One course: the line-by-line rotation itself.
        Course& c = p.courses[0];
        if (settled_accepting_entry(settled, c.next, text, len, call)) {
            c.used = static_cast<uint16_t>(c.used | 1u << c.next);
            count_call(p, fm, c.tally, call, n, y);
        } else if (has_non_ascii(text, len)) {
            p.high_rejected = true;
        }
    }
    p.cut_short = p.source.cut_short;
    p.read_failed = p.source.read_failed;
    p.read_error = p.source.read_error;
}

}  // namespace

void scan_part(Part* p, const Formats* fm) noexcept {
    try {
        scan_lines(*p, *fm);
    } catch (...) {
        p->gave_up = true;
    }
}

// Sets a part up to be read from its start; `known` is its starting state, or -1 when
// every state is possible.
void start_part(Part& p, const Formats& fm, int fd, const LogMap& map, int16_t known) {
    if (map.data)
        source_start_mapped(p.source, fd, map, p.from, p.to, MAP_RESIDENT_BYTES, p.line, &p.hint);
    else if (p.own_position)
        source_start(p.source, fd, p.line, &p.hint);
    else
        source_start_range(p.source, fd, p.from, p.to, p.line, &p.hint);
    p.pieces = 0;
    p.cut_short = p.read_failed = p.gave_up = p.high_rejected = false;
    for (Tally& t : p.tallies) t.live = false;
    for (uint16_t& u : p.used_before) u = 0;
    Tally& first = p.tallies[0];
    first.months.assign(fm.month_count < 1 ? size_t{1} : static_cast<size_t>(fm.month_count), MonthTotals{});
    first.first_used = 9999;
    first.last_slot = -1;
    first.live = true;
    if (known >= 0) {
        p.courses[0] = {known, 0, static_cast<uint16_t>(1u << known), 0};
        p.course_count = 1;
    } else {
        for (int16_t s = 0; s < fm.count; ++s) p.courses[s] = {s, 0, static_cast<uint16_t>(1u << s), 0};
        p.course_count = fm.count;
    }
    join_courses(p, fm);
}

}  // namespace part_scan
