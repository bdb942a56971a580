/*
 * Everything here reaches the planes through draw_line and its calls to plot. A line steps pixel
 * by pixel along its longer axis and computes the offset on the other. Boxes and bars sort the
 * coordinates they loop over or join, then issue horizontal and vertical lines.
 */
#include "viewer/plane_lines.h"

#include <utility>

#include "console/console.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "core/wrap.h"

void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour) {
    const int32_t dx = sub32(x1, x0);
    const int32_t dy = sub32(y1, y0);
    // A single point must leave here, since dx is the divisor when neither axis is longer.
    if (dx == 0 && dy == 0) {
        plot(x0, y0, colour);
        return;
    }
    const int32_t adx = dx < 0 ? -dx : dx;
    const int32_t ady = dy < 0 ? -dy : dy;
    if (adx >= ady) {
        const int32_t step = dx > 0 ? 1 : -1;
        for (int32_t k = 0;; k += step) {
            // Works in thousandths of the way along: from (0,0) to (4,2), k = 1 gives 2 * 250 +
            // 499 = 999, so j = 0, and k = 2 gives 1499, so j = 1.
            const int32_t j = (dy * ((k * 1000) / dx) + 499) / 1000;
            plot(low16(x0 + k), low16(y0 + j), colour);
            if (k == dx) break;
        }
    } else {
        const int32_t step = dy > 0 ? 1 : -1;
        for (int32_t k = 0;; k += step) {
            const int32_t j = (dx * ((k * 1000) / dy) + 499) / 1000;
            plot(low16(x0 + j), low16(y0 + k), colour);
            if (k == dy) break;
        }
    }
}

void draw_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    draw_line(x0, y0, x0, y1, colour);
    draw_line(x0, y1, x1, y1, colour);
    draw_line(x1, y0, x1, y1, colour);
    draw_line(x0, y0, x1, y0, colour);
}

void fill_bar(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour) {
    if (y0 > y1) std::swap(y0, y1);
    // The counter is 32-bit because an int16_t could never pass a y1 of 32767.
    for (int32_t y = y0; y <= y1; ++y) draw_line(x0, static_cast<int16_t>(y), x1, static_cast<int16_t>(y), colour);
}

void draw_bevel_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t draw, int16_t inverted) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    int16_t top = HOST_BACKGROUND, bottom = HOST_BACKGROUND, left = HOST_BACKGROUND, right = HOST_BACKGROUND;
    if (draw) {
        top = PLANE_LIGHT_BLUE;
        bottom = PLANE_LIGHT_RED;
        left = run.host_swap_sides ? PLANE_LIGHT_BLUE : PLANE_LIGHT_RED;
        right = run.host_swap_sides ? PLANE_LIGHT_RED : PLANE_LIGHT_BLUE;
        if (inverted) {
            std::swap(top, bottom);
            std::swap(left, right);
        }
    }
    // Adjacent sides share a corner pixel and the later line keeps it, so the top's colour takes
    // both upper corners.
    draw_line(x0, y0, x0, y1, left);
    draw_line(x0, y1, x1, y1, bottom);
    draw_line(x1, y0, x1, y1, right);
    draw_line(x0, y0, x1, y0, top);
}
