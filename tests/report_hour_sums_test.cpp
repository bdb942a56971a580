#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "cli/chart_option.h"
#include "core/run_state.h"
#include "logs/accounting.h"
#include "logs/log_reader.h"
#include "logs/recognise.h"
#include "report/hour_sums.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

constexpr int32_t hm(int h, int m) { return (h * 60 + m) * 60; }

// The hours that got any seconds, in minutes.
std::map<int, int64_t> minutes_by_hour(const HourSums& sums) {
    std::map<int, int64_t> out;
    for (int h = 0; h < 24; ++h)
        if (sums.secs[h] != 0) out[h] = sums.secs[h] / 60;
    return out;
}

TEST(HourSums, CallsSplitAtEachHour) {
    struct Case {
        const char* name;
        int32_t start, end;
        std::map<int, int64_t> minutes;
    } cases[] = {
        {"22:50-23:20", hm(22, 50), hm(23, 20), {{22, 10}, {23, 20}}},
        {"inside one hour", hm(12, 5), hm(12, 35), {{12, 30}}},
        {"over midnight", hm(23, 30), hm(24, 45), {{23, 30}, {0, 45}}},
        {"started the day before", -hm(0, 10), hm(0, 20), {{23, 10}, {0, 20}}},
        {"over three hours", hm(6, 40), hm(9, 10), {{6, 20}, {7, 60}, {8, 60}, {9, 10}}},
        {"nothing for an empty call", hm(5, 0), hm(5, 0), {}},
    };
    for (const Case& c : cases) {
        HourSums sums;
        add_call_hours(sums, c.start, c.end);
        EXPECT_EQ(minutes_by_hour(sums), c.minutes) << c.name;
    }
    // A call over a day and a half: a whole day in every hour, then the rest.
    HourSums sums;
    add_call_hours(sums, hm(22, 0), hm(22 + 24 + 2, 0) + 30 * 60);
    for (int h = 0; h < 24; ++h) EXPECT_EQ(sums.secs[h], h == 22 || h == 23 ? 7200 : h == 0 ? 5400 : 3600) << h;
}

// A small log read as the driver reads it under --chart: the hours add up to the calls.
struct ChartHoursTest : ::testing::Test {
    TempDir dir;
    void SetUp() override { reset_for_logs(); }
    void TearDown() override {
        close_log_file();
        reset_chart_option();
    }
};

TEST_F(ChartHoursTest, CountedCallsOfALogByHour) {
    const std::string log =
        "; WTERM\r\n"
        "\r\n"
        "1996/03/10  22:50:00   00:30:00    15  : A\r\n"   // 10 in hour 22, 20 in hour 23
        "1996/03/11  23:30:00   01:15:00    15  : A\r\n"   // over midnight: 30 in 23, 45 in 0
        "1996/03/31  23:40:00   00:50:00    15  : A\r\n"   // over the billing month's end: 20 in 23, 30 in 0
        "1996/04/02  12:00:00   00:05:00    15  : A\r\n"   // 5 in 12
        "1979/12/31  23:00:00   03:00:00    15  : A\r\n";  // before the table: not counted
    ASSERT_EQ(fill_all_formats(), 0);
    set_text(run.log_files[0].path, sizeof run.log_files[0].path, dir.write("WTERM.TEL", log));
    run.log_file_count = 1;
    run.explicit_files = 1;
    ASSERT_EQ(handle_chart((dir.path + "chart.png").c_str()), nullptr);
    ASSERT_TRUE(chart_wanted());
    ASSERT_EQ(open_log_file(0), LOG_OPENED);
    while (read_log_line()) {
        if (run.line[0] == '\0') continue;
        if (const auto record = recognise_record()) account_call(*record);
    }
    close_log_file();

    const std::map<int, int64_t> expected = {{22, 10}, {23, 20 + 30 + 20}, {0, 45 + 30}, {12, 5}};
    EXPECT_EQ(minutes_by_hour(run_hour_sums()), expected);
    int64_t hours = 0, calls = 0;
    for (const int64_t s : run_hour_sums().secs) hours += s;
    for (int m = 0; m < run.month_count; ++m) calls += run.month_table[m].call_secs;
    EXPECT_EQ(hours, calls);

    // Without --chart the accounting adds no hours.
    reset_chart_option();
    account_call({{190, hm(1, 0), hm(2, 0), -1}, 240, 180, -1});
    EXPECT_TRUE(minutes_by_hour(run_hour_sums()).empty());
}

}  // namespace
