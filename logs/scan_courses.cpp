/*
 * Follows a part from several possible starting states at once. For each line, judge_courses finds
 * the accepting entries, moves every course to its own first one, gives a course a separate tally
 * where the fields differ, counts the call once per tally, and then has join_courses merge what
 * has become equal. join_courses also refreshes shared_class and frees tallies, on which the next
 * line's shortcut and copies rely. Once the part is read, course_from picks the course that
 * applies.
 */
#include "logs/scan_courses.h"

#include <new>

#include "core/cp932.h"
#include "logs/accounting.h"
#include "logs/night_window_units.h"

namespace part_scan {

namespace {

// Rotates the bits so that entry `next` is bit 0, then takes the lowest one set. With entries 0
// and 2 accepted (binary 0101), next 1 and count 4, the rotation gives 1010, whose lowest set bit
// is 1, hence entry 2. `accepted` must not be 0, for which __builtin_ctz is undefined.
int16_t first_from(uint16_t accepted, int16_t next, int16_t count) {
    const uint32_t all = (uint32_t{1} << count) - 1;
    const uint32_t a = accepted;
    const uint32_t rotated = ((a >> next) | (a << (count - next))) & all;
    return static_cast<int16_t>((next + __builtin_ctz(rotated)) % count);
}

// Copying the months may run out of memory; the exception ends scan_part, which marks the part as
// given up.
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

}  // namespace

void count_call(Part& p, const Formats& fm, int16_t t, const CallFields& call, int32_t n, int32_t y) {
    Tally& tally = p.tallies[t];
    bool added;
    if (n == 240 && y == 180)
        added = add_call_units<240, 180>(tally.months.data(), fm.month_count, call);
    else if (n == 120 && y == 90)
        added = add_call_units<120, 90>(tally.months.data(), fm.month_count, call);
    else
        added = add_call(tally.months.data(), fm.month_count, call, n, y);
    // A call that was not added must not move the first or last slot.
    if (!added) return;
    if (call.slot < tally.first_used) tally.first_used = call.slot;
    tally.last_slot = call.slot;
}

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
        // Both sets are filed under their own starting states before the starts are merged below;
        // afterwards the two histories could not be told apart. Equal sets simply stay in the
        // joined course.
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
    // Lets judge_courses settle a line with one check while all courses stand in one class.
    p.shared_class = fm.class_of[p.courses[0].next];
    for (int i = 1; i < kept; ++i)
        if (fm.class_of[p.courses[i].next] != p.shared_class) p.shared_class = -1;
}

void judge_courses(Part& p, const Formats& fm, const char* text, size_t len, int32_t n, int32_t y) {
    CallFields call;
    if (p.shared_class >= 0 && check_format(p.checker, fm.first_of[p.shared_class], text, len, call)) {
        // Every course's next entry accepts the line: no course moves.
        uint32_t counted = 0;
        for (int i = 0; i < p.course_count; ++i) {
            Course& c = p.courses[i];
            c.used = static_cast<uint16_t>(c.used | 1u << c.next);
            // Courses sharing a tally must add the call to it only once.
            if (counted >> c.tally & 1) continue;
            counted |= uint32_t{1} << c.tally;
            count_call(p, fm, c.tally, call, n, y);
        }
        return;
    }
    uint16_t accepted = 0;
    CallFields fields[MAX_FORMATS];
    // The shared class is skipped because it has just rejected this line.
    for (int16_t k = 0; k < fm.class_count; ++k)
        if (k != p.shared_class && check_format(p.checker, fm.first_of[k], text, len, fields[k]))
            accepted = static_cast<uint16_t>(accepted | fm.members[k]);
    if (accepted == 0) {
        if (has_non_ascii(text, len)) p.high_rejected = true;
        return;
    }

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
        // The first class to claim a tally keeps it; a second class on the same tally gets a copy,
        // which later courses of that class then share.
        if (into < 0) {
            into = held ? copy_tally(p, c.tally) : c.tally;
            splits[split_count++] = {c.tally, cls, into};
        }
        c.tally = into;
    }
    // Counting waits until all copies are made, or a copy would already contain this line's call.
    for (int s = 0; s < split_count; ++s) count_call(p, fm, splits[s].into, fields[splits[s].cls], n, y);
    join_courses(p, fm);
}

const Course& course_from(const Part& p, int16_t state) {
    // The last course is returned without a test, so a part started from a known state yields its
    // only course.
    int i = 0;
    while (i < p.course_count - 1 && !(p.courses[i].starts >> state & 1)) ++i;
    return p.courses[i];
}

}  // namespace part_scan
