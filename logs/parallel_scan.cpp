#include "logs/parallel_scan.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "core/fatal.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/accounting.h"
#include "logs/format_check.h"
#include "logs/line_scan.h"
#include "logs/line_source.h"
#include "logs/log_map.h"
#include "logs/log_reader.h"
#include "logs/settled_check.h"
#include "logs/window_units.h"

// A large regular file is cut after line feeds into parts, one per thread. Which entry of
// the format list is tried first on a line depends on the lines before it, so a part after
// the first follows every entry it might start with, as "courses". Lines accepted by one
// entry alone bring all courses together at once; entries with the same columns accept the
// same lines with the same fields, so courses standing on them share their totals. Courses
// that part ways on a line keep totals of their own. When the parts are done, the state the
// first part ends in picks the course of the second, and so on: the result is the
// line-by-line one. Any other file is read as one part in the main thread.

namespace {

constexpr int MOST_PARTS = 8;
constexpr int64_t DEFAULT_MIN_PART = int64_t{1} << 20;
constexpr int64_t DEFAULT_MAP_FROM = int64_t{1} << 20;
// The pages of a mapped file passed are given back whenever this many have gathered.
constexpr size_t MAP_RESIDENT_BYTES = size_t{1} << 20;
constexpr int TALLY_POOL = 2 * MAX_FORMATS + 1;  // the courses' totals, and their copies during one line

int part_limit = 0;  // 0: one per processor, at most MOST_PARTS
int64_t min_part_bytes = DEFAULT_MIN_PART;
int64_t map_from_bytes = DEFAULT_MAP_FROM;  // a regular file of this size or more is mapped; 0: none
void (*when_mapped)(int fd) = nullptr;
bool wide_blocks = true;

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
    bool rates_taken = false;   // an access point was matched: its rates are the part's last
    int16_t window_unit_secs = 0;
    int16_t day_unit_secs = 0;
    int32_t pieces = 0;         // pieces read, blank ones included
    bool cut_short = false;     // the file ends inside the part
    bool read_failed = false;
    int read_error = 0;
    bool gave_up = false;       // out of memory: to be read again in the main thread
    FormatChecker checker;
    char line[LINE_CAPACITY + 1] = {};
    LineHint hint;
    LineSource source;
};

int16_t first_from(uint16_t accepted, int16_t next, int16_t count) {
    const uint32_t all = (uint32_t{1} << count) - 1;
    const uint32_t a = accepted;
    const uint32_t rotated = ((a >> next) | (a << (count - next))) & all;
    return static_cast<int16_t>((next + __builtin_ctz(rotated)) % count);
}

void count_call(Part& p, const Formats& fm, int16_t t, const CallFields& call, int32_t n, int32_t y) {
    Tally& tally = p.tallies[t];
    bool added;
    if (n == 240 && y == 180)
        added = add_call_units<240, 180>(tally.months.data(), fm.month_count, call);
    else if (n == 120 && y == 90)
        added = add_call_units<120, 90>(tally.months.data(), fm.month_count, call);
    else
        added = add_call(tally.months.data(), fm.month_count, call, n, y);
    if (!added) return;
    if (call.slot < tally.first_used) tally.first_used = call.slot;
    tally.last_slot = call.slot;
}

int16_t copy_tally(Part& p, int16_t from) {
    for (int16_t t = 0; t < TALLY_POOL; ++t) {
        Tally& spare = p.tallies[t];
        if (spare.live) continue;
        spare.months = p.tallies[from].months;
        spare.first_used = p.tallies[from].first_used;
        spare.last_slot = p.tallies[from].last_slot;
        spare.live = true;
        return t;
    }
    throw std::bad_alloc();  // cannot happen: at most MAX_FORMATS courses hold a tally
}

void note_used_before(Part& p, const Course& c) {
    for (int s = 0; s < MAX_FORMATS; ++s)
        if (c.starts >> s & 1) p.used_before[s] = static_cast<uint16_t>(p.used_before[s] | c.used);
}

// Courses on the same entry with the same totals go on as one (what each had used is kept
// by starting state); tallies no course holds are let go.
void join_courses(Part& p, const Formats& fm) {
    int kept = 0;
    for (int i = 0; i < p.course_count; ++i) {
        const Course& c = p.courses[i];
        int j = 0;
        while (j < kept && !(p.courses[j].next == c.next && p.courses[j].tally == c.tally)) ++j;
        if (j == kept) {
            p.courses[kept++] = c;
            continue;
        }
        Course& into = p.courses[j];
        if (into.used != c.used) {
            note_used_before(p, into);
            note_used_before(p, c);
            into.used = 0;
        }
        into.starts = static_cast<uint16_t>(into.starts | c.starts);
    }
    p.course_count = kept;
    uint32_t held = 0;
    for (int i = 0; i < kept; ++i) held |= uint32_t{1} << p.courses[i].tally;
    for (int t = 0; t < TALLY_POOL; ++t)
        if (!(held >> t & 1)) p.tallies[t].live = false;
    p.shared_class = fm.class_of[p.courses[0].next];
    for (int i = 1; i < kept; ++i)
        if (fm.class_of[p.courses[i].next] != p.shared_class) p.shared_class = -1;
}

// A line while the part follows several courses.
void judge_courses(Part& p, const Formats& fm, const char* text, size_t len, int32_t n, int32_t y) {
    CallFields call;
    if (p.shared_class >= 0 && check_format(p.checker, fm.first_of[p.shared_class], text, len, call)) {
        // Every course's next entry accepts the line: no course moves.
        uint32_t counted = 0;
        for (int i = 0; i < p.course_count; ++i) {
            Course& c = p.courses[i];
            c.used = static_cast<uint16_t>(c.used | 1u << c.next);
            if (counted >> c.tally & 1) continue;
            counted |= uint32_t{1} << c.tally;
            count_call(p, fm, c.tally, call, n, y);
        }
        return;
    }
    uint16_t accepted = 0;
    CallFields fields[MAX_FORMATS];
    for (int16_t k = 0; k < fm.class_count; ++k)
        if (k != p.shared_class && check_format(p.checker, fm.first_of[k], text, len, fields[k]))
            accepted = static_cast<uint16_t>(accepted | fm.members[k]);
    if (accepted == 0) return;

    // Each course takes the first accepting entry from its next one on. Courses that held
    // one tally and now take fields of different classes part ways: the first class keeps
    // the tally, the others get copies of it as it stood before this line.
    struct Split {
        int16_t tally, cls, into;
    } splits[MAX_FORMATS];
    int split_count = 0;
    for (int i = 0; i < p.course_count; ++i) {
        Course& c = p.courses[i];
        c.next = first_from(accepted, c.next, fm.count);
        c.used = static_cast<uint16_t>(c.used | 1u << c.next);
        const int16_t cls = fm.class_of[c.next];
        int16_t into = -1;
        bool held = false;
        for (int s = 0; s < split_count && into < 0; ++s) {
            if (splits[s].tally != c.tally) continue;
            held = true;
            if (splits[s].cls == cls) into = splits[s].into;
        }
        if (into < 0) {
            into = held ? copy_tally(p, c.tally) : c.tally;
            splits[split_count++] = {c.tally, cls, into};
        }
        c.tally = into;
    }
    for (int s = 0; s < split_count; ++s) count_call(p, fm, splits[s].into, fields[splits[s].cls], n, y);
    join_courses(p, fm);
}

// add_call with the unit lengths N and Y known when compiling; N = 0: any, as given.
template <int32_t N, int32_t Y>
[[gnu::always_inline]] inline bool add_at_rates(MonthTotals* table, int16_t month_count, const CallFields& call,
                                                int32_t n, int32_t y) {
    if constexpr (N == 0)
        return add_call(table, month_count, call, n, y);
    else
        return add_call_units<N, Y>(table, month_count, call);
}

#if defined(__x86_64__)
// The first `count` of eight calls waiting, into their months (the other lanes are let be):
// eight of one slot into the sums held, any others into the table at once.
template <int32_t N, int32_t Y>
[[gnu::target("avx2")]] inline void add_eight(MonthTotals* months, window_units::EightCalls& eight,
                                              window_units::SlotSums& sums, const int16_t* slots, int count) {
    for (int k = count; k < 8; ++k) eight.s[k] = eight.e[k] = eight.d[k] = 0;
    window_units::window_parts8<N, Y>(eight);
    if (count == 8) {
        const __m128i all = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(all, _mm_set1_epi16(slots[0]))) == 0xFFFF) {
            window_units::add_to_sums(months, sums, eight, slots[0]);
            return;
        }
    }
    for (int k = 0; k < count; ++k) {
        MonthTotals& m = months[slots[k]];
        m.window_secs = add32(m.window_secs, eight.secs[k]);
        m.call_secs = add32(m.call_secs, eight.d[k]);
        m.window_units = add32(m.window_units, eight.units[k]);
        m.full_units = add32(m.full_units, eight.full[k]);
    }
}
#endif

#if defined(XUB_SCAN_STAGE)
std::atomic<uint64_t> scan_stage_kept{0};
#endif

#if defined(__x86_64__)
// Eight plain lines in a row that entry `p` (present time fields KIND) accepts, all dated as
// the line before them, taken at once: their fields go straight into the eight lanes of the
// window split, and their calls into the sums of their one month. False, with nothing moved,
// at the first line that is not such a line (the lines are then taken one by one).
template <int32_t N, int32_t Y, uint8_t KIND, class Blocks>
[[gnu::target("avx2")]] inline bool eight_lines(PlainLines& at, const FormatPlan& p, const SlotRule& rule,
                                               MonthTotals* months, int16_t month_count, window_units::EightCalls& eight,
                                               window_units::SlotSums& sums, [[maybe_unused]] uint64_t& kept) {
    constexpr bool START = KIND & 1, END = KIND & 2, DURATION = KIND & 4;
    const int16_t slot = rule.last_value;
    if (rule.last_field == 0 || slot < 0 || slot >= month_count) return false;
    PlainLines probe = at;
    for (int k = 0; k < 8; ++k) {
        const char* text;
        size_t len;
        if (!next_plain_line<Blocks>(probe, text, len) || p.need > len) return false;
        const char* date = text + p.date;
        if (format_check::load_field(date) != rule.last_field) return false;
        const __m256i f = settled_fields::gather(format_check::load_field(date),
                                                 START ? format_check::load_field(text + p.start) : 0x3030303030303030ull,
                                                 END ? format_check::load_field(text + p.end) : 0x3030303030303030ull,
                                                 DURATION ? format_check::load_field(text + p.duration) : 0x3030303030303030ull);
        if (!settled_fields::all_digits(f)) return false;
        const __m256i t = settled_fields::seconds(f);
        CallFields call;
        call.slot = slot;
        call.start = START ? _mm256_extract_epi32(t, 2) : -1;
        call.end = END ? _mm256_extract_epi32(t, 4) : -1;
        call.duration = DURATION ? _mm256_extract_epi32(t, 6) : -1;
        window_units::call_times(call, eight.s[k], eight.e[k], eight.d[k]);
    }
    at = probe;
#if defined(XUB_SCAN_STAGE) && XUB_SCAN_STAGE == 2
    for (int k = 0; k < 8; ++k) kept += static_cast<uint64_t>(eight.s[k] + eight.e[k] + eight.d[k]);
    return true;
#endif
    window_units::window_parts8<N, Y>(eight);
    window_units::add_to_sums(months, sums, eight, slot);
    return true;
}

// eight_lines for the kind of entry `next`.
template <int32_t N, int32_t Y, class Blocks>
[[gnu::always_inline]] inline bool eight_lines_of(PlainLines& at, const SettledFormats& settled, int16_t next,
                                                  MonthTotals* months, int16_t month_count,
                                                  window_units::EightCalls& eight, window_units::SlotSums& sums,
                                                  uint64_t& kept) {
    const FormatPlan& p = settled.plans[next];
    const SlotRule& r = settled.rule;
    switch (settled.kind[next]) {
    case 0: return eight_lines<N, Y, 0, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    case 1: return eight_lines<N, Y, 1, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    case 2: return eight_lines<N, Y, 2, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    case 3: return eight_lines<N, Y, 3, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    case 4: return eight_lines<N, Y, 4, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    case 5: return eight_lines<N, Y, 5, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    case 6: return eight_lines<N, Y, 6, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    default: return eight_lines<N, Y, 7, Blocks>(at, p, r, months, month_count, eight, sums, kept);
    }
}
#endif

// Once one course is left, which it stays to the part's end: the plain lines of the data
// read, one after another, with the tally's bookkeeping kept in locals. Returns at a line
// that is not plain, and after an access point whose rates are not N and Y.
template <int32_t N, int32_t Y, bool POINTS, class Blocks>
[[gnu::always_inline]] inline void settled_lines(Part& p, const Formats& fm, SettledFormats& settled, PlainLineScan& scan,
                                                 int32_t& n, int32_t& y) {
    PlainLines at = plain_lines(p.source, scan);
    Course& c = p.courses[0];
    Tally& tally = p.tallies[c.tally];
    MonthTotals* const months = tally.months.data();
    const int16_t month_count = fm.month_count;
    int16_t first_used = tally.first_used;
    int16_t last_slot = tally.last_slot;
    uint16_t used = c.used;
    int16_t next = c.next;
    uint16_t next_bit = static_cast<uint16_t>(1u << next);
    int32_t pieces = p.pieces;
    // With AVX2 and the rates known when compiling, calls are split eight at a time.
    constexpr bool BATCHED = Blocks::wide && N != 0;
    [[maybe_unused]] window_units::EightCalls eight;
    [[maybe_unused]] window_units::SlotSums sums;
    [[maybe_unused]] int16_t slots[8];
    [[maybe_unused]] int waiting = 0;
    int alike = 2;  // lines in a row accepted by the entry before them, up to 2
    CallFields call;
    const char* text;
    size_t len;
    // Benchmarks only (bench/run_bench.sh, XUB_SCAN_STAGE): stage 1 stops after finding each
    // line, stage 2 after checking it; what they would have counted is kept where it cannot be
    // dropped.
    [[maybe_unused]] uint64_t kept = 0;
    for (;;) {
#if defined(__x86_64__) && !(defined(XUB_SCAN_STAGE) && XUB_SCAN_STAGE == 1)
        if constexpr (BATCHED && !POINTS) {
            // Eight lines at once where they are alike, whenever no call is waiting.
            if (waiting == 0 && eight_lines_of<N, Y, Blocks>(at, settled, next, months, month_count, eight, sums, kept)) {
                pieces = add32(pieces, 8);
                used |= next_bit;
                if (settled.rule.last_value < first_used) first_used = settled.rule.last_value;
                last_slot = settled.rule.last_value;
                continue;
            }
        }
#endif
        if (!next_plain_line<Blocks>(at, text, len)) break;
        pieces = add32(pieces, 1);
        if (len == 1) continue;  // a blank line
#if defined(XUB_SCAN_STAGE) && XUB_SCAN_STAGE == 1
        kept += len;
        continue;
#endif
        [[maybe_unused]] bool other_rates = false;
        if constexpr (POINTS) {
            const int16_t a = find_access_point(text, len);
            if (a < 0) continue;
            p.rates_taken = true;
            n = p.window_unit_secs = run.access_points[a].window_unit_secs;
            y = p.day_unit_secs = run.access_points[a].day_unit_secs;
            other_rates = N != 0 && (n != N || y != Y);
        }
        const int16_t before = next;
        const bool accepted = masked_accepting_entry<Blocks>(settled, next, text, len, call, alike == 2);
        alike = !accepted || next != before ? 0 : alike < 2 ? alike + 1 : 2;
        if (accepted) {
            if (next != before) next_bit = static_cast<uint16_t>(1u << next);
            used |= next_bit;
#if defined(XUB_SCAN_STAGE) && XUB_SCAN_STAGE == 2
            kept += static_cast<uint64_t>(call.slot + call.start + call.end + call.duration);
            continue;
#endif
            if constexpr (BATCHED) {
                if (!POINTS || !other_rates) {
                    if (call.slot < 0 || call.slot >= month_count) continue;
                    window_units::call_times(call, eight.s[waiting], eight.e[waiting], eight.d[waiting]);
                    slots[waiting] = call.slot;
                    if (call.slot < first_used) first_used = call.slot;
                    last_slot = call.slot;
                    if (++waiting == 8) {
                        add_eight<N, Y>(months, eight, sums, slots, waiting);
                        waiting = 0;
                    }
                    continue;
                }
            }
            const bool added = POINTS && other_rates ? add_call(months, month_count, call, n, y)
                                                     : add_at_rates<N, Y>(months, month_count, call, n, y);
            if (added) {
                if (call.slot < first_used) first_used = call.slot;
                last_slot = call.slot;
            }
        }
        if (POINTS && other_rates) break;
    }
    if constexpr (BATCHED) {
        if (waiting > 0) add_eight<N, Y>(months, eight, sums, slots, waiting);
        window_units::flush_sums(months, sums);
    }
#if defined(XUB_SCAN_STAGE)
    scan_stage_kept.fetch_add(kept, std::memory_order_relaxed);
#endif
    keep_plain_lines(at, p.source, scan);
    tally.first_used = first_used;
    tally.last_slot = last_slot;
    c.used = used;
    c.next = next;
    p.pieces = pieces;
}

template <int32_t N, int32_t Y, bool POINTS>
[[gnu::noinline]] void settled_lines_sse2(Part& p, const Formats& fm, SettledFormats& settled, PlainLineScan& scan,
                                          int32_t& n, int32_t& y) {
    settled_lines<N, Y, POINTS, Sse2Blocks>(p, fm, settled, scan, n, y);
}

template <int32_t N, int32_t Y, bool POINTS>
[[gnu::noinline, gnu::flatten, gnu::target("avx2")]] void settled_lines_avx2(Part& p, const Formats& fm,
                                                                             SettledFormats& settled, PlainLineScan& scan,
                                                                             int32_t& n, int32_t& y) {
    settled_lines<N, Y, POINTS, Avx2Blocks>(p, fm, settled, scan, n, y);
}

// The settled loop for the rates N and Y (0: any), with or without access points to look for.
template <int32_t N, int32_t Y>
void settled_lines_on(bool avx2, Part& p, const Formats& fm, SettledFormats& settled, PlainLineScan& scan, int32_t& n,
                      int32_t& y) {
    if (avx2) {
        if (fm.access_points)
            settled_lines_avx2<N, Y, true>(p, fm, settled, scan, n, y);
        else
            settled_lines_avx2<N, Y, false>(p, fm, settled, scan, n, y);
    } else {
        if (fm.access_points)
            settled_lines_sse2<N, Y, true>(p, fm, settled, scan, n, y);
        else
            settled_lines_sse2<N, Y, false>(p, fm, settled, scan, n, y);
    }
}

void scan_lines(Part& p, const Formats& fm) {
    LineSource& src = p.source;
    int32_t n = fm.window_unit_secs;
    int32_t y = fm.day_unit_secs;
    checker_prepare(p.checker);
    SettledFormats settled;
    settle_formats(settled, p.checker, fm.count);
    CallFields call;
    PlainLineScan plain;
    const bool avx2 = wide_blocks && avx2_usable();
    for (;;) {
        if (p.course_count == 1) {
            if (n == 240 && y == 180)
                settled_lines_on<240, 180>(avx2, p, fm, settled, plain, n, y);
            else if (n == 120 && y == 90)
                settled_lines_on<120, 90>(avx2, p, fm, settled, plain, n, y);
            else
                settled_lines_on<0, 0>(avx2, p, fm, settled, plain, n, y);
        }
        const char* text;
        size_t len;
        if (next_plain_line(src, plain, text, len)) {
            p.pieces = add32(p.pieces, 1);
            if (len == 1) continue;  // a blank line
        } else {
            plain.block = ~size_t{0};  // the buffer may be read anew
            if (source_read_piece(src) == 0) break;
            p.pieces = add32(p.pieces, 1);
            if (p.line[0] == '\n' || p.line[0] == '\0') continue;
            text = p.line;
            if (p.hint.valid) {
                text = p.hint.text;
                len = p.hint.length;
            } else {
                len = ::strnlen(p.line, sizeof p.line);
            }
        }
        if (fm.access_points) {
            const int16_t a = find_access_point(text, len);
            if (a < 0) continue;
            p.rates_taken = true;
            n = p.window_unit_secs = run.access_points[a].window_unit_secs;
            y = p.day_unit_secs = run.access_points[a].day_unit_secs;
        }
        if (p.course_count != 1) {
            judge_courses(p, fm, text, len, n, y);
            continue;
        }
        // One course: the line-by-line rotation itself.
        Course& c = p.courses[0];
        if (settled_accepting_entry(settled, c.next, text, len, call)) {
            c.used = static_cast<uint16_t>(c.used | 1u << c.next);
            count_call(p, fm, c.tally, call, n, y);
        }
    }
    p.cut_short = src.cut_short;
    p.read_failed = src.read_failed;
    p.read_error = src.read_error;
}

// Where the threads of a scan start: a processor of their own each, the starting thread's
// first, among those the run may use.
struct Placement {
    cpu_set_t allowed;
    size_t cpus[MOST_PARTS];
    size_t count = 0;
};

void place_threads(Placement& pl) {
    pl.count = 0;
    if (::sched_getaffinity(0, sizeof pl.allowed, &pl.allowed) != 0) return;
    const int cpu = ::sched_getcpu();
    const size_t here = cpu >= 0 && cpu < CPU_SETSIZE ? static_cast<size_t>(cpu) : CPU_SETSIZE;
    if (here < CPU_SETSIZE && CPU_ISSET(here, &pl.allowed)) pl.cpus[pl.count++] = here;
    for (size_t c = 0; c < CPU_SETSIZE && pl.count < MOST_PARTS; ++c)
        if (c != here && CPU_ISSET(c, &pl.allowed)) pl.cpus[pl.count++] = c;
}

// Moves the calling thread, which reads part j, to its processor and leaves it free to move
// again. Left where it was made, a new thread shares the processor of the thread that made
// it, often for tens of milliseconds while others stand idle.
void start_on(const Placement& pl, size_t j) {
    if (pl.count < 2) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(pl.cpus[j % pl.count], &one);
    if (::sched_setaffinity(0, sizeof one, &one) == 0) ::sched_setaffinity(0, sizeof pl.allowed, &pl.allowed);
}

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
    p.rates_taken = false;
    p.pieces = 0;
    p.cut_short = p.read_failed = p.gave_up = false;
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

// A part with its read buffer left as it is: a mapped file never touches it, so it takes no
// memory (make_unique would clear all of it).
std::unique_ptr<Part> new_part() { return std::unique_ptr<Part>(new Part); }

int usable_processors() {
    cpu_set_t set;
    int n = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
    return n < 1 ? 1 : n;
}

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

// The course a finished part took from the state it starts in.
const Course& course_from(const Part& p, int16_t state) {
    int i = 0;
    while (i < p.course_count - 1 && !(p.courses[i].starts >> state & 1)) ++i;
    return p.courses[i];
}

// Adds a finished part into the run, for the state it starts in; the state it ends in.
int16_t take_part(Part& p, const Formats& fm, int16_t state) {
    const Course& c = course_from(p, state);
    const Tally& t = p.tallies[c.tally];
    for (int16_t m = 0; m < fm.month_count; ++m) {
        MonthTotals& into = run.month_table[m];
        const MonthTotals& add = t.months[static_cast<size_t>(m)];
        into.window_secs = add32(into.window_secs, add.window_secs);
        into.call_secs = add32(into.call_secs, add.call_secs);
        into.window_units = add32(into.window_units, add.window_units);
        into.full_units = add32(into.full_units, add.full_units);
    }
    if (t.first_used < run.first_used_slot) run.first_used_slot = t.first_used;
    if (t.last_slot != -1) run.row_month = t.last_slot;
    const uint16_t used = static_cast<uint16_t>(c.used | p.used_before[state]);
    for (int16_t f = 0; f < fm.count; ++f)
        if (used >> f & 1) run.formats[f].used = 1;
    if (p.rates_taken) {
        run.call_window_unit_secs = p.window_unit_secs;
        run.call_day_unit_secs = p.day_unit_secs;
    }
    run.line_number = add32(run.line_number, p.pieces);
    return c.next;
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
    // Listed lines and the step-by-step display need the lines in their order; a log
    // converted to UTF-8 is read line by line through its conversion.
    if (run.listing || (run.trace && run.viewer_on) || !run.month_table || log_file_converted()) return false;
    const int16_t count = run.format_count < MAX_FORMATS ? run.format_count : MAX_FORMATS;
    if (count <= 0) return false;
    const int fd = log_file_descriptor();
    if (fd < 0) return false;
    // Parts for a regular file not yet read from; anything else is read as one.
    int wanted = 1;
    int64_t size = 0;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_CUR) == 0) {
        size = st.st_size;
        wanted = part_limit > 0 ? part_limit : usable_processors();
        if (wanted > MOST_PARTS) wanted = MOST_PARTS;
        if (size / min_part_bytes < wanted) wanted = static_cast<int>(size / min_part_bytes);
    }

    Formats fm;
    formats_of_run(fm, count);
    const int16_t first_state = run.next_format >= 0 && run.next_format < count ? run.next_format : 0;
    std::vector<std::unique_ptr<Part>> parts;
    try {
        std::vector<int64_t> bounds;
        if (wanted >= 2 && cut_into_parts(fd, size, wanted, bounds)) {
            for (int j = 0; j < wanted; ++j) {
                const int64_t from = bounds[static_cast<size_t>(j)], to = bounds[static_cast<size_t>(j) + 1];
                if (from >= to) continue;
                parts.push_back(new_part());
                parts.back()->from = from;
                parts.back()->to = to;
            }
        }
        if (parts.size() < 2) {
            // One part, read from the file's own position; a read error there is fatal at once.
            parts.clear();
            parts.push_back(new_part());
            parts[0]->own_position = true;
            parts[0]->to = INT64_MAX;  // when mapped
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A file read in one part is mapped. One read in several is not: the kernel may map a
    // file's pages in the blocks the page cache holds them in, up to 2 MiB at a fault, so that
    // every part would hold megabytes, and giving pages back while other threads read the same
    // mapping interrupts their processors (with pread, 2 and 4 parts ran 10-30 % faster).
    LogMap map;
    if (map_from_bytes > 0 && size >= map_from_bytes && parts.size() == 1 && map_log(fd, size, map) && when_mapped)
        when_mapped(fd);
    try {
        for (size_t j = 0; j < parts.size(); ++j)
            start_part(*parts[j], fm, fd, map, j == 0 ? first_state : -1);
    } catch (const std::bad_alloc&) {
        unmap_log(map);
        return false;
    }

    Placement placement;
    place_threads(placement);
    std::vector<std::thread> threads;
    std::vector<Part*> left;  // parts no thread could be started for
    threads.reserve(parts.size());
    for (size_t j = 1; j < parts.size(); ++j) {
        try {
            threads.emplace_back([&placement, j, part = parts[j].get(), &fm] {
                start_on(placement, j);
                scan_part(part, &fm);
            });
        } catch (...) {
            left.push_back(parts[j].get());
        }
    }
    scan_part(parts[0].get(), &fm);
    for (Part* p : left) scan_part(p, &fm);
    for (std::thread& t : threads) t.join();

    int16_t state = first_state;
    for (std::unique_ptr<Part>& part : parts) {
        Part& p = *part;
        if (p.gave_up) {
            // Followed from its known starting state, a part needs no memory beyond its own.
            start_part(p, fm, fd, map, state);
            scan_part(&p, &fm);
        }
        state = course_from(p, state).next;
        if (p.cut_short) break;
    }
    if (map.data) {
        // A file cut shorter while it was read is read again line by line, as it is now.
        const bool cut = log_map_faulted() || ::fstat(fd, &st) != 0 || st.st_size < map.size;
        unmap_log(map);
        if (cut) return false;
    }
    state = first_state;
    for (std::unique_ptr<Part>& part : parts) {
        Part& p = *part;
        state = take_part(p, fm, state);
        if (p.read_failed) fatal_error(FATAL_LOG_READ, p.read_error);
        if (p.cut_short) break;
    }
    run.next_format = state;
    return true;
}
