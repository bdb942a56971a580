#include "logs/settled_loop.h"

#include "core/cp932.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "logs/accounting.h"
#include "logs/line_scan.h"
#include "logs/night_window_units.h"
#include "logs/scan_stage.h"

namespace part_scan {

namespace {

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
[[gnu::target("avx2")]] inline void add_eight(MonthTotals* months, night_window::EightCalls& eight,
                                              night_window::SlotSums& sums, const int16_t* slots, int count) {
    for (int k = count; k < 8; ++k) eight.s[k] = eight.e[k] = eight.d[k] = 0;
    night_window::night_parts8<N, Y>(eight);
    if (count == 8) {
        const __m128i all = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(all, _mm_set1_epi16(slots[0]))) == 0xFFFF) {
            night_window::add_to_sums(months, sums, eight, slots[0]);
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

// Eight plain lines in a row that entry `p` (present time fields KIND) accepts, all dated as
// the line before them, taken at once: their fields go straight into the eight lanes of the
// night-window split, and their calls into the sums of their one month. False, with nothing moved,
// at the first line that is not such a line (the lines are then taken one by one).
template <int32_t N, int32_t Y, uint8_t KIND, class Blocks>
[[gnu::target("avx2")]] inline bool eight_lines(PlainLines& at, const FormatPlan& p, const SlotRule& rule,
                                               MonthTotals* months, int16_t month_count, night_window::EightCalls& eight,
                                               night_window::SlotSums& sums, scan_stage::Kept& kept) {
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
        night_window::call_times(call, eight.s[k], eight.e[k], eight.d[k]);
    }
    at = probe;
    if (kept.after_checking_eight(eight.s, eight.e, eight.d)) return true;
    night_window::night_parts8<N, Y>(eight);
    night_window::add_to_sums(months, sums, eight, slot);
    return true;
}

// eight_lines for the kind of entry `next`.
template <int32_t N, int32_t Y, class Blocks>
[[gnu::always_inline]] inline bool eight_lines_of(PlainLines& at, const SettledFormats& settled, int16_t next,
                                                  MonthTotals* months, int16_t month_count,
                                                  night_window::EightCalls& eight, night_window::SlotSums& sums,
                                                  scan_stage::Kept& kept) {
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

// The course's bookkeeping, kept in locals while the settled loop runs.
struct Settled {
    MonthTotals* months;
    int16_t month_count;
    int16_t first_used;
    int16_t last_slot;
    uint16_t used;
    int16_t next;
    uint16_t next_bit;
    int32_t pieces;
    int alike;  // lines in a row accepted by the entry before them, up to 2

    void counted(int16_t slot) {
        if (slot < first_used) first_used = slot;
        last_slot = slot;
    }
};

[[gnu::always_inline]] inline Settled settled_of(const Part& p, Tally& tally, const Course& c, int16_t month_count) {
    const uint16_t next_bit = static_cast<uint16_t>(1u << c.next);
    return {tally.months.data(), month_count, tally.first_used, tally.last_slot, c.used, c.next, next_bit, p.pieces, 2};
}

[[gnu::always_inline]] inline void keep_settled(const Settled& r, Part& p, Tally& tally, Course& c) {
    tally.first_used = r.first_used;
    tally.last_slot = r.last_slot;
    c.used = r.used;
    c.next = r.next;
    p.pieces = r.pieces;
}

// Calls waiting to be split eight at a time, with their month slots.
struct Waiting {
    night_window::EightCalls eight;
    night_window::SlotSums sums;
    int16_t slots[8];
    int count = 0;
};

// Eight lines at once where they are alike; only when no call is waiting.
template <int32_t N, int32_t Y, class Blocks>
[[gnu::always_inline]] inline bool take_eight(PlainLines& at, const SettledFormats& settled, Settled& r, Waiting& w,
                                              scan_stage::Kept& kept) {
    if (w.count != 0 || !eight_lines_of<N, Y, Blocks>(at, settled, r.next, r.months, r.month_count, w.eight, w.sums, kept))
        return false;
    r.pieces = add32(r.pieces, 8);
    r.used |= r.next_bit;
    r.counted(settled.rule.last_value);
    return true;
}

// The line judged from the course's next entry on; the entry that accepts it becomes the next.
template <class Blocks>
[[gnu::always_inline]] inline bool accept_line(SettledFormats& settled, Settled& r, const char* text, size_t len,
                                               CallFields& call) {
    const int16_t before = r.next;
    const bool accepted = masked_accepting_entry<Blocks>(settled, r.next, text, len, call, r.alike == 2);
    r.alike = !accepted || r.next != before ? 0 : r.alike < 2 ? r.alike + 1 : 2;
    if (!accepted) return false;
    if (r.next != before) r.next_bit = static_cast<uint16_t>(1u << r.next);
    r.used |= r.next_bit;
    return true;
}

// A call to be split with the next seven; one of a slot outside the table counts nothing.
template <int32_t N, int32_t Y>
[[gnu::always_inline]] inline void wait_call(Waiting& w, Settled& r, const CallFields& call) {
    if (call.slot < 0 || call.slot >= r.month_count) return;
    night_window::call_times(call, w.eight.s[w.count], w.eight.e[w.count], w.eight.d[w.count]);
    w.slots[w.count] = call.slot;
    r.counted(call.slot);
    if (++w.count == 8) {
        add_eight<N, Y>(r.months, w.eight, w.sums, w.slots, w.count);
        w.count = 0;
    }
}

// A call added at once, at the rates N and Y or, after an access point of others, at n and y.
template <int32_t N, int32_t Y>
[[gnu::always_inline]] inline void add_now(Settled& r, const CallFields& call, bool other_rates, int32_t n, int32_t y) {
    const bool added = other_rates ? add_call(r.months, r.month_count, call, n, y)
                                   : add_at_rates<N, Y>(r.months, r.month_count, call, n, y);
    if (added) r.counted(call.slot);
}

// Once one course is left, which it stays to the part's end: the plain lines of the data
// read, one after another, with the tally's bookkeeping kept in locals. Returns at a line
// that is not plain, and after an access point whose rates are not N and Y.
template <int32_t N, int32_t Y, bool POINTS, class Blocks>
[[gnu::always_inline]] inline void settled_lines(Part& p, const Formats& fm, SettledFormats& settled, PlainLineScan& scan,
                                                 int32_t& n, int32_t& y) {
    // With AVX2 and the rates known when compiling, calls are split eight at a time.
    constexpr bool BATCHED = Blocks::wide && N != 0;
    PlainLines at = plain_lines(p.source, scan);
    Course& c = p.courses[0];
    Tally& tally = p.tallies[c.tally];
    Settled r = settled_of(p, tally, c, fm.month_count);
    [[maybe_unused]] Waiting w;
    scan_stage::Kept kept;
    CallFields call;
    const char* text;
    size_t len;
    for (;;) {
        if constexpr (BATCHED && !POINTS && scan_stage::TAKES_EIGHT) {
            if (take_eight<N, Y, Blocks>(at, settled, r, w, kept)) continue;
        }
        if (!next_plain_line<Blocks>(at, text, len)) break;
        r.pieces = add32(r.pieces, 1);
        if (len == 1) continue;  // a blank line
        if (kept.after_finding(len)) continue;
        bool other_rates = false;
        if constexpr (POINTS) {
            if (!access_point_rates(text, len, n, y)) continue;
            other_rates = N != 0 && (n != N || y != Y);
        }
        if (accept_line<Blocks>(settled, r, text, len, call)) {
            if (kept.after_checking(call)) continue;
            if constexpr (BATCHED) {
                if (!other_rates) {
                    wait_call<N, Y>(w, r, call);
                    continue;
                }
            }
            add_now<N, Y>(r, call, other_rates, n, y);
        } else if (has_non_ascii(text, len)) {
            p.high_rejected = true;
        }
        if (other_rates) break;
    }
    if constexpr (BATCHED) {
        if (w.count > 0) add_eight<N, Y>(r.months, w.eight, w.sums, w.slots, w.count);
        night_window::flush_sums(r.months, w.sums);
    }
    kept.keep();
    keep_plain_lines(at, p.source, scan);
    keep_settled(r, p, tally, c);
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
void settled_lines_on(Part& p, const Formats& fm, SettledFormats& settled, PlainLineScan& scan, int32_t& n,
                      int32_t& y) {
    if (fm.avx2) {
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

}  // namespace

void settled_loop(Part& p, const Formats& fm, SettledFormats& settled, PlainLineScan& scan, int32_t& n, int32_t& y) {
    if (n == 240 && y == 180)
        settled_lines_on<240, 180>(p, fm, settled, scan, n, y);
    else if (n == 120 && y == 90)
        settled_lines_on<120, 90>(p, fm, settled, scan, n, y);
    else
        settled_lines_on<0, 0>(p, fm, settled, scan, n, y);
}

}  // namespace part_scan
