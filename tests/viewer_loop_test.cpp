#include <gtest/gtest.h>

#include "console/console.h"
#include "console/key_codes.h"
#include "core/clock.h"
#include "core/run_state.h"
#include "tests/viewer_test_support.h"
#include "viewer/ticks.h"
#include "viewer/viewer.h"

namespace {

using viewer_test::make_report;
using viewer_test::screen_text;

int clock_reads = 0;
int16_t fake_second = 0;
void counting_clock(Timestamp& t) {
    ++clock_reads;
    t = {1997, 6, 15, 12, 0, fake_second};
}

struct ViewerLoop : ::testing::Test {
    void SetUp() override {
        make_report(30);
        clock_reads = 0;
        fake_second = 0;
        set_clock_source(counting_clock);
        console_start(run.addin_layout != 0);
    }
    void TearDown() override {
        console_stop();
        set_clock_source(nullptr);
    }
};

TEST_F(ViewerLoop, LeavingKeys) {
    struct Case {
        int16_t key, shift;
    } cases[] = {{KEYCODE_ESC, 0}, {KEYCODE_ESC, 1}, {KEYCODE_HOME, 0}, {KEYCODE_HOME, 3}, {KEYCODE_BS, 0}};
    for (const auto& c : cases) {
        make_report(30);
        console_start(run.addin_layout != 0);
        console_push_key(KEYCODE_DOWN);
        console_push_key(c.key, c.shift);
        console_push_key(KEYCODE_DOWN);  // never read
        run_viewer();
        EXPECT_EQ(viewer.top_month, 18) << std::hex << c.key;
        EXPECT_EQ(viewer.started, 0);
        EXPECT_FALSE(console_is_started());
        // The key after the leaving one is still waiting.
        EXPECT_EQ(read_key(), KEYCODE_DOWN);
    }
}

TEST_F(ViewerLoop, OpensOnTheLastPageAndScrolls) {
    // The add-in layout leaves the screen in place when the viewer ends.
    make_report(30, true);
    console_stop();  // taken by SetUp for the wide layout
    console_start(run.addin_layout != 0);
    console_push_key(KEYCODE_ROLL_DOWN);
    console_push_key(KEYCODE_UP);
    console_push_key(KEYCODE_ESC);
    run_viewer();
    EXPECT_EQ(viewer.top_month, 5);
    EXPECT_EQ(screen_text(3 + 2, 13 + 2, 13 + 4), "M05");
    EXPECT_EQ(screen_text(3 + 1, 13 + 4, 13 + 5), "年");  // the column header is drawn by the tick handlers
}

TEST_F(ViewerLoop, ClockIsReadOnEveryTwentySixthPoll) {
    viewer.started = 1;
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(poll_once());
    EXPECT_EQ(clock_reads, 0);
    ASSERT_TRUE(poll_once());
    EXPECT_EQ(clock_reads, 1);
    EXPECT_EQ(run.clock_reading.second, 0);  // first reading: 10 seconds after the start value -10
    for (int i = 0; i < 26; ++i) poll_once();
    EXPECT_EQ(clock_reads, 2);
    // A second that has passed reaches the tick: the countdown is redrawn.
    viewer_test::clear_model();
    fake_second = 1;
    for (int i = 0; i < 26; ++i) poll_once();
    EXPECT_EQ(screen_text(24, 72, 79), "10:59:59");
}

TEST_F(ViewerLoop, LeaveViewerGivesTheConsoleBackOnce) {
    leave_viewer();  // the driver took the console before the viewer started
    EXPECT_FALSE(console_is_started());
    console_start(run.addin_layout != 0);
    viewer.started = 1;
    leave_viewer();
    EXPECT_EQ(viewer.started, 0);
    EXPECT_FALSE(console_is_started());
    leave_viewer();
    EXPECT_FALSE(console_is_started());
}

}  // namespace
