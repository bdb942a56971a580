// The night-window split with the tariff table's unit lengths fixed when compiling must give what
// add_call gives with the same lengths passed in, for every kind of call: across the night window
// boundaries, before the previous evening, past the next morning, with each field absent.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/run_state.h"
#include "logs/accounting.h"
#include "logs/night_window_units.h"

namespace {

template <int32_t N, int32_t Y>
void expect_same_totals(const std::vector<CallFields>& calls) {
    MonthTotals fixed[2] = {}, given[2] = {};
    for (const CallFields& c : calls) {
        const bool added = add_call_units<N, Y>(fixed, 2, c);
        ASSERT_EQ(added, add_call(given, 2, c, N, Y));
        bool same = true;
        for (int m = 0; m < 2; ++m)
            same = same && fixed[m].window_secs == given[m].window_secs && fixed[m].call_secs == given[m].call_secs &&
                   fixed[m].window_units == given[m].window_units && fixed[m].full_units == given[m].full_units;
        ASSERT_TRUE(same)
            << "N " << N << " start " << c.start << " end " << c.end << " duration " << c.duration;
    }
}

std::vector<CallFields> calls_to_try() {
    // Times near every boundary, a unit either side, and far outside the day.
    const int32_t marks[] = {-3600, 0, 28800, 82800, 86400, 115200, 172800, 359999};
    std::vector<int32_t> times;
    for (int32_t m : marks)
        for (int32_t d : {-241, -240, -181, -180, -121, -91, -90, -1, 0, 1, 89, 90, 119, 120, 179, 180, 240, 241})
            times.push_back(m + d);
    std::vector<CallFields> calls;
    for (int32_t s : times)
        for (int32_t e : times) {
            calls.push_back({1, s, e, -1});
            if (s >= 0 && e >= 0) {
                calls.push_back({1, -1, e, s});
                calls.push_back({1, s, -1, e});
            }
        }
    std::mt19937 rng(10);
    std::uniform_int_distribution<int32_t> field(0, 359999), shape(0, 3), slot(-1, 2);
    for (int i = 0; i < 400000; ++i) {
        const int32_t a = field(rng), b = field(rng), c = field(rng);
        const int16_t sl = static_cast<int16_t>(slot(rng));
        switch (shape(rng)) {
        case 0: calls.push_back({sl, a, b, -1}); break;
        case 1: calls.push_back({sl, -1, a, b % 7200}); break;
        case 2: calls.push_back({sl, a, -1, b % 7200}); break;
        default: calls.push_back({sl, a, b, c}); break;
        }
    }
    return calls;
}

#if defined(__x86_64__)
// Eight calls at a time with AVX2: each lane as add_call splits it.
template <int32_t N, int32_t Y>
void expect_same_eight_at_a_time(const std::vector<CallFields>& calls) {
    night_window::EightCalls eight;
    for (size_t i = 0; i + 8 <= calls.size(); i += 8) {
        for (int k = 0; k < 8; ++k) night_window::call_times(calls[i + static_cast<size_t>(k)], eight.s[k], eight.e[k], eight.d[k]);
        night_window::night_parts8<N, Y>(eight);
        for (int k = 0; k < 8; ++k) {
            CallFields c = calls[i + static_cast<size_t>(k)];
            c.slot = 0;
            MonthTotals given[1] = {};
            add_call(given, 1, c, N, Y);
            ASSERT_TRUE(given[0].window_secs == eight.secs[k] && given[0].call_secs == eight.d[k] &&
                        given[0].window_units == eight.units[k] && given[0].full_units == eight.full[k])
                << "N " << N << " start " << c.start << " end " << c.end << " duration " << c.duration;
        }
    }
}
#endif

TEST(WindowUnits, BothTariffPairsMatchAddCall) {
    const std::vector<CallFields> calls = calls_to_try();
    expect_same_totals<240, 180>(calls);
    expect_same_totals<120, 90>(calls);
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        expect_same_eight_at_a_time<240, 180>(calls);
        expect_same_eight_at_a_time<120, 90>(calls);
    }
#endif
}

}  // namespace
