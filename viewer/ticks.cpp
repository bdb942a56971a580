/*
 * Drives what changes by the second in the viewer: the narrow clock, column header, countdown,
 * dance and celebration. The key loop passes elapsed seconds to tick, which advances the table,
 * while a full redraw calls run_tick_handlers and so also moves an enabled figure on by one step.
 * start_ticks has to run before the first redraw, because it decides whether the celebration is
 * enabled.
 */
#include "viewer/ticks.h"

#include <cstdio>

#include "core/clock.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "core/wrap.h"
#include "viewer/analog_clock.h"
#include "viewer/draw.h"
#include "viewer/progress.h"

// Entries pair with viewer.ticks by position, so their order must match TickIndex.
const TickHandler tick_handlers[TICK_COUNT] = {
    {1, draw_column_header},
    {1, countdown_tick},
    {1, dance_tick},
    {1, celebration_tick},
};

void start_ticks() {
    // The first countdown and clock frames show the time the viewer starts, however long the
    // logs took: the running clock is read afresh (also when a whole minute has passed since
    // its last reading), and the seconds that passed meanwhile are dropped.
    Timestamp now = run.clock_reading;
    read_clock(now);
    run.clock_reading = now;
    if (run.addin_layout) {
        update_clock();
        clear_countdown_area();
    }
    if (run.last_run_loss && run.month_table && run.report_last_month >= 0 &&
        run.report_last_month < run.month_count) {
        // Ten times the units must reach the fee: with a fee of 2000, 200 units are enough.
        // Clearing last_run_loss keeps the same recovery from being celebrated again.
        if (mul32(run.month_table[run.report_last_month].window_units, 10) >= run.fee) {
            viewer.ticks[TICK_CELEBRATION].enabled = 1;
            viewer.hold_pose = 1;
            run.last_run_loss = 0;
        }
    }
}

void tick(int16_t elapsed) {
    if (run.addin_layout) update_clock();
    advance_ticks(viewer.ticks, tick_handlers, elapsed);
}

void advance_ticks(TickSlot* slots, const TickHandler* handlers, int16_t elapsed) {
    for (int i = 0; i < TICK_COUNT; ++i) {
        TickSlot& slot = slots[i];
        if (!slot.enabled) continue;
        slot.accumulated = add16(slot.accumulated, elapsed);
        if (slot.accumulated >= handlers[i].period) {
            handlers[i].handler();
            // The count restarts at zero instead of keeping the excess: 5 seconds at period 1 run
            // the handler once, and the other 4 are dropped.
            slot.accumulated = 0;
        }
    }
}

void run_tick_handlers() {
    for (int i = 0; i < TICK_COUNT; ++i)
        if (viewer.ticks[i].enabled) tick_handlers[i].handler();
}

void countdown_tick() {
    const Timestamp& c = run.clock_reading;
    const int32_t now = add32(add32(mul32(3600, c.hour), mul32(60, c.minute)), c.second);
    int32_t d = sub32(82800, now);
    // Past 23:00 the difference is negative; its size then picks the greeting by seconds since the
    // hour.
    if (d < 0) d = neg32(d);
    char text[64];
    // Counts down strictly between 08:00:00 and 23:00:00, in seconds of the day. At 22:59:30, now
    // is 82770 and d is 30, shown as 00:00:30; at exactly 08:00:00 the greeting still stands.
    if (now > 28800 && now < 82800) {
        const int32_t hh = d / 3600, mm = (d % 3600) / 60, ss = d % 60;
        if (run.addin_layout) {
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(hh), static_cast<int>(mm),
                          static_cast<int>(ss));
            put_at(10, -9, COLOUR_BAR, text);
        } else {
            std::snprintf(text, sizeof text, "                 照れ時間まであと %02d:%02d:%02d", static_cast<int>(hh),
                          static_cast<int>(mm), static_cast<int>(ss));
            put_at(24, 38, COLOUR_BAR, text);
        }
    } else if (run.addin_layout) {
        const char* greeting = d < 2 ? "照れ時間" : d < 4 ? " だよ！ " : d < 6 ? "わーい^^" : "(^^)ﾁｬｯﾄ";
        put_at(10, -9, COLOUR_BAR, greeting);
    } else {
        put_at(24, 38, COLOUR_BAR, "照れ時間です ﾜｰｲヽ(^｡^)ノﾁｬｯﾄしなきゃぁ！ ");
    }
}

void clear_countdown_area() {
    // Eight blanks match the width of the HH:MM:SS text drawn at this position.
    if (run.addin_layout) put_at(10, -9, COLOUR_PLAIN, "        ");
}

