/*
 * Runs a table of timed handlers and draws the countdown and the analog clock from
 * run.clock_reading. tick adds the elapsed seconds to the enabled entries and calls the handlers
 * that are due; in the add-in layout it moves the clock hands first. Hands are erased by drawing
 * clock_shown again, so clock_shown must hold the time that is on the screen. draw_clock_face
 * paints the face with its first hands, and update_clock(false) then advances them.
 */
#include "viewer/clock.h"

#include <cstdio>

#include "console/console.h"
#include "core/clock.h"
#include "core/colours.h"
#include "core/wrap.h"
#include "viewer/lines.h"
#include "viewer/progress.h"
#include "viewer/viewer.h"

namespace {

// The analog clock's plane colours: the old hands are drawn over in the face's colour.
constexpr int16_t CLOCK_FACE = PLANE_LIGHT_YELLOW;
constexpr int16_t CLOCK_MARKS = PLANE_LIGHT_CYAN;
constexpr int16_t CLOCK_SECOND_HAND = PLANE_LIGHT_CYAN;
constexpr int16_t CLOCK_HANDS = PLANE_LIGHT_GREEN;

// Start values, copied into tick_table; the rows must keep the order of TickIndex. The header and
// the countdown start enabled, the dance and the celebration stay off until their enabled field is
// set.
constexpr TickEntry tick_start[TICK_TABLE_SIZE] = {
    {1, 0, 1, draw_column_header},
    {1, 0, 1, countdown_tick},
    {0, 0, 1, dance_tick},
    {0, 0, 1, celebration_tick},
    {-1, 0, 0, nullptr},
};

// Hand tips for the dial positions 0-15 (12 to 3 o'clock).
constexpr ClockPoint long_hand_tips[16] = {
    {56, 133}, {58, 133}, {60, 133}, {61, 134}, {63, 134}, {65, 135}, {66, 136}, {67, 137},
    {69, 139}, {70, 140}, {71, 142}, {72, 143}, {72, 145}, {73, 146}, {73, 148}, {73, 150},
};
// Same dial positions as the long table, but the tips at 12 and 3 o'clock lie 10 pixels from the
// centre instead of 17.
constexpr ClockPoint short_hand_tips[16] = {
    {56, 140}, {57, 140}, {58, 140}, {59, 140}, {60, 141}, {61, 141}, {62, 142}, {63, 143},
    {63, 143}, {64, 144}, {65, 145}, {65, 146}, {66, 147}, {66, 148}, {66, 149}, {66, 150},
};

void draw_hand(ClockPoint tip, int16_t colour, bool thick) {
    if (clock_fill) {
        // A filled hand reaches two pixels past the tip, so one lying on an axis still has
        // breadth: tip (73, 150) gives the bar from (56, 150) to (75, 148).
        const int16_t dx = tip.x > 56 ? 2 : -2;
        const int16_t dy = tip.y > 150 ? 2 : -2;
        fill_bar(56, 150, static_cast<int16_t>(tip.x + dx), static_cast<int16_t>(tip.y + dy), colour);
    } else {
        draw_line(56, 150, tip.x, tip.y, colour);
    }
    // The extra strokes start beside the centre and meet at the tip, so the hand tapers outwards.
    if (thick) {
        draw_line(55, 149, tip.x, tip.y, colour);
        draw_line(55, 149, tip.x, tip.y, colour);
        draw_line(57, 149, tip.x, tip.y, colour);
        draw_line(57, 150, tip.x, tip.y, colour);
    }
}

void draw_hour_marks() {
    draw_box(55, 127, 56, 131, CLOCK_MARKS);
    draw_box(83, 149, 87, 150, CLOCK_MARKS);
    draw_box(55, 169, 56, 173, CLOCK_MARKS);
    draw_box(25, 149, 29, 150, CLOCK_MARKS);
    draw_line(66, 133, 67, 130, CLOCK_MARKS);
    draw_line(76, 138, 78, 136, CLOCK_MARKS);
    draw_line(66, 167, 67, 170, CLOCK_MARKS);
    draw_line(76, 162, 78, 164, CLOCK_MARKS);
    draw_line(46, 133, 44, 130, CLOCK_MARKS);
    draw_line(36, 138, 34, 136, CLOCK_MARKS);
    draw_line(46, 167, 44, 170, CLOCK_MARKS);
    draw_line(36, 162, 34, 164, CLOCK_MARKS);
}

}  // namespace

TickEntry tick_table[TICK_TABLE_SIZE] = {tick_start[0], tick_start[1], tick_start[2], tick_start[3], tick_start[4]};
ClockTime clock_shown;
ClockTime clock_new;
int16_t clock_fill = 0;

void reset_ticks() {
    for (int i = 0; i < TICK_TABLE_SIZE; ++i) tick_table[i] = tick_start[i];
    clock_shown = ClockTime{};
    clock_new = ClockTime{};
    clock_fill = 0;
}

void start_ticks() {
    // The first countdown and clock frames show the time the viewer starts, however long the
    // logs took: the running clock is read afresh (also when a whole minute has passed since
    // its last reading), and the seconds that passed meanwhile are dropped.
    Timestamp now = run.clock_reading;
    read_clock(now);
    run.clock_reading = now;
    if (run.addin_layout) {
        update_clock(false);
        clear_countdown_area();
    }
    if (run.last_run_loss && run.month_table && run.report_last_month >= 0 &&
        run.report_last_month < run.month_count) {
        // Ten times the month's window_units must reach the fee: with a fee of 1000, 100 units are
        // enough.
        if (mul32(run.month_table[run.report_last_month].window_units, 10) >= run.fee) {
            tick_table[TICK_CELEBRATION].enabled = 1;
            run.hold_pose = 1;
            // With the flag cleared, a later call does not enable the celebration again unless the
            // flag is set anew.
            run.last_run_loss = 0;
        }
    }
}

void tick(int16_t elapsed) {
    if (run.addin_layout) update_clock(false);
    for (TickEntry* e = tick_table; e->enabled != -1; ++e) {
        if (!e->enabled) continue;
        e->accumulated = add16(e->accumulated, elapsed);
        // Surplus seconds are not carried over: with period 1 and elapsed 5 the handler runs once
        // and the count returns to 0.
        if (e->accumulated >= e->period) {
            e->handler();
            e->accumulated = 0;
        }
    }
}

void run_tick_handlers() {
    for (TickEntry* e = tick_table; e->enabled != -1; ++e)
        if (e->enabled) e->handler();
}

void countdown_tick() {
    const Timestamp& c = run.clock_reading;
    // Seconds since midnight, compared with 82800 for 23:00: 22:58:30 is 82710, so d is 90 and the
    // text reads 00:01:30.
    const int32_t now = add32(add32(mul32(3600, c.hour), mul32(60, c.minute)), c.second);
    int32_t d = sub32(82800, now);
    if (d < 0) d = neg32(d);
    char text[64];
    // Both bounds are exclusive, so 08:00:00 and 23:00:00 themselves get the greeting.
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
        // From 23:00 on, d is the seconds since then, so the first three texts last two seconds
        // each; up to 08:00 d is at least 54000 and the last text shows.
        const char* greeting = d < 2 ? "照れ時間" : d < 4 ? " だよ！ " : d < 6 ? "わーい^^" : "(^^)ﾁｬｯﾄ";
        put_at(10, -9, COLOUR_BAR, greeting);
    } else {
        put_at(24, 38, COLOUR_BAR, "照れ時間です ﾜｰｲヽ(^｡^)ノﾁｬｯﾄしなきゃぁ！ ");
    }
}

void clear_countdown_area() {
    if (run.addin_layout) put_at(10, -9, COLOUR_PLAIN, "        ");
}

// The tables hold one quarter of the dial; the other quarters are mirrored about the centre, with
// 112 = 2 * 56 and 300 = 2 * 150. Long position 20 takes entry 10, (71, 142), and becomes (71,
// 158); position 40 becomes (41, 158).
ClockPoint hand_tip(int16_t p, bool long_hand) {
    const ClockPoint* table = long_hand ? long_hand_tips : short_hand_tips;
    // The double modulo brings negative positions into 0-59 as well: -1 becomes 59.
    p = static_cast<int16_t>(((p % 60) + 60) % 60);
    if (p <= 15) return table[p];
    if (p <= 30) {
        const ClockPoint t = table[30 - p];
        return {t.x, static_cast<int16_t>(300 - t.y)};
    }
    if (p <= 45) {
        const ClockPoint t = table[p - 30];
        return {static_cast<int16_t>(112 - t.x), static_cast<int16_t>(300 - t.y)};
    }
    const ClockPoint t = table[60 - p];
    return {static_cast<int16_t>(112 - t.x), t.y};
}

void draw_clock_time(const ClockTime& time, int16_t second_colour, int16_t hand_colour) {
    draw_hand(hand_tip(time.second, true), second_colour, false);
    // The hour hand moves one position every 12 minutes: 15:36 gives 3 * 5 + 3 = 18.
    draw_hand(hand_tip(static_cast<int16_t>((time.hour % 12) * 5 + time.minute / 12), false), hand_colour, true);
    draw_hand(hand_tip(time.minute, true), hand_colour, true);
}

void update_clock(bool first) {
    if (!first) {
        clock_new.hour = static_cast<uint8_t>(run.clock_reading.hour);
        clock_new.minute = static_cast<uint8_t>(run.clock_reading.minute);
        clock_new.second = static_cast<uint8_t>(run.clock_reading.second);
    }
    // PC-98 half-width digits: 0x85 then 0x4F + digit, one column each.
    char text[32];
    std::snprintf(text, sizeof text, "%c%c%c%c時%c%c%c%c分", 0x85, 0x4F + clock_new.hour / 10, 0x85,
                  0x4F + clock_new.hour % 10, 0x85, 0x4F + clock_new.minute / 10, 0x85, 0x4F + clock_new.minute % 10);
    locate(7, 4);
    put_coloured(COLOUR_GREEN, text);
    // Erasing comes before drawing; the other way round, the old hands would wipe out the new ones
    // where they overlap.
    if (!first) draw_clock_time(clock_shown, CLOCK_FACE, CLOCK_FACE);
    draw_clock_time(clock_new, CLOCK_SECOND_HAND, CLOCK_HANDS);
    clock_shown = clock_new;
}

void draw_clock_face() {
    draw_box(21, 126, 91, 174, CLOCK_FACE);
    draw_hour_marks();
    clock_new.minute = static_cast<uint8_t>(run.today.minute);
    clock_new.hour = static_cast<uint8_t>(run.today.hour);
    clock_new.second = static_cast<uint8_t>(run.today.second);
    clock_fill = 1;
    draw_clock_time(clock_new, CLOCK_FACE, CLOCK_FACE);
    // Back to plain lines before the visible hands are drawn, because later updates erase them as
    // lines.
    clock_fill = 0;
    update_clock(true);
}
