/*
 * Plays the dancing figure, its celebration, the progress box and the countdown, and reads the
 * result back from the screen model. Time comes from a fake clock, and the animations advance
 * through tick(1) or animate_calculation(). Positions are relative to the table origin in run,
 * which lets the same checks serve the wide and the narrow layout. The state lives in the globals
 * run and viewer, so layout() has to come before a test sets its own values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cli/help_screens.h"
#include "console/console.h"
#include "core/clock.h"
#include "core/run_state.h"
#include "tests/viewer_test_support.h"
#include "viewer/ticks.h"
#include "viewer/figure_tables.h"
#include "viewer/keys.h"
#include "viewer/popup_window.h"
#include "viewer/progress.h"
#include "viewer/viewer.h"

namespace {

using viewer_test::cell_colour;
using viewer_test::make_report;
using viewer_test::screen_text;

// What the viewer takes for the current time; a test moves time by assigning to it.
Timestamp fake_now;
void fake_clock(Timestamp& t) { t = fake_now; }

struct ViewerFigure : ::testing::Test {
    void SetUp() override {
        fake_now = {1997, 6, 15, 12, 0, 0};
        set_clock_source(fake_clock);
        layout(false);
    }
    void TearDown() override {
        console_stop();
        set_clock_source(nullptr);
    }
    // A fresh 30-month report in the wide or the narrow layout, the figure at its start values.
    void layout(bool narrow) {
        make_report(30, narrow);
        // While this is set the next frame drawn is repeated, which would shift each expected
        // sequence by one.
        viewer.hold_pose = 0;
        viewer.dance_frame = viewer.celebration_frame = viewer.celebration_repeat = 0;
        viewer.progress_box_drawn = 0;
    }
    // Read on each call, because a change of layout moves the origin.
    static int row0() { return run.table_row_origin; }
    static int col0() { return run.table_col_origin; }
    // The text of `width` columns at a viewer position.
    static std::string at(int row, int col, int width) {
        // The last column is inclusive: width 12 at column 67 covers 67 to 78.
        return screen_text(row0() + row, col0() + col, col0() + col + width - 1);
    }
    // The word the large figure at (56, 18) or the small one at (-10, 13) shows.
    static std::string viewer_word() { return run.addin_layout ? at(12, -9, 8) : at(19, 67, 12); }
    static std::string viewer_pose_row() { return run.addin_layout ? at(14, -9, 10) : at(19, 57, 10); }
    static std::string paid_off_text() { return run.addin_layout ? at(18, -9, 8) : at(21, 67, 12); }
};

TEST_F(ViewerFigure, TextsHaveTheirWidths) {
    // Three rows make a pose, the first 10 wide and the others 7, so pose p starts at row 3 * p.
    // Bytes equal columns here, as a full-width character takes two of each.
    for (int i = 0; i < FIGURE_ROWS; ++i)
        EXPECT_EQ(std::strlen(figure_rows[i]), i % 3 == 0 ? 10u : 7u) << "row " << i;
    for (int i = 0; i < WORD_COUNT; ++i) {
        EXPECT_EQ(std::strlen(large_words[i]), 12u) << "word " << i;
        EXPECT_EQ(std::strlen(small_words[i]), 8u) << "word " << i;
    }
    for (const char* text : progress_texts) EXPECT_EQ(std::strlen(text), 19u);
}

TEST_F(ViewerFigure, FramePositionsInBothLayouts) {
    // The large figure has its word one row down and 11 columns right of its position, (56, 18)
    // giving row 19, column 67. The small one has it one row up and one column right, (-10, 13)
    // giving row 12, column -9. The returned frame is 3 further on and wraps from 18 to 0.
    struct Case {
        bool narrow;
        int16_t col, row, frame, small, celebrate;
        int word_row, word_col;
        std::string word;
        int paid_row, paid_col;  // 0: no celebration text
        std::string paid;
        int16_t next;
    } cases[] = {
        {false, 56, 18, 3, 0, 0, 19, 67, "シャンシャン", 0, 0, "", 6},
        {false, 29, 14, 18, 0, 0, 15, 40, "ええ～とぉ..", 0, 0, "", 0},
        {false, 56, 18, 0, 0, 1, 19, 67, "やったね！！", 21, 67, "元取ったよ！", 3},
        {false, 56, 18, 12, 0, 1, 19, 67, "よいよい！　", 21, 67, "元取ったよ！", 15},
        {true, -10, 13, 3, 1, 0, 12, -9, "ｼｬﾝｼｬﾝ!!", 0, 0, "", 6},
        {true, -10, 13, 0, 1, 1, 12, -9, "やったね", 18, -9, "元取り！", 3},
        {true, 22, 14, 15, 0, 0, 15, 33, "うう～んと..", 0, 0, "", 18},
    };
    for (const auto& c : cases) {
        layout(c.narrow);
        EXPECT_EQ(draw_figure_frame(c.col, c.row, c.frame, c.small, c.celebrate), c.next) << c.word;
        EXPECT_EQ(at(c.word_row, c.word_col, static_cast<int>(c.word.size())), c.word);
        // The pose lies one row below and one column right of the given position: frame 3 at (56,
        // 18) puts figure_rows[3] to [5] in rows 19 to 21 from column 57.
        for (int i = 0; i < 3; ++i) {
            const std::string pose_row = figure_rows[c.frame + i];
            EXPECT_EQ(at(c.row + 1 + i, c.col + 1, static_cast<int>(pose_row.size())), pose_row) << c.word << i;
            EXPECT_EQ(cell_colour(row0() + c.row + 1 + i, col0() + c.col + 1), 37);
        }
        if (c.paid_row) {
            EXPECT_EQ(at(c.paid_row, c.paid_col, static_cast<int>(c.paid.size())), c.paid);
        }
        EXPECT_EQ(cell_colour(row0() + c.word_row, col0() + c.word_col), 37);
    }
}

TEST_F(ViewerFigure, HoldPoseRepeatsOneFrame) {
    // The hold lasts for one draw: the first call returns its own frame 9 and clears the flag, the
    // second goes on to 12.
    viewer.hold_pose = 1;
    EXPECT_EQ(draw_figure_frame(56, 18, 9, 0, 0), 9);
    EXPECT_EQ(viewer.hold_pose, 0);
    EXPECT_EQ(draw_figure_frame(56, 18, 9, 0, 0), 12);
    // A frame that is no pose's first row (a foreign history file) shows the first pose.
    for (int16_t bad : std::initializer_list<int16_t>{7, 21, 9999, -3}) {
        // Returning 3 means that frame 0 was drawn: 7 is inside a pose, 21 and 9999 are past the
        // last one, and -3 is before the first.
        EXPECT_EQ(draw_figure_frame(56, 18, bad, 0, 0), 3) << bad;
        EXPECT_EQ(viewer_pose_row(), figure_rows[0]);
    }
}

TEST_F(ViewerFigure, CelebrationPlaysSevenTicksThenStops) {
    const std::string cheer[2] = {"やったね！！", "やったね"};
    const std::string words[2][7] = {
        {cheer[0], cheer[0], "シャンシャン", "ほいほいほい", "それそれ！　", "よいよい！　", cheer[0]},
        {cheer[1], cheer[1], "ｼｬﾝｼｬﾝ!!", "ほいほい", "それそれ", "よいよい", cheer[1]},
    };
    const int poses[7] = {0, 0, 1, 2, 3, 4, 0};
    for (bool narrow : {false, true}) {
        layout(narrow);
        // Slot 29 is the last of the 30 months. Both values must be in place before start_ticks,
        // after which the celebration has to be on.
        run.last_run_loss = 1;
        run.month_table[29].window_units = 180;
        start_ticks();
        ASSERT_EQ(viewer.ticks[TICK_CELEBRATION].enabled, 1);
        toggle_dance();  // the idle dance is on too, and draws nothing while the celebration runs
        // Makes the first pose appear twice, which is why poses begins 0, 0. Five poses, that
        // repeat and a closing return to pose 0 make the seven ticks.
        viewer.hold_pose = 1;
        for (int t = 0; t < 7; ++t) {
            // Wiped before each tick, so that the text found was drawn by this tick and not left
            // from the one before.
            viewer_test::clear_model();
            tick(1);
            EXPECT_EQ(viewer_word(), words[narrow][t]) << narrow << " tick " << t;
            EXPECT_EQ(viewer_pose_row(), figure_rows[3 * poses[t]]) << narrow << " tick " << t;
            EXPECT_EQ(paid_off_text(), narrow ? "元取り！" : "元取ったよ！") << narrow << " tick " << t;
            // The waiting dance must not advance, or it would not start at its first pose after
            // the celebration.
            EXPECT_EQ(viewer.dance_frame, 0);
        }
        EXPECT_EQ(viewer.ticks[TICK_CELEBRATION].enabled, 0);
        // Then the dance takes over at its own first pose.
        viewer_test::clear_model();
        tick(1);
        EXPECT_EQ(viewer_word(), narrow ? "計算中！" : "計算中！　　");
        EXPECT_EQ(viewer.dance_frame, 3);
        if (narrow) {
            EXPECT_EQ(paid_off_text(), "        ");  // the small figure's area was wiped
        }
    }
}

TEST_F(ViewerFigure, DanceAndItsRepeatedPose) {
    toggle_dance();  // on; the first pose is shown twice
    // The frame goes 0 (held), 0, 3, 6 and stands at 9 when the dance is switched off. Switching
    // it on again sets the hold anew, so it resumes with 9, 9, 12, which are poses 3, 3, 4.
    const int before[4] = {0, 0, 1, 2};
    for (int p : before) {
        tick(1);
        EXPECT_EQ(viewer_pose_row(), figure_rows[3 * p]);
    }
    toggle_dance();  // off: nothing moves
    viewer_test::clear_model();
    tick(1);
    EXPECT_EQ(viewer_pose_row(), std::string(10, ' '));
    toggle_dance();  // on again: the next pose is repeated once
    const int after[3] = {3, 3, 4};
    for (int p : after) {
        tick(1);
        EXPECT_EQ(viewer_pose_row(), figure_rows[3 * p]);
    }
}

TEST_F(ViewerFigure, ClearFigureAreaOnlyInTheNarrowLayout) {
    for (bool narrow : {false, true}) {
        layout(narrow);
        // Ten columns are filled but the narrow figure area is eight wide, so the last two X show
        // that the wipe stops at its edge. The colour is checked too, since a blank left in 31
        // would look the same as text.
        for (int row = 12; row <= 18; ++row) put_at(row, -9, 31, "XXXXXXXXXX");
        clear_figure_area();
        for (int row = 12; row <= 18; ++row) {
            EXPECT_EQ(at(row, -9, 10), narrow ? "        XX" : "XXXXXXXXXX") << row;
            EXPECT_EQ(cell_colour(row0() + row, col0() - 9), narrow ? 37 : 31);
        }
    }
}

TEST_F(ViewerFigure, ProgressBoxShownAndErased) {
    for (bool narrow : {false, true}) {
        layout(narrow);
        const int col = narrow ? 24 : 31;
        show_progress_box(1);
        EXPECT_EQ(at(6, col, 19), "     計算中です    ");
        EXPECT_EQ(at(8, col, 19), " ちょっと待ってネ! ");
        EXPECT_EQ(cell_colour(row0() + 8, col0() + col), 37);
        EXPECT_EQ(viewer.progress_box_drawn, 1);
        EXPECT_EQ(viewer.popup.tabs.first_col, 4);
        EXPECT_EQ(viewer.popup.tabs.first_width, 11);
        EXPECT_EQ(viewer.popup.tabs.second_col, -1);
        show_progress_box(0);
        // Rows 6 to 9 must all be blank, not just the two that held text.
        for (int row = 6; row <= 9; ++row) EXPECT_EQ(at(row, col, 19), std::string(19, ' '));
    }
    // The help screens erase the box before they draw.
    layout(true);
    console_start(run.addin_layout != 0);
    show_progress_box(1);
    prepare_help_screen();
    EXPECT_EQ(at(6, 24, 19), std::string(19, ' '));
}

TEST_F(ViewerFigure, CalculationFigureMovesOncePerSecond) {
    for (bool narrow : {false, true}) {
        layout(narrow);
        viewer.hold_pose = 1;  // as at the program start
        // Set again in each pass, because the steps below leave the frame at 12: 6 is drawn and
        // held, drawn again on the next new second, then 9 is drawn.
        run.figure_frame = 6;
        const int col = narrow ? 23 : 30;
        // The running clock's first reading always reports seconds.
        animate_calculation();
        EXPECT_EQ(at(15, col, 10), figure_rows[6]);
        EXPECT_EQ(at(15, col + 10, 12), "ほいほいほい");
        EXPECT_EQ(run.figure_frame, 6);
        viewer_test::clear_model();
        animate_calculation();  // the same second: nothing is drawn
        EXPECT_EQ(at(15, col, 10), std::string(10, ' '));
        // In the narrow pass the clock still stands at second 2 from the wide one, so this sets it
        // back by one; the figure has to move then as well.
        fake_now.second = 1;
        animate_calculation();
        EXPECT_EQ(at(15, col, 10), figure_rows[6]);
        EXPECT_EQ(run.figure_frame, 9);
        fake_now.second = 2;
        animate_calculation();
        EXPECT_EQ(at(15, col + 10, 12), "それそれ！　");
    }
}

TEST_F(ViewerFigure, FirstCountdownFrameShowsTheViewersStart) {
    // The countdown runs to 23:00:00, and 12:34:56 plus 10:25:04 gives just that. The expected
    // text is the same in each case because the previous reading must not affect the first frame.
    struct Case {
        Timestamp last;  // the running clock's last reading, or its start value
        std::string shown;
    } cases[] = {
        {{0, 0, 0, 0, 0, -10}, "10:25:04"},          // never read
        {{1997, 6, 15, 12, 30, 0}, "10:25:04"},      // read when the logs began, seconds ago
        {{1997, 6, 15, 12, 33, 56}, "10:25:04"},     // a whole minute ago, at the same second
    };
    fake_now = {1997, 6, 15, 12, 34, 56};
    for (const auto& c : cases) {
        layout(false);
        // Assigned after layout() and before start_ticks(), so that the viewer starts with this
        // reading in place.
        run.clock_reading = c.last;
        start_ticks();
        redraw_all(run.report_last_month);
        EXPECT_EQ(screen_text(24, 72, 79), c.shown) << c.last.minute << ":" << c.last.second;
    }
}

}  // namespace
