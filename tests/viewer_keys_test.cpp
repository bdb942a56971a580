#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/key_codes.h"
#include "core/run_state.h"
#include "report/report_store.h"
#include "tests/viewer_test_support.h"
#include "viewer/ticks.h"
#include "viewer/keys.h"
#include "viewer/viewer.h"

namespace {

using viewer_test::make_report;
using viewer_test::screen_text;

constexpr int16_t UP = KEYCODE_UP, DOWN = KEYCODE_DOWN, LEFT = KEYCODE_LEFT, RIGHT = KEYCODE_RIGHT, ROLL_UP = KEYCODE_ROLL_UP,
                  ROLL_DOWN = KEYCODE_ROLL_DOWN;

// Thirty months from January 1995: slot 0 is January, the last page starts at 18.
struct ViewerKeys : ::testing::Test {
    void SetUp() override { make_report(30); }
    int16_t after(int16_t top, int16_t key, int16_t shift = 0) {
        viewer.top_month = top;
        handle_key(key, shift);
        return viewer.top_month;
    }
};

TEST_F(ViewerKeys, ScrollBindings) {
    struct Case {
        int16_t top, key, shift, expected;
    } cases[] = {
        {10, DOWN, 0, 11},       {18, DOWN, 0, 18},        {10, UP, 0, 9},           {0, UP, 0, 0},
        {3, RIGHT, 0, 9},        {15, RIGHT, 0, 18},       {9, LEFT, 0, 3},          {4, LEFT, 0, 0},
        {10, UP, 1, 0},          {3, DOWN, 1, 18},         {2, ROLL_UP, 0, 14},      {14, ROLL_DOWN, 0, 2},
        {10, 0x18, 0, 11},       {10, '8', 0, 11},         {10, 0x05, 0, 9},         {10, '%', 0, 9},
        {3, 0x04, 0, 9},         {3, '$', 0, 9},           {9, 0x13, 0, 3},          {9, '3', 0, 3},
        {10, 'j', 0, 11},        {10, 'J', 1, 11},         {10, 'k', 0, 9},          {10, 'K', 0, 9},
        {3, 'l', 0, 9},          {3, 'L', 0, 9},           {9, 'h', 0, 3},           {9, 'H', 0, 3},
        {10, 'w', 0, 0},         {10, 'W', 0, 0},          {3, 'z', 0, 18},          {3, 'Z', 0, 18},
        {2, 0x12, 0, 12},        {2, '2', 0, 12},          {14, 0x03, 0, 12},        {14, '#', 0, 12},
        // CAPS lock (8) is ignored; SHIFT+up with CAPS lock still needs SHIFT; CTRL+up matches nothing.
        {10, UP, 8, 9},          {10, UP, 9, 0},           {10, UP, 2, 10},          {10, DOWN, 4, 10},
        // Unknown keys and codes that only look like bound ones.
        {10, 0x154, 0, 10},      {10, 0x24A, 4, 10},       {10, 'x', 0, 10},         {10, 0, 0, 10},
    };
    for (const auto& c : cases) {
        viewer_test::clear_model();
        EXPECT_EQ(after(c.top, c.key, c.shift), c.expected) << std::hex << c.key << " shift " << c.shift;
    }
    // A scroll draws the rows it lands on.
    after(4, DOWN);
    EXPECT_EQ(screen_text(2, 2, 4), "M05");
    EXPECT_EQ(screen_text(13, 2, 4), "M16");
}

TEST_F(ViewerKeys, YearSteps) {
    struct Case {
        int16_t top, key, expected;
    } cases[] = {
        {2, 0x12, 12},   // March: ten months on to the next January
        {0, 0x12, 12},   // January: a whole year
        {14, 0x12, 18},  // the clamp pulls it back to the last page
        {14, 0x03, 12},  // March back to its own January
        {12, 0x03, 0},   // January back a whole year
        {5, 0x03, 0},    // June back to January
        {3, 0x03, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(after(c.top, c.key), c.expected) << c.top << " " << c.key;
    EXPECT_EQ(after(2, RIGHT, 1), 12);
    EXPECT_EQ(after(14, LEFT, 1), 12);
}

TEST_F(ViewerKeys, ShortTableAlwaysShowsItsFirstMonth) {
    make_report(5);
    for (int16_t key : {DOWN, UP, RIGHT, LEFT, ROLL_UP, ROLL_DOWN, int16_t('z'), int16_t('w'), int16_t(0x12), int16_t(0x03)}) {
        EXPECT_EQ(after(0, key), 0) << std::hex << key;
        EXPECT_EQ(after(0, key, 1), 0) << std::hex << key;
    }
}

// A command changes no screen cell itself: it says what the key loop redraws, and the table
// moves only then, clamped.
TEST_F(ViewerKeys, CommandsAskTheLoopForTheirRedraw) {
    struct Case {
        bool addin;
        int16_t key, shift;
        Reaction reaction;
        int16_t top_asked;  // viewer.top_month as the command leaves it
    } cases[] = {
        {false, DOWN, 0, REACT_ROWS, 18},     {false, ROLL_UP, 0, REACT_ROWS, 29}, {false, UP, 1, REACT_ROWS, 0},
        {false, ' ', 0, REACT_NONE, 12},      {true, ' ', 0, REACT_ALL, 12},       {false, 't', 0, REACT_NONE, 12},
        {false, 0x08, 0, REACT_LEAVE, 12},    {false, 'y', 0, REACT_NONE, 12},
    };
    for (const auto& c : cases) {
        make_report(30, c.addin);
        redraw_all(12);
        viewer.top_month = c.key == DOWN || c.key == ROLL_UP ? 17 : 12;
        const std::string row = screen_text(c.addin ? 5 : 2);
        EXPECT_EQ(dispatch_key(c.key, c.shift), c.reaction) << std::hex << c.key;
        EXPECT_EQ(viewer.top_month, c.top_asked) << std::hex << c.key;
        if (!c.addin) {
            EXPECT_EQ(screen_text(2), row) << std::hex << c.key;
        }
        EXPECT_EQ(react(c.reaction), c.reaction != REACT_LEAVE);
    }
    viewer.top_month = 24;  // past the last page
    EXPECT_TRUE(react(REACT_ROWS));
    EXPECT_EQ(viewer.top_month, 18);
    EXPECT_EQ(screen_text(2).substr(1, 3), "M18");
}

TEST_F(ViewerKeys, OtherCommands) {
    viewer.top_month = 18;
    EXPECT_EQ(dispatch_key(0x08, 1), REACT_NONE);  // SHIFT+BS is no binding
    EXPECT_EQ(dispatch_key(0x08, 0), REACT_LEAVE);
    EXPECT_FALSE(handle_key(0x08, 0));

    viewer.hold_pose = 0;
    handle_key('t', 0);
    EXPECT_EQ(viewer.ticks[TICK_DANCE].enabled, 1);
    EXPECT_EQ(viewer.hold_pose, 1);
    handle_key('T', 1);
    EXPECT_EQ(viewer.ticks[TICK_DANCE].enabled, 0);

    // SPACE in the wide layout flips the toggle and changes nothing on the screen.
    redraw_all(18);
    const std::string row = screen_text(2);
    std::snprintf(run.line_store[18], STORE_ROW_BYTES, "rebuilt?");
    handle_key(' ', 0);
    EXPECT_EQ(run.hm_toggle, 1);
    EXPECT_EQ(screen_text(2), row);
    EXPECT_EQ(std::string(run.line_store[18]), "rebuilt?");
    handle_key(' ', 1);  // SHIFT+SPACE is no binding
    EXPECT_EQ(run.hm_toggle, 1);
}

TEST_F(ViewerKeys, SpaceRebuildsTheNarrowRowsAsHoursAndMinutes) {
    make_report(30, true);
    redraw_all(18);
    handle_key(' ', 0);
    EXPECT_EQ(run.hm_toggle, 1);
    EXPECT_EQ(run.report_channels, CHANNEL_STORE);
    EXPECT_EQ(run.row_cursor, 30);
    // Months without calls: 0 minutes shown as 00:00'.
    for (int16_t m : std::initializer_list<int16_t>{0, 18, 29}) EXPECT_NE(std::string(run.line_store[m]).find("00:00'"), std::string::npos) << m;
    EXPECT_NE(screen_text(3 + 2).find("00:00'"), std::string::npos);
    handle_key(' ', 0);
    EXPECT_EQ(run.hm_toggle, 0);
    EXPECT_EQ(std::string(run.line_store[18]).find("00:00'"), std::string::npos);
}

}  // namespace
