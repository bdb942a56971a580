/*
 * Feeds single calls to account_call and checks what each adds to its month: seconds and units
 * inside the window from 23:00 to 08:00, and seconds and units of the whole call. The fixture
 * resets the run's global state before each test, and its account() supplies the rates and returns
 * only the change one call made. Other tests follow the side effects: the first and current month,
 * the trace row drawn on a change of month, 32-bit wrap-around, and the second table filled at the
 * other tariff area's rates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/run_state.h"
#include "core/run_tables.h"
#include "core/wrap.h"
#include "logs/accounting.h"
#include "tests/logs_test_support.h"
#include "viewer/draw.h"

using namespace logs_test;

namespace {

// Nothing is range-checked, so hms(99, 99, 99) is a usable value, 362439.
constexpr int32_t hms(int h, int m, int s) { return (h * 60 + m) * 60 + s; }

struct AccountingTest : ::testing::Test {
    void SetUp() override { reset_for_logs(); }

    // The rates and the access point of the calls account() adds.
    int16_t n = 240, y = 180, access_point = -1;

    // The row is copied before the call but only referenced afterwards, as account_call changes it
    // in place. The slot must be a valid row, because it is read here before account_call can
    // refuse it.
    MonthTotals account(int16_t slot, int32_t start, int32_t end, int32_t duration) {
        const MonthTotals before = run.month_table[slot];
        account_call({{slot, start, end, duration}, n, y, access_point});
        const MonthTotals& after = run.month_table[slot];
        return {sub32(after.window_secs, before.window_secs), sub32(after.call_secs, before.call_secs),
                sub32(after.window_units, before.window_units), sub32(after.full_units, before.full_units)};
    }
};

TEST(CeilDiv, StartedUnits) {
    // Negative dividends are pinned too. The expected values are those of (a + b - 1) / b
    // truncated towards zero: -241 gives -2 / 240 = 0, and -480 gives -241 / 240 = -1.
    struct Case {
        int32_t a, b, q;
    } cases[] = {{0, 240, 0}, {1, 240, 1}, {240, 240, 1}, {241, 240, 2}, {-239, 240, 0}, {-240, 240, 0}, {-241, 240, 0}, {-480, 240, -1}};
    for (const Case& c : cases) EXPECT_EQ(ceil_div(c.a, c.b), c.q) << c.a << "/" << c.b;
}

TEST_F(AccountingTest, WindowCases) {
    // Marks a time that was not given. Two of the three are enough: end 00:10 with 1200 seconds
    // means a start at 23:50 the day before, and an end earlier than the start falls on the next
    // day.
    const int32_t absent = -1;
    struct Case {
        const char* name;
        int16_t n, y;
        int32_t start, end, duration;
        // full_units is call_secs / n rounded up, so 1800 / 240 gives 8. window_units can be lower
        // than the same division of window_secs when a call crosses the window's edge: 22:50 to
        // 23:10 has 600 seconds inside but 2 units, not 3. With all three times given, the window
        // figures follow start and end, the others the duration.
        int32_t window_secs, window_units, call_secs, full_units;
    } cases[] = {
        {"C1a 23:30-23:50", 240, 180, hms(23, 30, 0), hms(23, 50, 0), absent, 1200, 5, 1200, 5},
        {"B 12:00-12:30", 240, 180, hms(12, 0, 0), hms(12, 30, 0), absent, 0, 0, 1800, 8},
        {"C2a 22:50-23:10", 240, 180, hms(22, 50, 0), hms(23, 10, 0), absent, 600, 2, 1200, 5},
        {"C1b 07:00-09:00", 240, 180, hms(7, 0, 0), hms(9, 0, 0), absent, 3600, 14, 7200, 30},
        {"C1b negative carry-over", 240, 180, hms(7, 56, 10), hms(8, 2, 30), absent, 230, 1, 380, 2},
        {"C1a end 00:10 for 20 minutes", 240, 180, absent, hms(0, 10, 0), 1200, 1200, 5, 1200, 5},
        {"C2b 22:00 for 11 hours", 240, 180, hms(22, 0, 0), absent, 11 * 3600, 32400, 133, 39600, 165},
        {"A 00:00 for 30 hours", 240, 180, 0, absent, 30 * 3600, 54000, 225, 108000, 450},
        {"C2a adjacent area", 120, 90, hms(22, 50, 0), hms(23, 10, 0), absent, 600, 5, 1200, 10},
        {"all three given: duration as given", 240, 180, hms(23, 30, 0), hms(23, 50, 0), 60, 1200, 5, 60, 1},
        {"duration 0", 240, 180, hms(12, 0, 0), absent, 0, 0, 0, 0, 0},
        {"midnight, start and end only", 240, 180, hms(23, 30, 0), hms(0, 30, 0), absent, 3600, 15, 3600, 15},
        {"midnight into the day", 240, 180, hms(23, 0, 0), hms(8, 30, 0), absent, 32400, 134, 34200, 143},
    };
    for (const Case& c : cases) {
        n = c.n;
        y = c.y;
        const MonthTotals added = account(5, c.start, c.end, c.duration);
        EXPECT_EQ(added.window_secs, c.window_secs) << c.name;
        EXPECT_EQ(added.window_units, c.window_units) << c.name;
        EXPECT_EQ(added.call_secs, c.call_secs) << c.name;
        EXPECT_EQ(added.full_units, c.full_units) << c.name;
    }
}

TEST_F(AccountingTest, MonthBookkeeping) {
    EXPECT_EQ(run.first_used_slot, 9999);
    const int16_t months[] = {3, 3, 4, 3, 2};
    const int16_t row_after[] = {3, 3, 4, 3, 2};
    for (int i = 0; i < 5; ++i) {
        // A call of duration 0 adds no seconds but still claims its month: row_month follows the
        // latest call, and first_used_slot drops from 9999 to the lowest slot seen.
        account(months[i], hms(12, 0, 0), -1, 0);
        EXPECT_EQ(run.row_month, row_after[i]);
    }
    EXPECT_EQ(run.first_used_slot, 2);
    EXPECT_EQ(run.month_table[3].call_secs, 0);

    // A slot outside the table is never written.
    account_call({{run.month_count, hms(12, 0, 0), -1, 0}, 240, 180, -1});
    EXPECT_EQ(run.row_month, 2);
}

TEST_F(AccountingTest, TraceShowsEachMonthWhenItIsLeft) {
    console_set_headless(true);
    run.trace = 1;
    run.viewer_on = 1;
    // The hook runs when a call arrives for a month other than the current one, so row 3 stays
    // blank through both its calls and is drawn by the call for month 4.
    set_month_done_hook(show_trace_row);
    run.month_count = 12;
    allocate_run_tables();
    const auto shown = [](int16_t slot) { return std::string(run.line_store[slot], 7) != std::string(7, ' '); };
    account(3, hms(23, 30, 0), -1, 600);
    account(3, hms(23, 30, 0), -1, 600);
    EXPECT_FALSE(shown(3));
    account(4, hms(23, 30, 0), -1, 600);
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(shown(4));
    account(3, hms(23, 30, 0), -1, 600);
    EXPECT_TRUE(shown(4));
    EXPECT_EQ(run.row_month, 3);
    set_month_done_hook(nullptr);
    console_set_headless(false);
}

TEST_F(AccountingTest, SumsWrapAsSigned32Bit) {
    // 20000 calls of 00:00:00 for 99:99:99 in one month pass 2^31 seconds.
    const int32_t longest = hms(99, 99, 99);
    for (int i = 0; i < 20000; ++i) account(7, 0, -1, longest);
    // Unsigned multiplication gives the sum modulo 2^32 without signed overflow: 362439 * 20000 =
    // 7248780000 becomes -1341154592.
    const auto times = [](uint32_t per_call) { return static_cast<int32_t>(per_call * 20000u); };
    const MonthTotals& m = run.month_table[7];
    EXPECT_EQ(m.call_secs, times(362439));
    EXPECT_LT(m.call_secs, 0);
    // Everything after 82800 (23:00) counts as window time, even past the next 08:00. That makes
    // 308439 seconds a call, or 1286 units of 240.
    EXPECT_EQ(m.window_secs, times(28800 + (362439 - 82800)));
    EXPECT_EQ(m.window_units, times(1286));
    EXPECT_EQ(m.full_units, times(1511));
}

// --compare: the other area's table gets each call at the rates -T would give it under a
// class of that area. The 22:50-23:10 call saves 2 units at the local pair, 5 at the adjacent.
TEST_F(AccountingTest, OtherAreaTableTakesTheOtherAreasRates) {
    std::vector<MonthTotals> other(static_cast<size_t>(run.month_count) + 1);
    set_other_area_table(other.data());
    // Clears the global pointer on every way out. Declared after the vector, it is destroyed
    // first, so the pointer does not outlive the table.
    struct Unset {
        ~Unset() { set_other_area_table(nullptr); }
    } unset;
    struct Case {
        const char* name;
        int16_t tariff_class;  // row of the run's class
        int16_t access_point;  // matched, -1: no access points
        int16_t local_rates;   // its -T n
        int32_t own_units, other_units;
    } cases[] = {
        {"local class, no access points", 0, -1, 0, 2, 5},
        {"local class, -T0", 2, 0, 0, 2, 5},
        {"local class, -T1", 0, 1, 1, 2, 2},
        {"adjacent class, no access points", 1, -1, 0, 5, 2},
        {"adjacent class, -T0", 3, 0, 0, 5, 2},
    };
    for (const Case& c : cases) {
        std::fill(other.begin(), other.end(), MonthTotals{});
        run.tariff_class = c.tariff_class;
        const bool adjacent = is_adjacent_class();
        run.access_point_count = c.access_point < 0 ? 0 : 2;
        run.access_points[0].local_rates = 0;
        run.access_points[1].local_rates = 1;
        access_point = c.access_point;
        // The rates recognition gives the call for the run's own class.
        const bool own_local = !adjacent || c.local_rates == 1;
        // 240/180 is the local pair, 120/90 the adjacent one. Local rates at the access point
        // apply to an adjacent class as well, which is why the -T1 case expects 2 units in both
        // tables.
        n = own_local ? 240 : 120;
        y = own_local ? 180 : 90;
        const MonthTotals added = account(5, hms(22, 50, 0), hms(23, 10, 0), -1);
        EXPECT_EQ(added.window_units, c.own_units) << c.name;
        EXPECT_EQ(other[5].window_units, c.other_units) << c.name;
        EXPECT_EQ(other[5].window_secs, 600) << c.name;
        EXPECT_EQ(other[5].call_secs, 1200) << c.name;
    }
}

}  // namespace
