/*
 * Draws a round clock centred on pixel (56, 150), with a digital time in the text row above it.
 * draw_clock_face comes first: it draws the frame and marks and shows run.today. From then on
 * update_clock paints over the hands remembered in viewer.clock_shown, draws those for
 * run.clock_reading and remembers them in turn. Hand ends come from hand_tip, which mirrors one
 * stored quarter of the dial.
 */
#include "viewer/analog_clock.h"

#include <cstdio>

#include "console/console.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "viewer/draw.h"
#include "viewer/plane_lines.h"

namespace {

// The analog clock's plane colours: the old hands are drawn over in the face's colour.
constexpr int16_t CLOCK_FACE = PLANE_LIGHT_YELLOW;
constexpr int16_t CLOCK_MARKS = PLANE_LIGHT_CYAN;
constexpr int16_t CLOCK_SECOND_HAND = PLANE_LIGHT_CYAN;
constexpr int16_t CLOCK_HANDS = PLANE_LIGHT_GREEN;

// Hand tips for the dial positions 0-15 (12 to 3 o'clock).
constexpr ClockPoint long_hand_tips[16] = {
    {56, 133}, {58, 133}, {60, 133}, {61, 134}, {63, 134}, {65, 135}, {66, 136}, {67, 137},
    {69, 139}, {70, 140}, {71, 142}, {72, 143}, {72, 145}, {73, 146}, {73, 148}, {73, 150},
};
// In both tables entry 0 has the centre's x, 56, and entry 15 its y, 150. hand_tip mirrors about
// these axes, so other values there would make a hand jump between quarters.
constexpr ClockPoint short_hand_tips[16] = {
    {56, 140}, {57, 140}, {58, 140}, {59, 140}, {60, 141}, {61, 141}, {62, 142}, {63, 143},
    {63, 143}, {64, 144}, {65, 145}, {65, 146}, {66, 147}, {66, 148}, {66, 149}, {66, 150},
};

// A filled hand is a bar from the centre to just past its tip.
void draw_hand(ClockPoint tip, int16_t colour, bool thick, bool filled) {
    if (filled) {
        // A tip on an axis counts as left or above: for (56, 133) the bar runs to (54, 131), three
        // pixels wide instead of one.
        const int16_t dx = tip.x > 56 ? 2 : -2;
        const int16_t dy = tip.y > 150 ? 2 : -2;
        fill_bar(56, 150, static_cast<int16_t>(tip.x + dx), static_cast<int16_t>(tip.y + dy), colour);
    } else {
        draw_line(56, 150, tip.x, tip.y, colour);
    }
    // The extra strokes start beside the centre and meet at the same tip, so the hand is wide at
    // the centre and narrows outward.
    if (thick) {
        draw_line(55, 149, tip.x, tip.y, colour);
        draw_line(55, 149, tip.x, tip.y, colour);
        draw_line(57, 149, tip.x, tip.y, colour);
        draw_line(57, 150, tip.x, tip.y, colour);
    }
}

// The slanted marks run outward, and the direction matters: draw_line rounds toward its start, so
// (46, 133) to (44, 130) ends at x 45.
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

ClockPoint hand_tip(int16_t p, bool long_hand) {
    const ClockPoint* table = long_hand ? long_hand_tips : short_hand_tips;
    // The remainder of a negative number is negative in C++, so 60 is added before the second one:
    // -1 becomes 59.
    p = static_cast<int16_t>(((p % 60) + 60) % 60);
    if (p <= 15) return table[p];
    if (p <= 30) {
        const ClockPoint t = table[30 - p];
        return {t.x, static_cast<int16_t>(300 - t.y)};
    }
    if (p <= 45) {
        // Mirrors both ways, with 112 and 300 as twice the centre: position 40 uses entry 10, long
        // tip (71, 142), and gives (41, 158).
        const ClockPoint t = table[p - 30];
        return {static_cast<int16_t>(112 - t.x), static_cast<int16_t>(300 - t.y)};
    }
    const ClockPoint t = table[60 - p];
    return {static_cast<int16_t>(112 - t.x), t.y};
}

void draw_clock_time(const ClockTime& time, int16_t second_colour, int16_t hand_colour, bool filled) {
    draw_hand(hand_tip(time.second, true), second_colour, false, filled);
    // The hour hand moves one position every 12 minutes: 21:30 gives 9 * 5 + 2 = 47.
    draw_hand(hand_tip(static_cast<int16_t>((time.hour % 12) * 5 + time.minute / 12), false), hand_colour, true, filled);
    // Drawn last, so the minute hand lies over the others where they cross.
    draw_hand(hand_tip(time.minute, true), hand_colour, true, filled);
}

namespace {

// The digital clock and the hands at the time; with erase_shown the hands shown are drawn
// over in the face's colour first.
void show_clock_time(const ClockTime& time, bool erase_shown) {
    // PC-98 half-width digits: 0x85 then 0x4F + digit, one column each.
    char text[32];
    std::snprintf(text, sizeof text, "%c%c%c%c時%c%c%c%c分", 0x85, 0x4F + time.hour / 10, 0x85, 0x4F + time.hour % 10,
                  0x85, 0x4F + time.minute / 10, 0x85, 0x4F + time.minute % 10);
    locate(7, 4);
    put_coloured(COLOUR_GREEN, text);
    // Must come before the new hands, which share pixels with the old ones near the centre.
    // Unfilled strokes retrace just what was drawn.
    if (erase_shown) draw_clock_time(viewer.clock_shown, CLOCK_FACE, CLOCK_FACE, false);
    draw_clock_time(time, CLOCK_SECOND_HAND, CLOCK_HANDS, false);
    viewer.clock_shown = time;
}

}  // namespace

void update_clock() {
    ClockTime now;
    now.hour = static_cast<uint8_t>(run.clock_reading.hour);
    now.minute = static_cast<uint8_t>(run.clock_reading.minute);
    now.second = static_cast<uint8_t>(run.clock_reading.second);
    show_clock_time(now, true);
}

void draw_clock_face() {
    draw_box(21, 126, 91, 174, CLOCK_FACE);
    draw_hour_marks();
    ClockTime start;
    start.minute = static_cast<uint8_t>(run.today.minute);
    start.hour = static_cast<uint8_t>(run.today.hour);
    start.second = static_cast<uint8_t>(run.today.second);
    // Lays bars of face colour under the starting hands before they are drawn.
    draw_clock_time(start, CLOCK_FACE, CLOCK_FACE, true);
    // Nothing is erased here, since clock_shown may still hold a time from before this face was
    // drawn.
    show_clock_time(start, false);
}
