/*
 * Drives report_emit piece by piece and checks what reaches the text stream and the viewer's line
 * store. The fixture opens both channels; a run.row_cursor of 0 or more selects the store row, and
 * at -1 run.row_month does. A row starts with EMIT_NEW_ROW, takes its pieces in sequence and ends
 * with EMIT_END_LINE, which writes the line feed. The last test writes to a file on disk instead
 * of the in-memory one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/run_state.h"
#include "report/report_store.h"
#include "tests/report_test_support.h"

namespace {

using report_test::captured;
using report_test::setup_months;
using report_test::store_row;

struct ReportStore : ::testing::Test {
    void SetUp() override {
        setup_months(0, std::vector<report_test::Month>(3, report_test::Month{0, 0, 0, 0}));
        run.report_channels = CHANNEL_TEXT | CHANNEL_STORE;
    }
};

TEST_F(ReportStore, PiecesOfAMonthRowLandInItsRow) {
    // The cursor is -1 after the setup, so row_month picks the row, and the line end leaves the
    // cursor at -1.
    run.row_month = 1;
    report_emit(37, EMIT_NEW_ROW, "");
    EXPECT_EQ(store_row(1), "");  // the blank filler is gone
    emit_text("a");                // colour 37 right after the start: no marker
    report_emit(31, 0, "b");
    report_emit(31, 0, "c");       // same colour: no second marker
    report_emit(36, 0, "d");
    report_emit(37, EMIT_END_LINE, "e");
    // A marker is written only where the colour changes, so b and c share one @B.
    EXPECT_EQ(store_row(1), "a@Bbc@Gd@He");
    EXPECT_EQ(captured(), "abcde\n");
    EXPECT_EQ(run.row_cursor, -1);
    EXPECT_EQ(store_row(0), std::string(80, ' '));
    EXPECT_EQ(store_row(2), std::string(80, ' '));
}

TEST_F(ReportStore, CursorMovesDownOnLineEndsOfTheStore) {
    run.row_cursor = 2;
    // With a cursor set, the line end moves it down one row; the text-only line further down
    // leaves both the cursor and row 3 untouched.
    report_emit(37, EMIT_NEW_ROW + EMIT_END_LINE, "x");
    EXPECT_EQ(run.row_cursor, 3);
    run.report_channels = CHANNEL_TEXT;
    report_emit(37, EMIT_NEW_ROW, "");
    report_emit(37, EMIT_END_LINE, "text only");
    EXPECT_EQ(run.row_cursor, 3);
    EXPECT_EQ(store_row(2), "x");
    EXPECT_EQ(store_row(3), std::string(80, ' '));
    EXPECT_EQ(captured(), "x\ntext only\n");
}

TEST_F(ReportStore, TextChannelNeedsTheTextBitAndKeepsPercent) {
    // CHANNEL_TEXT alone is not enough: the text also needs OUTPUT_TEXT in output_mode.
    run.output_mode = OUTPUT_VIEWER;
    run.row_month = 0;
    report_emit(37, EMIT_NEW_ROW + EMIT_END_LINE, "(38%)");
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(store_row(0), "(38%)");
    run.output_mode = OUTPUT_VIEWER | OUTPUT_TEXT;
    report_emit(37, EMIT_NEW_ROW + EMIT_END_LINE, "%d%s%%");
    EXPECT_EQ(captured(), "%d%s%%\n");
}

TEST_F(ReportStore, LongPiecesAreClippedInTheStoreOnly) {
    run.row_month = 0;
    const std::string wide(90, 'w');
    report_emit(37, EMIT_NEW_ROW, wide.c_str());
    // 90 + 12 = 102 bytes; the two-byte character that would cross byte 103 is left out whole.
    report_emit(37, 0, "123456789012分");
    // One byte is still free, but the marker takes two, so neither marker nor text is stored,
    // while the text output gets the whole piece.
    report_emit(31, 0, "more");  // no room for a marker
    report_emit(37, EMIT_END_LINE, "");
    EXPECT_EQ(store_row(0), wide + "123456789012");
    EXPECT_EQ(run.line_store[0][103], '\0');
    EXPECT_EQ(captured(), wide + "123456789012分more\n");

    run.row_month = 1;
    const std::string huge(300, 'h');
    report_emit(37, EMIT_NEW_ROW + EMIT_END_LINE, huge.c_str());
    EXPECT_EQ(store_row(1), huge.substr(0, 103));
    EXPECT_EQ(store_row(2), std::string(80, ' '));  // the next row is untouched
}

TEST_F(ReportStore, RowOutsideTheStoreIsAFatalError) {
    // Rows run from 0 to capacity - 1, so this is the first index past the end.
    run.row_cursor = run.line_store_capacity;
    EXPECT_EXIT(
        {
            report_test::route_fatal_line();
            report_emit(37, EMIT_NEW_ROW, "");
        },
        ::testing::ExitedWithCode(1), "\\(4\\)\n$");
    // Not even the text channel is written first.
    EXPECT_EQ(captured(), "");
    // With cursor and month both at -1 no row is selected, which fails with the same code as a row
    // past the end.
    run.row_cursor = -1;
    run.row_month = -1;
    EXPECT_EXIT(
        {
            report_test::route_fatal_line();
            report_emit(37, EMIT_NEW_ROW, "");
        },
        ::testing::ExitedWithCode(1), "\\(4\\)\n$");
    // A text-only piece has no row to test.
    run.report_channels = CHANNEL_TEXT;
    report_emit(37, EMIT_END_LINE, "ok");
    EXPECT_EQ(captured(), "ok\n");
}

TEST(ReportOutputFile, CreatesXubOutWithDosLineEnds) {
    setup_months(0, {{0, 0, 0, 0}});
    const std::string path = testing::TempDir() + "report_store_xub.out";
    std::snprintf(run.output_path, sizeof run.output_path, "%s", path.c_str());
    open_text_output();
    ASSERT_NE(run.text_out, &report_test::capture_stream());
    run.report_channels = CHANNEL_TEXT;
    report_emit(37, EMIT_NEW_ROW, "a");
    report_emit(37, EMIT_END_LINE, "b");
    // The stream is buffered, so it is closed before the file is read back.
    EXPECT_TRUE(stream_close(*run.text_out));
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "ab\r\n");

    // The message gives the file name without its directory, followed by the system's text for the
    // failed open.
    std::snprintf(run.output_path, sizeof run.output_path, "/nonexistent-dir/XUB.OUT");
    EXPECT_EXIT(
        {
            report_test::route_fatal_line();
            open_text_output();
        },
        ::testing::ExitedWithCode(1), "\\(1\\) : XUB\\.OUT: No such file or directory\n$");
}

}  // namespace
