#include "logs/parallel_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <vector>

#include "core/fatal.h"
#include "core/run_state.h"
#include "logs/line_scan.h"
#include "logs/log_map.h"
#include "logs/log_reader.h"
#include "logs/part_join.h"
#include "logs/part_plan.h"
#include "logs/scan_courses.h"
#include "logs/scan_lines.h"
#include "logs/scan_part.h"
#include "logs/scan_threads.h"

// The scan in parts, from the plan to the joined totals (scan_part.h tells how the parts
// follow every state they might start in).

namespace {

using part_scan::Formats;
using part_scan::Part;
using Parts = std::vector<std::unique_ptr<Part>>;

constexpr int64_t DEFAULT_MIN_PART = int64_t{1} << 20;
constexpr int64_t DEFAULT_MAP_FROM = int64_t{1} << 20;

int part_limit = 0;  // 0: one per processor, at most MOST_PARTS
int64_t min_part_bytes = DEFAULT_MIN_PART;
int64_t map_from_bytes = DEFAULT_MAP_FROM;  // a regular file of this size or more is mapped; 0: none
void (*when_mapped)(int fd) = nullptr;
bool wide_blocks = true;

// Listed lines and the step-by-step display need the lines in their order; a log converted
// to UTF-8 is read line by line through its conversion.
bool read_whole() {
    return !run.listing && !(run.trace && run.viewer_on) && run.month_table && !log_file_converted();
}

// Parts for a regular file not yet read from (its size into `size`); anything else is read
// as one.
int parts_wanted(int fd, int64_t& size) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(fd, 0, SEEK_CUR) != 0) return 1;
    size = st.st_size;
    int wanted = part_limit > 0 ? part_limit : part_scan::usable_processors();
    if (wanted > part_scan::MOST_PARTS) wanted = part_scan::MOST_PARTS;
    if (size / min_part_bytes < wanted) wanted = static_cast<int>(size / min_part_bytes);
    return wanted;
}

// A part with its read buffer left as it is: a mapped file never touches it, so it takes no
// memory (make_unique would clear all of it).
std::unique_ptr<Part> new_part() { return std::unique_ptr<Part>(new Part); }

// The parts' ranges; where the file is not cut in two or more, one part read from the file's
// own position, where a read error is fatal at once.
Parts plan_parts(int fd, int64_t size, int wanted) {
    Parts parts;
    std::vector<int64_t> bounds;
    if (wanted >= 2 && part_scan::cut_into_parts(fd, size, wanted, bounds)) {
        for (int j = 0; j < wanted; ++j) {
            const int64_t from = bounds[static_cast<size_t>(j)], to = bounds[static_cast<size_t>(j) + 1];
            if (from >= to) continue;
            parts.push_back(new_part());
            parts.back()->from = from;
            parts.back()->to = to;
        }
    }
    if (parts.size() < 2) {
        parts.clear();
        parts.push_back(new_part());
        parts[0]->own_position = true;
        parts[0]->to = INT64_MAX;  // when mapped
    }
    return parts;
}

// A file read in one part is mapped. One read in several is not: the kernel may map a file's
// pages in the blocks the page cache holds them in, up to 2 MiB at a fault, so that every
// part would hold megabytes, and giving pages back while other threads read the same mapping
// interrupts their processors (with pread, 2 and 4 parts ran 10-30 % faster).
void map_one_part(int fd, int64_t size, const Parts& parts, LogMap& map) {
    if (map_from_bytes > 0 && size >= map_from_bytes && parts.size() == 1 && map_log(fd, size, map) && when_mapped)
        when_mapped(fd);
}

// Parts given up for want of memory are read again from the state the part before them
// ends in: followed from a known state, a part needs no memory beyond its own.
void read_again_given_up(Parts& parts, const Formats& fm, int fd, const LogMap& map, int16_t state) {
    for (std::unique_ptr<Part>& part : parts) {
        Part& p = *part;
        if (p.gave_up) {
            part_scan::start_part(p, fm, fd, map, state);
            part_scan::scan_part(&p, &fm);
        }
        state = part_scan::course_from(p, state).next;
        if (p.cut_short) break;
    }
}

// Lets the map go; true when the file was cut shorter while it was read, to be read again
// line by line as it is now.
bool unmap_cut_short(int fd, LogMap& map) {
    struct stat st;
    const bool cut = log_map_faulted() || ::fstat(fd, &st) != 0 || st.st_size < map.size;
    unmap_log(map);
    return cut;
}

bool any_high_rejected(const Parts& parts) {
    for (const std::unique_ptr<Part>& part : parts)
        if (part->high_rejected) return true;
    return false;
}

// The parts' totals into the run in file order, each for the state the one before it ends in.
void join_parts(Parts& parts, const Formats& fm, int16_t state) {
    for (std::unique_ptr<Part>& part : parts) {
        Part& p = *part;
        state = part_scan::take_part(p, fm, state);
        if (p.read_failed) fatal_error(FATAL_LOG_READ, p.read_error);
        if (p.cut_short) break;
    }
    run.next_format = state;
}

}  // namespace

void parallel_scan_limits(int parts, int64_t min_part) {
    part_limit = parts > 0 ? parts : 0;
    min_part_bytes = min_part > 0 ? min_part : DEFAULT_MIN_PART;
}

void parallel_scan_wide_blocks(bool allowed) { wide_blocks = allowed; }

void parallel_scan_when_mapped(void (*hook)(int fd)) { when_mapped = hook; }

void parallel_scan_map_from(int64_t bytes) { map_from_bytes = bytes < 0 ? 0 : bytes == 0 ? DEFAULT_MAP_FROM : bytes; }

bool scan_log_file() {
    if (!read_whole()) return false;
    const int16_t count = run.format_count < MAX_FORMATS ? run.format_count : MAX_FORMATS;
    if (count <= 0) return false;
    const int fd = log_file_descriptor();
    if (fd < 0) return false;
    int64_t size = 0;
    const int wanted = parts_wanted(fd, size);
    Formats fm;
    part_scan::formats_of_run(fm, count);
    fm.avx2 = wide_blocks && avx2_usable();
    const int16_t first_state = run.next_format >= 0 && run.next_format < count ? run.next_format : 0;
    Parts parts;
    LogMap map;
    try {
        parts = plan_parts(fd, size, wanted);
        map_one_part(fd, size, parts, map);
        for (size_t j = 0; j < parts.size(); ++j)
            part_scan::start_part(*parts[j], fm, fd, map, j == 0 ? first_state : -1);
    } catch (const std::bad_alloc&) {
        unmap_log(map);
        return false;
    }
    part_scan::read_parts(parts, fm);
    read_again_given_up(parts, fm, fd, map, first_state);
    if (map.data && unmap_cut_short(fd, map)) return false;
    // A rejected line of an ASCII-start log may be UTF-8: the line-by-line reading converts it.
    if (log_file_ascii_start() && any_high_rejected(parts) && log_file_read_again()) return false;
    join_parts(parts, fm, first_state);
    return true;
}
