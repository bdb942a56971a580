/*
 * Checks the settings listing as written to a text stream, and the line buffer behind a popup
 * window. The listing tests fill the global run, by hand or through the parser, point run.text_out
 * at an in-memory file and compare what arrives there. The window tests open a window, add pieces
 * of text and read the finished lines from viewer.popup, whose line count and colour outlive a
 * test and are therefore set by the fixtures. Two tests without a fixture check path shortening
 * and the size of the fixed tables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/cli_test_support.h"
#include "core/run_state.h"
#include "report/settings_lines.h"
#include "viewer/popup_window.h"
#include "viewer/viewer_state.h"
#include "viewer/window_tables.h"

namespace {

using cli_test::Capture;

struct SettingsListing : ::testing::Test {
    Capture capture;
    void SetUp() override {
        cli_test::fresh_run();
        run.text_out = &capture.stream;
        viewer.popup.line_count = 0;  // left by a window another test filled
    }
    void TearDown() override {
        // run outlives the fixture, whose stream is closed with it; without this, later output
        // would go through a dangling pointer.
        run.text_out = &std_out();
    }
};

TEST_F(SettingsListing, WholeListing) {
    run.tariff_class = 1;  // 3600, adjacent area
    std::strcpy(run.class_name, "3600");
    run.window_unit_secs = 120;
    // Months count from 0 for 1980.01, so 15 years of 12 months give 180.
    run.first_month = 180;  // 1995.01
    run.start_date = {1995, 1, 5};
    run.closing_day = 20;
    run.access_point_count = 2;
    // Columns are stored from 0 and printed from 1: 33 appears as 34. The 120 here prints as the
    // adjacent area, the 240 below as the local one.
    run.access_points[0] = {33, "06-123-4567", 120, 90};
    run.access_points[1] = {46, "Road-2", 240, 180};
    run.format_count = 3;
    // The first four values are also printed one higher, so an absent field, stored as -1, shows
    // as 0: {2, 12, -1, 23} gives ( 3,13, 0,24). In these three rows the last two values go with
    // the format's name: 1, 1 for WTERM, 0, 0 for Air Craft and -1, 0 for a free format.
    run.formats[0] = {2, 12, -1, 23, 1, 1};
    run.formats[1] = {2, -1, 11, 20, 0, 0};
    run.formats[2] = {2, 12, -1, 22, -1, 0};
    run.log_file_count = 2;
    std::strcpy(run.log_files[0].path, "WTERM.TEL");
    run.log_files[0].found = 1;
    // At 41 bytes this is too long for its 29-byte column, so the listing shows the last 29,
    // starting at the final letter of "someone". Its found flag is not set, yet the text output
    // shows no difference.
    std::strcpy(run.log_files[1].path, "/home/someone/a/long/directory/TELFEE.TEL");
    write_settings_lines(*run.text_out);
    EXPECT_EQ(capture.text(),
              " [ ﾃﾚﾎｰﾀﾞｲ 3600 ] 《 オプション設定状況 》 (赤表示 = 未検出) \n"
              "\n"
              " 《計算対象日付 : 1995/01/05 ～ 1996/07/15  (〆日 : 20日) 》 \n\n"
              " 《電話番号指定 : 34 桁目から 06-123-4567   (隣接) 　　　 》 \n"
              " 《               47 桁目から Road-2        (市内) 　　　 》 \n"
              "\n"
              " 《料金ファイルフォーマット形式 (日付,開始,終了,通話時間) 》 \n\n"
              "       WTERM 形式( 3,13, 0,24)   Air Craft 形式( 3, 0,12,21)\n"
              "  (自由指定) 形式( 3,13, 0,23)\n"
              "\n"
              " 《対象料金ファイル》\n\n"
              " WTERM.TEL                     e/a/long/directory/TELFEE.TEL\n");
    EXPECT_EQ(viewer.popup.line_count, 0);  // the listing fills no window
}

TEST_F(SettingsListing, DefaultsWithoutAccessPointsOrStartDate) {
    std::strcpy(run.class_name, "1800");
    // Month 0 prints as 1980/01/01, and the closing day 31 from fresh_run prints as the end of the
    // month.
    run.first_month = 0;
    write_settings_lines(*run.text_out);
    const std::string text = capture.text();
    EXPECT_NE(text.find(" 《計算対象日付 : 1980/01/01 ～ 1996/07/15  (〆日 : 月末) 》 \n 《電話番号指定 : なし"),
              std::string::npos);
    EXPECT_NE(text.find(" 《対象料金ファイル》\n\n"), std::string::npos);
}

TEST_F(SettingsListing, AreaLabelFollowsTheChosenClass) {
    // The reader leaves the last matched point's rates in run.window_unit_secs; the label
    // must not follow them.
    struct Case {
        const char* k;
        int16_t rates_left;
        const char *a, *b;
    } cases[] = {
        {"-K4", 240, "市内", "隣接"}, {"-K4", 120, "市内", "隣接"}, {"-K3", 240, "市内", "隣接"},
        {"-K1", 240, "市内", "市内"}, {"-K2", 240, "市内", "市内"},
    };
    for (const auto& c : cases) {
        cli_test::fresh_run();
        // The -K option stands first because the parser refuses it after -T. With -K3 and -K4 the
        // label follows the -T digit, 1 for local and 0 for adjacent; with -K1 and -K2 both points
        // are local.
        ASSERT_EQ(cli_test::collect({c.k, "-T1,47,A", "-T0,34,B"}), 0) << c.k;
        run.window_unit_secs = c.rates_left;
        // The in-memory file keeps the listings of earlier cases and text() returns it whole, so
        // the old length marks where this listing begins.
        const size_t before = capture.text().size();
        write_settings_lines(*run.text_out);
        const std::string text = capture.text().substr(before);
        EXPECT_NE(text.find(std::string("47 桁目から A             (") + c.a + ")"), std::string::npos) << c.k << text;
        EXPECT_NE(text.find(std::string("34 桁目から B             (") + c.b + ")"), std::string::npos) << c.k << text;
    }
}

// Formats and files go two to a line, so three points, ten formats and ten files take 3 + 5 + 5 =
// 13 lines besides the headings. The check looks for the last pair of files.
TEST_F(SettingsListing, CrowdedListingKeepsEveryLine) {
    run.tariff_class = 3;
    run.access_point_count = 3;
    for (int i = 0; i < 3; ++i) run.access_points[i] = {static_cast<int16_t>(10 * i), "AP", 120, 90};
    run.format_count = 10;
    for (int i = 0; i < 10; ++i) run.formats[i] = {2, 12, -1, 23, 1, 1};
    run.log_file_count = 10;
    for (int i = 0; i < 10; ++i) std::snprintf(run.log_files[i].path, sizeof run.log_files[i].path, "LOG%d.TEL", i);
    write_settings_lines(*run.text_out);
    const std::string text = capture.text();
    EXPECT_NE(text.find(" LOG8.TEL                      LOG9.TEL                     \n"), std::string::npos) << text;
    EXPECT_EQ(viewer.popup.line_count, 0);
}

TEST(PathTail, LastBytes) {
    const std::string path = std::string(40, 'p').append("X");
    const std::string tail = std::string(28, 'p').append("X");
    EXPECT_EQ(std::string(path_tail(path.c_str(), 29)), tail);
    EXPECT_STREQ(path_tail("short", 29), "short");
}

struct WindowBuffer : ::testing::Test {
    void SetUp() override {
        cli_test::fresh_run();
        // No real text colour, so the first coloured piece has to write its marker.
        viewer.popup.colour = 0;
        open_window(1, 2, 61, 19);
    }
    void TearDown() override {
        release_window_lines();
        viewer.popup.line_count = 0;
    }
};

// A piece whose colour differs from the current one starts with "@" and a letter counted from A
// for 30: 31 gives B, 37 gives H, 42 gives M. The second argument ends the line when it is 1. The
// colour carries over line ends, which is why the empty red line holds no marker.
TEST_F(WindowBuffer, PiecesMarkersAndLines) {
    add_window_text(42, 1, "title");
    add_window_text(37, 0, "a");
    add_window_text(37, 0, "b");
    add_window_text(31, 1, "red");
    add_window_text(31, 1, "");
    ASSERT_EQ(viewer.popup.line_count, 3);
    EXPECT_STREQ(viewer.popup.lines[0], "@Mtitle");
    EXPECT_STREQ(viewer.popup.lines[1], "@Hab@Bred");
    EXPECT_STREQ(viewer.popup.lines[2], "");
    EXPECT_EQ(viewer.popup.colour, 31);  // kept for the next window
}

TEST_F(WindowBuffer, LongLineKeepsWholeCharacters) {
    const std::string wide(100, 'x');
    add_window_text(0, 0, std::string(94, 'a').c_str());
    add_window_text(0, 1, "あい");  // 94 + 2 bytes would pass the 95 a line holds
    EXPECT_EQ(std::string(viewer.popup.lines[0]), std::string(94, 'a'));
    // Single-byte text is cut at exactly 95 bytes, where the two-byte character above was left out
    // whole.
    add_window_text(0, 1, wide.c_str());
    EXPECT_EQ(std::strlen(viewer.popup.lines[1]), 95u);
}

TEST_F(WindowBuffer, TwentiethLineIsFatal) {
    for (int i = 0; i < WINDOW_MAX_LINES; ++i) add_window_text(37, 1, "line");
    // The exit happens in a child process, so this process still has its full window for TearDown
    // to release.
    EXPECT_EXIT(add_window_text(37, 1, "one more"), ::testing::ExitedWithCode(1), "");
}

// The host colour is written into the caller's table, which therefore must be writable. Later
// lines keep their own colour, and the entry with colour -1 ends the table.
TEST_F(WindowBuffer, HostStyleTakesTheHostColourForTheFirstLine) {
    ColouredLine table[] = {{42, "head"}, {37, "body"}, {-1, nullptr}};
    run.host_frame_style = 1;
    run.host_colour = 33;
    add_text_table(table);
    EXPECT_EQ(table[0].colour, 33);
    EXPECT_STREQ(viewer.popup.lines[0], "@Dhead");
    EXPECT_STREQ(viewer.popup.lines[1], "@Hbody");
}

TEST(WindowTables, LinesFillTheirWindowsWidth) {
    struct Case {
        const ColouredLine* table;
        int lines;
        size_t width;
    } cases[] = {{key_help_table, 16, 49}, {item_help_table, 18, 55}, {portrait_table, 12, 42}};
    for (const auto& c : cases) {
        int n = 0;
        for (const ColouredLine* e = c.table; e->colour != -1; ++e, ++n) EXPECT_EQ(std::strlen(e->text), c.width) << n;
        EXPECT_EQ(n, c.lines);
    }
}

}  // namespace
