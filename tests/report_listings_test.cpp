/*
 * Tests the listings of excluded log lines and option settings by calling them directly and
 * comparing the captured text. The fixture uses viewer-only mode with run.listing set, so the
 * expected text shows that listings reach run.text_out without the OUTPUT_TEXT bit. The heading
 * depends on run.excluded_header_pending, which the first listed line clears.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/run_state.h"
#include "report/listings.h"
#include "tests/report_test_support.h"
#include "viewer/popup_window.h"
#include "viewer/viewer_state.h"

namespace {

using report_test::captured;
using report_test::setup_months;

struct Listings : ::testing::Test {
    void SetUp() override {
        setup_months(0, {{0, 0, 0, 0}}, 0, OUTPUT_VIEWER);
        run.listing = 1;
        run.current_log_path = "WTERM.TEL";
    }
    // The popup belongs to viewer, not to run, so its line count is put back to zero separately.
    void TearDown() override { viewer.popup.line_count = 0; }
    void set_line(const std::string& text) { std::snprintf(run.line, sizeof run.line, "%s", text.c_str()); }
};

const char* const excluded_heading = "\n-- 計算対象外料金データ一覧 --\n\nファイル名　行No: 内容\n";

TEST_F(Listings, NothingWithoutTheOption) {
    run.listing = 0;
    set_line("junk\n");
    list_excluded_line(1);
    list_settings();
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(run.excluded_header_pending, 1);
}

TEST_F(Listings, ExcludedLinesUnderOneHeading) {
    set_line("--- header of the log ---\n");
    list_excluded_line(1);
    set_line("%s%d 50%\n");  // log text is data, never a format
    list_excluded_line(7);
    // The number is right-aligned in six columns after one space: 1 gets five blanks of padding,
    // 123456 fills the field. A longer path is printed whole and shifts the number to the right.
    run.current_log_path = "/home/user/logs/TELFEE.TEL";
    set_line("x\n");
    list_excluded_line(123456);
    EXPECT_EQ(captured(), std::string(excluded_heading) +
                              "WTERM.TEL      1: --- header of the log ---\n"
                              "WTERM.TEL      7: %s%d 50%\n"
                              "/home/user/logs/TELFEE.TEL 123456: x\n");
    EXPECT_EQ(run.excluded_header_pending, 0);
}

TEST_F(Listings, PiecesWithoutALineFeedGetOne) {
    // A 150-byte line arrives as 100 bytes and then the other 50 with the line feed.
    const std::string first(100, 'a');
    const std::string rest = std::string(50, 'b') + "\n";
    // The first piece gets a line feed added and the second keeps its own, so no blank line comes
    // between them.
    set_line(first);
    list_excluded_line(4);
    set_line(rest);
    list_excluded_line(5);
    set_line("last line without end");
    list_excluded_line(6);
    EXPECT_EQ(captured(), std::string(excluded_heading) + "WTERM.TEL      4: " + first + "\n" +
                              "WTERM.TEL      5: " + rest + "WTERM.TEL      6: last line without end\n");
}

TEST_F(Listings, SettingsListingHeadingAndStreamFlag) {
    list_settings();
    // rfind with position 0 matches only at the start, so only the heading is fixed here, not the
    // settings below it.
    EXPECT_EQ(captured().rfind("\n-- オプション設定状況一覧 --\n\n", 0), 0u);
    // A window opened afterwards is drawn, not written to the text output.
    const std::string listed = captured();
    open_window(1, 2, 61, 19);
    add_window_text(37, 1, "drawn");
    EXPECT_EQ(viewer.popup.line_count, 1);
    EXPECT_EQ(captured(), listed);
    release_window_lines();
}

}  // namespace
