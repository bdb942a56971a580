#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "core/colours.h"
#include "core/clock.h"
#include "core/run_state.h"
#include "tests/viewer_test_support.h"
#include "viewer/ticks.h"
#include "viewer/keys.h"
#include "viewer/marquee.h"
#include "viewer/popup_window.h"
#include "viewer/viewer.h"
#include "viewer/window_frame.h"
#include "viewer/window_tables.h"

namespace {

using viewer_test::cell_colour;
using viewer_test::lit_pixels;
using viewer_test::make_report;
using viewer_test::Pixel;
using viewer_test::screen_text;

constexpr int16_t UP = KEYCODE_UP, DOWN = KEYCODE_DOWN;

// ---- Frames ------------------------------------------------------------------------------

// Axis-parallel lines painted in order, later ones over earlier ones.
struct Canvas {
    std::map<std::pair<int, int>, int> px;  // (y, x) -> colour
    void line(int x0, int y0, int x1, int y1, int c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) px[{y, x}] = c;
    }
    void box(int x0, int y0, int x1, int y1, int left, int bottom, int right, int top) {
        line(x0, y0, x0, y1, left);
        line(x0, y1, x1, y1, bottom);
        line(x1, y0, x1, y1, right);
        line(x0, y0, x1, y0, top);
    }
    void box(int x0, int y0, int x1, int y1, int c) { box(x0, y0, x1, y1, c, c, c, c); }
    void bar(int x0, int y0, int x1, int y1, int c) {
        for (int y = y0; y <= y1; ++y) line(x0, y, x1, y, c);
    }
    std::vector<Pixel> pixels() const {
        std::vector<Pixel> out;
        for (const auto& [at, c] : px)
            if (c) out.push_back({at.second, at.first, c});
        return out;
    }
};

struct FrameCase {
    const char* name;
    bool addin, host;
    int16_t col, row, width, height;
    int16_t tab1, width1, tab2, width2;
};

// The frame each style should draw, from the text area's pixel rectangle.
Canvas expected_frame(const FrameCase& c, bool draw) {
    const int ox = c.addin ? 13 : 0, oy = c.addin ? 3 : 0;
    const int x0 = 8 * (ox + c.col), y0 = 16 * (oy + c.row);
    const int x1 = 8 * (ox + c.col + c.width), y1 = 16 * (oy + c.row + c.height);
    Canvas k;
    if (c.host) {
        // Raised: top 9, bottom 10, left 10, right 9; the outer box is sunken (swapped).
        const int lit = draw ? 9 : 0, shade = draw ? 10 : 0;
        k.box(x0 - 5, y0 - 6, x1 + 5, y1 + 5, lit, lit, shade, shade);
        k.box(x0, y0 + 20, x1, y1, shade, shade, lit, lit);
        if (c.tab1 >= 0) {
            const int f = c.tab2 < 0 ? 1 : 0;
            for (auto [tc, tw] : {std::pair<int, int>{c.tab1, c.width1}, {c.tab2, c.width2}}) {
                if (tc < 0) continue;
                const int l = x0 + 8 * tc, r = l + 8 * tw;
                k.box(l + f - 1, y0 - 1, r + f + 2, y0 + 17, shade, shade, lit, lit);
            }
        }
    } else if (c.addin) {
        const int outline = draw ? 10 : 0, shadow = draw ? 9 : 0;
        k.box(x0 - 1, y0 - 1, x1, y1, outline);
        k.line(x0, y0 + 16, x1, y0 + 16, outline);
        k.bar(x1 + 1, y0 + 4, x1 + 4, y1 + 4, shadow);
        k.bar(x0 + 4, y1 + 1, x1 + 4, y1 + 4, shadow);
    } else {
        const int colour = draw ? 12 : 0;
        k.line(x0 - 1, y0 + 16, x1, y0 + 16, colour);
        k.box(x0 - 1, y0, x1, y1, colour);
        k.box(x0, y0 - 1, x1 - 1, y1 + 1, colour);
    }
    return k;
}

TEST(WindowFrame, EachStyleDrawsAndErasesItsRectangles) {
    const FrameCase cases[] = {
        {"plain, key help", false, false, 17, 5, 49, 16, 12, 19, -1, 0},
        {"add-in, key help", true, false, 5, 3, 49, 16, 12, 19, -1, 0},
        {"host, settings with two tabs", true, true, 1, 2, 61, 19, 1, 16, 18, 24},
        {"host, key help with one tab", false, true, 17, 5, 49, 16, 12, 19, -1, 0},
        {"host, marquee without tabs", false, true, 28, 10, 23, 6, -1, 0, -1, 0},
    };
    for (const auto& c : cases) {
        make_report(30, c.addin);
        run.host_frame_style = c.host ? 1 : 0;
        set_title_tabs(c.tab1, c.width1, c.tab2, c.width2);
        draw_window_frame(c.col, c.row, c.width, c.height, 1);
        EXPECT_EQ(lit_pixels(), expected_frame(c, true).pixels()) << c.name;
        draw_window_frame(c.col, c.row, c.width, c.height, 0);
        // Every style erases to the empty planes (no host screen: its background is blank).
        EXPECT_EQ(lit_pixels(), expected_frame(c, false).pixels()) << c.name;
    }
}

TEST(WindowFrame, LoneTabSitsOnePixelFurtherRight) {
    make_report(30);
    run.host_frame_style = 1;
    set_title_tabs(12, 19, -1, 0);
    draw_window_frame(17, 5, 49, 16, 1);
    // The tab's left side (colour 10): x0 + 8 * 12 - 1, one pixel further right with one tab.
    const int left = 8 * 17 + 8 * 12;
    EXPECT_EQ(viewer_test::pixel(left, 16 * 5 + 8), 10);
    EXPECT_EQ(viewer_test::pixel(left - 1, 16 * 5 + 8), 0);
    viewer_test::clear_model();
    set_title_tabs(12, 19, 40, 5);
    draw_window_frame(17, 5, 49, 16, 1);
    EXPECT_EQ(viewer_test::pixel(left - 1, 16 * 5 + 8), 10);
    EXPECT_EQ(viewer_test::pixel(left, 16 * 5 + 8), 0);
}

// ---- The text windows ----------------------------------------------------------------------

// The screen as it stood while a window waited: taken when the clock is read for the second
// time in the wait (the first reading has already run the tick).
struct WaitSnapshot {
    static inline int reads = 0;
    static inline int take_at = 2;
    static inline ConsoleModel model;
    static inline int16_t line_count = 0;
    static inline int16_t header_enabled = -1;
    static void clock(Timestamp& t) {
        t = {1997, 6, 15, 12, 34, static_cast<int16_t>(reads)};
        if (++reads == take_at) {
            model = console_model();
            line_count = viewer.popup.line_count;
            header_enabled = viewer.ticks[TICK_HEADER].enabled;
        }
    }
    static void reset() {
        reads = 0;
        std::memset(&model, 0, sizeof model);
        line_count = 0;
        header_enabled = -1;
    }
    // Shows the snapshot in place of the model, for the screen helpers.
    static void show() { console_model() = model; }
};

// Keys that reach the window's wait: 51 polls without a key (two clock readings), then the
// closing key.
void push_wait_then(int16_t closing_key) {
    for (int i = 0; i < 51; ++i) console_push_key(0);
    console_push_key(closing_key);
}

struct ViewerWindows : ::testing::Test {
    void open_viewer(bool addin) {
        make_report(30, addin);
        console_clear_keys();
        WaitSnapshot::reset();
        set_clock_source(WaitSnapshot::clock);
        console_start(run.addin_layout != 0);
        redraw_all(10);
    }
    void TearDown() override {
        console_stop();
        console_clear_keys();
        set_clock_source(nullptr);
        set_marquee_wait(nullptr);
    }
};

struct WindowCase {
    const char* name;
    int16_t key;
    bool addin;
    const ColouredLine* table;
    int16_t col, row, width;
    bool title_bar;
};

TEST_F(ViewerWindows, TextWindowsShowTheirTableWhileTheClockRuns) {
    const WindowCase cases[] = {
        {"key help, wide", KEYCODE_HELP, false, key_help_table, 17, 5, 49, true},
        {"key help, narrow", KEYCODE_HELP, true, key_help_table, 5, 3, 49, true},
        {"item help, wide", 'p', false, item_help_table, 14, 3, 55, false},
        {"item help, narrow", 'P', true, item_help_table, 3, 2, 55, false},
        {"portrait, wide", 'q', false, portrait_table, 17, 5, 42, true},
        {"portrait, narrow", 'Q', true, portrait_table, 5, 3, 42, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_viewer(c.addin);
        const int oy = c.addin ? 3 : 0, ox = c.addin ? 13 : 0;
        push_wait_then('j');  // a scroll key closes the window and does nothing else
        handle_key(c.key, 0);

        // Closed: the same first month, the key consumed, the column header back, no text left.
        EXPECT_EQ(viewer.top_month, 10);
        EXPECT_EQ(read_key(), 0);
        EXPECT_EQ(screen_text(oy + 2, ox + 2, ox + 4), "M10");
        EXPECT_EQ(screen_text(oy + 1, ox + 4, ox + 5), "年");
        EXPECT_EQ(screen_text(oy + c.row + 3).find(c.table[2].text), std::string::npos);
        if (!c.addin) {
            EXPECT_TRUE(lit_pixels().empty());
        }
        EXPECT_EQ(viewer.ticks[TICK_HEADER].enabled, 1);

        WaitSnapshot::show();
        int n = 0;
        for (const ColouredLine* e = c.table; e->colour != -1; ++e, ++n) {
            const int screen_row = oy + c.row + 1 + n, first = ox + c.col + 1;
            EXPECT_EQ(screen_text(screen_row, first, first + c.width - 1), e->text) << "line " << n;
        }
        EXPECT_EQ(cell_colour(oy + c.row + 1, ox + c.col + 1), 42);
        EXPECT_EQ(cell_colour(oy + c.row + 2, ox + c.col + 1), 37);
        EXPECT_FALSE(lit_pixels().empty());  // the frame
        EXPECT_EQ(WaitSnapshot::header_enabled, 0);
        // The tick ran: the countdown to 23:00 (wide row 24, narrow row 10 column -9).
        if (c.addin) {
            EXPECT_EQ(screen_text(oy + 10, ox - 9, ox - 2), "10:26:00");
            EXPECT_NE(screen_text(7).find("時"), std::string::npos);  // the digital clock moved
        } else {
            EXPECT_EQ(screen_text(24, 72, 79), "10:26:00");
        }
        // The title bar stays while the window waits (the column header does not replace it).
        const std::string bar = screen_text(oy + 1, ox + 1, ox + 60);
        EXPECT_EQ(bar.find("年 月") == std::string::npos, c.title_bar) << bar;
        if (c.title_bar) {
            EXPECT_NE(bar.find("テレホーダイ損得計算"), std::string::npos);
        }
    }
}

// A closed window leaves no completed line behind for the next one to count on.
TEST_F(ViewerWindows, ClosingAWindowLeavesNoLines) {
    open_window(5, 3, 40, 4);
    add_window_text(COLOUR_PLAIN, 1, "one");
    add_window_text(COLOUR_PLAIN, 1, "two");
    ASSERT_EQ(viewer.popup.line_count, 2);
    release_window_lines();
    EXPECT_EQ(viewer.popup.lines, nullptr);
    EXPECT_EQ(viewer.popup.line_count, 0);
}

TEST_F(ViewerWindows, KeyInsideAWindowOpensNoOther) {
    open_viewer(false);
    console_push_key('i');  // closes the key help; the settings window does not open
    console_push_key('x');
    handle_key(KEYCODE_HELP, 0);
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(screen_text(4).find("オプション設定状況"), std::string::npos);
}

// ---- The settings window -------------------------------------------------------------------

void crowd_settings() {
    run.tariff_class = 3;
    std::strcpy(run.class_name, "4800");
    run.access_point_count = 3;
    run.access_points[0] = {46, "A", 240, 180};
    run.access_points[1] = {33, "B", 120, 90};
    run.access_points[2] = {19, "C", 120, 90};
    run.format_count = 10;
    for (int i = 0; i < 10; ++i) run.formats[i] = {2, 12, -1, 23, static_cast<int16_t>(i % 9), static_cast<int16_t>(i != 3)};
    run.log_file_count = 10;
    for (int i = 0; i < 10; ++i) {
        std::snprintf(run.log_files[i].path, sizeof run.log_files[i].path, "LOG%d.TEL", i);
        run.log_files[i].found = i == 2 ? 0 : 1;
    }
}

TEST_F(ViewerWindows, CrowdedSettingsShowNineteenLinesAndGoOn) {
    for (bool addin : {false, true}) {
        SCOPED_TRACE(addin ? "narrow" : "wide");
        open_viewer(addin);
        crowd_settings();
        const int oy = addin ? 3 : 0, ox = addin ? 13 : 0, col = addin ? 1 : 11;
        push_wait_then('k');
        handle_key('i', 0);
        EXPECT_EQ(viewer.top_month, 10);
        EXPECT_EQ(read_key(), 0);
        EXPECT_EQ(screen_text(oy + 3).find("オプション設定状況"), std::string::npos);

        WaitSnapshot::show();
        EXPECT_EQ(WaitSnapshot::line_count, 19);
        EXPECT_NE(screen_text(oy + 3).find("《 オプション設定状況 》"), std::string::npos);
        EXPECT_NE(screen_text(oy + 6).find("47 桁目から A"), std::string::npos);
        EXPECT_NE(screen_text(oy + 8).find("20 桁目から C"), std::string::npos);
        // The 19th line holds the files 6 and 7; 8 and 9 do not fit.
        const std::string last = screen_text(oy + 2 + 19);
        EXPECT_NE(last.find("LOG6.TEL"), std::string::npos) << last;
        EXPECT_NE(last.find("LOG7.TEL"), std::string::npos) << last;
        EXPECT_EQ(screen_text(oy + 2 + 20, ox + col + 1, ox + col + 61), std::string(61, ' '));
        // Unused formats and files not found are red.
        const int format_row = oy + 2 + 10;  // formats 2 and 3
        EXPECT_EQ(cell_colour(format_row, ox + col + 4), 37);
        EXPECT_EQ(cell_colour(format_row, ox + col + 34), 31);
        const int file_row = oy + 2 + 17;  // files 2 and 3
        EXPECT_EQ(cell_colour(file_row, ox + col + 3), 31);
        EXPECT_EQ(cell_colour(file_row, ox + col + 33), 37);
        EXPECT_EQ(screen_text(oy + 1).find("年 月"), std::string::npos);  // the title bar
    }
}

// ---- The name marquee ----------------------------------------------------------------------

std::vector<int32_t> step_waits;
std::vector<std::vector<int>> step_colours;  // the six letters' colours at every wait
int marquee_col = 28, marquee_row = 13;
void record_step(int32_t delay) {
    step_waits.push_back(delay);
    std::vector<int> colours;
    for (int i = 0; i < 6; ++i) colours.push_back(cell_colour(marquee_row, marquee_col + 3 + 2 * i));
    step_colours.push_back(colours);
}

TEST_F(ViewerWindows, MarqueeStepsSlowerAndFasterAndCloses) {
    for (bool addin : {false, true}) {
        SCOPED_TRACE(addin ? "narrow" : "wide");
        open_viewer(addin);
        marquee_col = addin ? 13 + 18 : 28;
        marquee_row = addin ? 3 + 13 : 13;
        step_waits.clear();
        step_colours.clear();
        set_marquee_wait(record_step);
        for (int i = 0; i < 10; ++i) console_push_key(UP);
        console_push_key(DOWN);
        console_push_key('?' & ~0x20);  // any other key closes it, even the marquee's own
        handle_key('?', 0);

        const std::vector<int32_t> expected = {166, 183, 202, 223, 246, 271, 299, 329, 362, 399, 439, 395};
        EXPECT_EQ(step_waits, expected);  // ten times slower: about 2.6 times as long
        EXPECT_EQ(viewer.marquee_delay, 395);
        EXPECT_EQ(read_key(), 0);  // the closing key is consumed
        EXPECT_EQ(viewer.top_month, 10);
        // The colours move one letter further each step: letter i has ((step - i) mod 7) + 31.
        ASSERT_GE(step_colours.size(), 2u);
        for (size_t k = 0; k < 2; ++k)
            for (size_t i = 0; i < 6; ++i) EXPECT_EQ(step_colours[k][i], static_cast<int>(7 + k - i) % 7 + 31) << k << " " << i;
        const int oy = addin ? 3 : 0, ox = addin ? 13 : 0;
        EXPECT_EQ(screen_text(oy + 13).find("ちゃん"), std::string::npos);  // closed and redrawn
        EXPECT_EQ(screen_text(oy + 2, ox + 2, ox + 4), "M10");
        if (!addin) {
            EXPECT_TRUE(lit_pixels().empty());
        }

        // The next opening starts again at a sixth of a second.
        step_waits.clear();
        console_push_key('x');
        handle_key('?', 0);
        EXPECT_EQ(step_waits, std::vector<int32_t>{166});
    }
}

TEST_F(ViewerWindows, MarqueeKeepsTheClockRunning) {
    open_viewer(false);
    step_waits.clear();
    set_marquee_wait(record_step);
    for (int i = 0; i < 26; ++i) console_push_key(0);  // the clock is read on the 26th poll
    console_push_key('x');
    WaitSnapshot::take_at = 1;
    handle_key('?', 0);
    WaitSnapshot::take_at = 2;
    EXPECT_EQ(step_waits.size(), 27u);
    EXPECT_GE(WaitSnapshot::reads, 1);
    WaitSnapshot::show();
    EXPECT_NE(screen_text(13).find("ピロルちゃんVer.1.11"), std::string::npos) << screen_text(13);
    EXPECT_NE(screen_text(15).find("1996/07 ぬまぺＸ"), std::string::npos);
}

}  // namespace
