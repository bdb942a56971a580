/*
 * Draws lines, boxes, bars and bevels into the headless console model and compares the planes,
 * read back as colour indices, with exact pixel sets. The cases pin down how slanted lines round,
 * that both end points count, and that corner order does not matter. The model and run are globals
 * shared by the tests, so the fixture resets both first.
 */
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "tests/viewer_test_support.h"
#include "viewer/plane_lines.h"

namespace {

using viewer_test::lit_pixels;
using viewer_test::Pixel;
using viewer_test::pixel;

struct ViewerLines : ::testing::Test {
    void SetUp() override {
        reset_run_state();
        console_set_headless(true);
        viewer_test::clear_model();
    }
};

// lit_pixels scans by row and then column, so the expected lists are in that order, whichever way
// the line was drawn.
TEST_F(ViewerLines, SlantedLinesRoundTowardZero) {
    struct Case {
        int16_t x0, y0, x1, y1;
        std::vector<Pixel> pixels;  // in row order
    } cases[] = {
        {5, 5, 5, 5, {{5, 5, 3}}},
        {46, 133, 44, 130, {{45, 130, 3}, {46, 131, 3}, {46, 132, 3}, {46, 133, 3}}},
        // A negative minor offset moves toward zero: (10, -5) ends one row short.
        {100, 100, 110, 95,
         {{109, 96, 3}, {110, 96, 3}, {107, 97, 3}, {108, 97, 3}, {105, 98, 3}, {106, 98, 3},
          {103, 99, 3}, {104, 99, 3}, {100, 100, 3}, {101, 100, 3}, {102, 100, 3}}},
        {10, 5, 3, 5, {{3, 5, 3}, {4, 5, 3}, {5, 5, 3}, {6, 5, 3}, {7, 5, 3}, {8, 5, 3}, {9, 5, 3}, {10, 5, 3}}},
    };
    for (const auto& c : cases) {
        viewer_test::clear_model();
        draw_line(c.x0, c.y0, c.x1, c.y1, 3);
        EXPECT_EQ(lit_pixels(), c.pixels) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

// The line spans 17 columns and 4 rows, so x leads: 73 - 56 + 1 = 18 pixels, one per column. The
// last column stops at y 147, one row short of the end point.
TEST_F(ViewerLines, ClockHandTowardTheUpperRight) {
    draw_line(56, 150, 73, 146, 12);
    const auto pixels = lit_pixels();
    ASSERT_EQ(pixels.size(), 18u);
    EXPECT_EQ(pixel(56, 150), 12);
    EXPECT_EQ(pixel(57, 150), 12);
    EXPECT_EQ(pixel(73, 147), 12);
    EXPECT_EQ(pixel(73, 146), 0);
    for (int x = 56; x <= 73; ++x) {
        int count = 0;
        for (int y = 146; y <= 150; ++y) count += pixel(x, y) != 0;
        EXPECT_EQ(count, 1) << x;
    }
}

TEST_F(ViewerLines, ErasingTouchesTheSamePixels) {
    draw_line(17, 3, 301, 211, 9);
    draw_line(17, 3, 301, 211, 0);
    EXPECT_TRUE(lit_pixels().empty());
}

TEST_F(ViewerLines, BoxesAndBarsIgnoreCornerOrder) {
    draw_box(30, 40, 20, 35, 5);
    const auto box = lit_pixels();
    // Both corners belong to the box: 11 columns by 6 rows, with the four corner pixels counted
    // once.
    EXPECT_EQ(box.size(), 2u * 11 + 2u * 4);
    viewer_test::clear_model();
    draw_box(20, 35, 30, 40, 5);
    EXPECT_EQ(lit_pixels(), box);

    viewer_test::clear_model();
    fill_bar(3, 9, 8, 7, 6);
    const auto bar = lit_pixels();
    EXPECT_EQ(bar.size(), 6u * 3);
    viewer_test::clear_model();
    fill_bar(3, 7, 8, 9, 6);
    EXPECT_EQ(lit_pixels(), bar);
}

// The swap exchanges left and right only, while inverted exchanges the two colours on all four
// sides. With draw 0 the sides become 0 whatever the other flags say.
TEST_F(ViewerLines, BevelSideColours) {
    struct Case {
        int16_t draw, inverted, swap;
        int top, bottom, left, right;
    } cases[] = {
        {1, 0, 0, 9, 10, 10, 9}, {1, 0, 1, 9, 10, 9, 10}, {1, 1, 0, 10, 9, 9, 10},
        {1, 1, 1, 10, 9, 10, 9}, {0, 0, 0, 0, 0, 0, 0},   {0, 1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        viewer_test::clear_model();
        run.host_swap_sides = c.swap;
        draw_bevel_box(60, 50, 10, 20, c.draw, c.inverted);
        EXPECT_EQ(pixel(30, 20), c.top);
        EXPECT_EQ(pixel(30, 50), c.bottom);
        EXPECT_EQ(pixel(10, 30), c.left);
        EXPECT_EQ(pixel(60, 30), c.right);
        // The corners carry the side drawn last: top over left and right, right over bottom.
        EXPECT_EQ(pixel(10, 20), c.top);
        EXPECT_EQ(pixel(60, 50), c.right);
    }
}

}  // namespace
