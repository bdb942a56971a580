/*
 * Checks the viewer's clock reading, countdown, tick table and clock drawing against a fake time
 * source, so that no result depends on the real time. The fixture builds a 30-month report and
 * installs fake_clock; a test then sets fake_now, or calls at() to set the current reading as
 * well. Results are read back from the console model as text, cell colours and pixels, or straight
 * from run and viewer.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/clock.h"
#include "core/run_state.h"
#include "tests/viewer_test_support.h"
#include "viewer/analog_clock.h"
#include "viewer/draw.h"
#include "viewer/ticks.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace {

using viewer_test::cell_colour;
using viewer_test::make_report;
using viewer_test::pixel;
using viewer_test::screen_text;

Timestamp fake_now;
int clock_reads = 0;
void fake_clock(Timestamp& t) {
    ++clock_reads;
    t = fake_now;
}

struct ViewerClock : ::testing::Test {
    void SetUp() override {
        make_report(30);
        clock_reads = 0;
        fake_now = {1997, 6, 15, 12, 0, 0};
        set_clock_source(fake_clock);
    }
    // Takes the fake out again, so that it does not stay installed for tests that run later in the
    // same program.
    void TearDown() override { set_clock_source(nullptr); }
    // Sets the stored reading along with the fake time, because countdown_tick is called here with
    // no read_clock before it.
    void at(int16_t h, int16_t m, int16_t s) {
        fake_now = {1997, 6, 15, h, m, s};
        run.clock_reading = fake_now;
    }
};

TEST_F(ViewerClock, ReadClockReportsSecondsModuloSixty) {
    fake_now.second = 7;
    EXPECT_EQ(read_clock(run.clock_reading), 17);  // the running clock starts at second -10
    EXPECT_EQ(run.clock_reading.hour, 12);
    EXPECT_EQ(run.clock_reading.year, 1997);
    fake_now.minute = 1;  // same second: nothing changes
    EXPECT_EQ(read_clock(run.clock_reading), 0);
    EXPECT_EQ(run.clock_reading.minute, 0);
    // The second goes from 7 back to 2, so the result wraps: 2 - 7 + 60 = 55. The minute skipped
    // above is now taken over too.
    fake_now.second = 2;
    EXPECT_EQ(read_clock(run.clock_reading), 55);
    EXPECT_EQ(run.clock_reading.minute, 1);
    // today is always brought up to date.
    run.today = fake_now;
    // The seconds are equal, so the result is 0, yet the new day is copied; for run.clock_reading
    // an equal second left the minute alone.
    fake_now.day = 16;
    EXPECT_EQ(read_clock(run.today), 0);
    EXPECT_EQ(run.today.day, 16);
}

// The message runs from 23:00:00 up to and including 08:00:00; one second later the countdown to
// 23:00 starts at 14:59:59. Both texts fill the 42 columns 38 to 79, so each fully covers the
// other.
TEST_F(ViewerClock, CountdownAndWindowMessageWide) {
    const std::string message = "照れ時間です ﾜｰｲヽ(^｡^)ノﾁｬｯﾄしなきゃぁ！ ";
    struct Case {
        int16_t h, m, s;
        std::string shown;
    } cases[] = {
        {8, 0, 0, message},
        {8, 0, 1, "                 照れ時間まであと 14:59:59"},
        {22, 59, 59, "                 照れ時間まであと 00:00:01"},
        {23, 0, 0, message},
        {0, 0, 0, message},
        {12, 34, 56, "                 照れ時間まであと 10:25:04"},
    };
    for (const auto& c : cases) {
        at(c.h, c.m, c.s);
        countdown_tick();
        EXPECT_EQ(screen_text(24, 38, 79), c.shown) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(cell_colour(24, 38), 42);
    }
}

// The add-in layout leaves eight columns, at row 13, column 4. Inside the window the second picks
// the greeting: 1, 2, 5 and 6 give four different texts, and second 0 shows the same one as 6.
TEST_F(ViewerClock, CountdownAndGreetingsNarrow) {
    make_report(30, true);
    struct Case {
        int16_t h, m, s;
        std::string shown;
    } cases[] = {
        {12, 0, 0, "11:00:00"}, {23, 0, 1, "照れ時間"}, {23, 0, 2, " だよ！ "}, {23, 0, 5, "わーい^^"},
        {23, 0, 6, "(^^)ﾁｬｯﾄ"}, {1, 0, 0, "(^^)ﾁｬｯﾄ"}, {22, 59, 58, "00:00:02"},
    };
    for (const auto& c : cases) {
        at(c.h, c.m, c.s);
        countdown_tick();
        EXPECT_EQ(screen_text(13, 4, 11), c.shown) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(cell_colour(13, 4), 42);
    }
    clear_countdown_area();
    EXPECT_EQ(screen_text(13, 4, 11), "        ");
    // The colour is checked as well as the text, since spaces still in reverse video would leave a
    // green bar.
    EXPECT_EQ(cell_colour(13, 4), 37);
}

TEST_F(ViewerClock, TickRunsEachEnabledEntryAtMostOnce) {
    // Lambdas without a capture can still reach a static array. It outlives the test, so it is
    // zeroed by hand for repeated runs.
    static int runs[4];
    for (int& r : runs) r = 0;
    const TickHandler handlers[TICK_COUNT] = {
        {1, [] { ++runs[0]; }}, {3, [] { ++runs[1]; }}, {1, [] { ++runs[2]; }}, {1, [] { ++runs[3]; }}};
    TickSlot slots[TICK_COUNT] = {{1, 0}, {1, 0}, {0, 0}, {0, 0}};
    advance_ticks(slots, handlers, 5);
    advance_ticks(slots, handlers, 1);
    advance_ticks(slots, handlers, 2);
    EXPECT_EQ(runs[0], 3);
    EXPECT_EQ(runs[1], 2);  // 5 >= 3 runs once; 1 + 2 runs again
    EXPECT_EQ(runs[2], 0);
    EXPECT_EQ(slots[2].accumulated, 0);  // a disabled entry accumulates nothing
    // A run sets the sum to 0 and does not carry the rest over. Keeping 5 - 3 = 2 would also give
    // two runs here, but would leave 2 in the slot at the end.
    EXPECT_EQ(slots[1].accumulated, 0);
}

TEST_F(ViewerClock, TickTableStartsWithHeaderAndCountdown) {
    make_report(30);
    // Makes the slot dirty first, so that the zero found below must come from reset_viewer_state.
    viewer.ticks[TICK_HEADER].accumulated = 5;
    reset_viewer_state();
    const TickSlot want[TICK_COUNT] = {{1, 0}, {1, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < TICK_COUNT; ++i) {
        EXPECT_EQ(viewer.ticks[i].enabled, want[i].enabled) << i;
        EXPECT_EQ(viewer.ticks[i].accumulated, 0) << i;
    }
    EXPECT_EQ(tick_handlers[TICK_HEADER].handler, &draw_column_header);
    EXPECT_EQ(tick_handlers[TICK_COUNTDOWN].handler, &countdown_tick);
}

// Starting needs both an earlier loss and enough units in the last month: 180 is enough and 179 is
// not, with the report's fee of 1800. A start uses up the loss mark and sets hold_pose; a refused
// one leaves the mark for later.
TEST_F(ViewerClock, CelebrationWhenTheMonthHasJustPaidOff) {
    struct Case {
        int16_t loss;
        int32_t units;
        int16_t enabled, loss_after;
    } cases[] = {{1, 180, 1, 0}, {1, 179, 0, 1}, {0, 500, 0, 0}};
    for (const auto& c : cases) {
        reset_viewer_state();
        run.last_run_loss = c.loss;
        viewer.hold_pose = 0;
        run.month_table[29].window_units = c.units;
        start_ticks();
        EXPECT_EQ(viewer.ticks[TICK_CELEBRATION].enabled, c.enabled) << c.units;
        EXPECT_EQ(run.last_run_loss, c.loss_after);
        EXPECT_EQ(viewer.hold_pose, c.enabled);
    }
}

// The cases reach all four quarters of the dial. Position 17, for example, mirrors short-hand
// entry 13, (66, 148), to y 300 - 148 = 152, and 60 wraps round to 0.
TEST_F(ViewerClock, HandTips) {
    struct Case {
        int16_t p;
        bool long_hand;
        int16_t x, y;
    } cases[] = {
        {0, true, 56, 133},  {15, true, 73, 150},  {17, false, 66, 152}, {30, true, 56, 167},
        {45, true, 39, 150}, {50, true, 41, 142}, {59, true, 54, 133},  {60, true, 56, 133},
    };
    for (const auto& c : cases) {
        const ClockPoint tip = hand_tip(c.p, c.long_hand);
        EXPECT_EQ(tip.x, c.x) << c.p;
        EXPECT_EQ(tip.y, c.y) << c.p;
    }
}

TEST_F(ViewerClock, AnalogAndDigitalClock) {
    make_report(30, true);
    // draw_clock_face takes its starting time from run.today, not from the clock reading.
    run.today = {1997, 6, 15, 9, 5, 40};
    draw_clock_face();
    EXPECT_EQ(pixel(21, 126), 14);
    EXPECT_EQ(pixel(91, 174), 14);
    EXPECT_EQ(pixel(55, 127), 13);  // 12 o'clock mark
    EXPECT_EQ(pixel(45, 130), 13);  // a slanted mark ends toward zero
    // 09:05:40: the minute hand (12) over the second hand (13).
    EXPECT_EQ(pixel(65, 135), 12);
    const ClockPoint second = hand_tip(40, true);
    EXPECT_EQ(pixel(second.x, second.y), 13);
    EXPECT_EQ(screen_text(7, 4, 11), "\x85\x4f\x85\x58時\x85\x4f\x85\x54分");
    EXPECT_EQ(cell_colour(7, 4), 32);

    // A tick moves the hands: the old second hand is redrawn in the face colour.
    at(9, 5, 41);
    tick(1);
    EXPECT_EQ(pixel(second.x, second.y), 14);
    const ClockPoint moved = hand_tip(41, true);
    EXPECT_EQ(pixel(moved.x, moved.y), 13);
    EXPECT_EQ(viewer.clock_shown.second, 41);
    // Changes the hour, so that the tens digit is seen to change as well: 0x50 is 1 and 0x4F is 0.
    at(10, 0, 0);
    tick(1);
    EXPECT_EQ(screen_text(7, 4, 11), "\x85\x50\x85\x4f時\x85\x4f\x85\x4f分");
}

}  // namespace
