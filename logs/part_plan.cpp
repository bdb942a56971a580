#include "logs/part_plan.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace part_scan {

namespace {

// Offset of the first byte after the first line feed at or after `from` and before
// `before`, or `before` when there is none; -1 on a read error.
int64_t after_line_feed(int fd, int64_t from, int64_t before) {
    char buffer[4096];
    while (from < before) {
        const int64_t room = before - from;
        const size_t want = room < static_cast<int64_t>(sizeof buffer) ? static_cast<size_t>(room) : sizeof buffer;
        ssize_t got;
        do {
            got = ::pread(fd, buffer, want, from);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return -1;
        if (got == 0) return before;
        const void* lf = std::memchr(buffer, '\n', static_cast<size_t>(got));
        if (lf) return from + (static_cast<const char*>(lf) - buffer) + 1;
        from += got;
    }
    return before;
}

}  // namespace

// Part boundaries: cuts near equal shares, each moved to just after a line feed, so that
// every part starts where a piece starts. Parts without a line feed of their own are empty.
bool cut_into_parts(int fd, int64_t size, int count, std::vector<int64_t>& bounds) {
    bounds.assign(static_cast<size_t>(count) + 1, 0);
    bounds[static_cast<size_t>(count)] = INT64_MAX;  // the last part reads to the file's end
    for (int j = count - 1; j >= 1; --j) {
        const int64_t share = size / count * j + size % count * j / count;
        const int64_t next = bounds[static_cast<size_t>(j) + 1];
        const int64_t at = after_line_feed(fd, share - 1, next < size ? next : size);
        if (at < 0) return false;
        bounds[static_cast<size_t>(j)] = at < next ? at : next;
    }
    return true;
}

void formats_of_run(Formats& fm, int16_t count) {
    fm.count = count;
    fm.class_count = 0;
    for (int16_t i = 0; i < count; ++i) {
        const FormatEntry& f = run.formats[i];
        int16_t k = 0;
        while (k < fm.class_count) {
            const FormatEntry& g = run.formats[fm.first_of[k]];
            if (g.date_col == f.date_col && g.start_col == f.start_col && g.end_col == f.end_col &&
                g.duration_col == f.duration_col)
                break;
            ++k;
        }
        if (k == fm.class_count) {
            fm.first_of[k] = i;
            fm.members[k] = 0;
            ++fm.class_count;
        }
        fm.class_of[i] = k;
        fm.members[k] = static_cast<uint16_t>(fm.members[k] | 1u << i);
    }
    fm.access_points = run.access_point_count > 0;
    fm.month_count = run.month_count;
    fm.window_unit_secs = run.call_window_unit_secs;
    fm.day_unit_secs = run.call_day_unit_secs;
}

}  // namespace part_scan
