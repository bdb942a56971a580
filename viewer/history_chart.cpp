/*
 * Paints the chart into an RGB image and writes it as a PNG. month_layout turns the evaluated
 * range into rows of calendar years; from that draw_history_chart works out the height, allocates
 * the pixels and has the title, the month panel and the hour panel drawn one below the other
 * through Canvas. Both panels pick a scale step and round the top of the scale up to a multiple of
 * it. The evaluation must have run before, since its month figures and range are read here.
 */
#include "viewer/history_chart.h"

#include <cstdio>
#include <cstring>

#include "console/pixel_font.h"
#include "console/pixel_presenter.h"
#include "console/png_file.h"
#include "core/code_point.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "report/evaluation.h"

namespace {

constexpr int LEFT = 56;          // room for the scale's labels
constexpr int PLOT_WIDTH = 576;   // 12 x 48: one to five whole years a row
constexpr int PLOT_HEIGHT = 112;  // seven text lines
constexpr int LINE = 16;          // a text line
constexpr int MOST_YEARS_A_ROW = 5;
constexpr int HOUR_PX = PLOT_WIDTH / 24;

constexpr int16_t PLANE_GREY = PLANE_BRIGHT;  // colour 8: the palette's dark grey
constexpr int16_t PLANE_PLAIN = 7;
constexpr int16_t PLANE_WHITE = 15;

// The window runs over midnight, so the two tests are joined by "or": 23 and 0 to 7 are inside, 8
// is outside.
bool in_window_hour(int hour) { return hour >= 23 || hour < 8; }

// Holds a reference, so the image must outlive it and must have its size and pixel buffer set
// before the first fill.
struct Canvas {
    RgbImage& image;

    void fill(int x, int y, int w, int h, int16_t colour) {
        const Rgb c = plane_rgb(colour);
        // Clipping happens here, and glyph and text rely on it: what lies outside the image is
        // dropped. Pixels are three bytes, row by row, so (2, 1) in a 640 wide image starts at
        // byte (640 + 2) * 3 = 1926.
        for (int py = y < 0 ? 0 : y; py < y + h && py < image.height; ++py)
            for (int px = x < 0 ? 0 : x; px < x + w && px < image.width; ++px) {
                uint8_t* p = &image.rgb[(static_cast<size_t>(py) * static_cast<size_t>(image.width) + static_cast<size_t>(px)) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
    }

    void glyph(int x, int y, const GlyphBitmap& g, int16_t colour) {
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.rows[row] & (0x8000 >> col)) fill(x + col, y + row, 1, 1, colour);
    }

    // Shift-JIS text from (x, y), its top left; returns the x after it.
    int text(int x, int y, const char* sjis, int16_t colour) {
        const auto* p = reinterpret_cast<const unsigned char*>(sjis);
        while (*p) {
            const unsigned char b = *p;
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            // A lead byte counts as such when a possible second byte follows. At the end of the
            // string p[1] is 0, so the step stays one byte and the terminator is not jumped over.
            if (lead && p[1] >= 0x40) {
                glyph(x, y, full_width_glyph(sjis_jis(p[0], p[1]), cp932_code_point(p, 2)), colour);
                x += 16;
                p += 2;
            } else {
                glyph(x, y, half_width_glyph(b < 0x80 ? char32_t{b} : cp932_code_point(p, 1)), colour);
                x += 8;
                p += 1;
            }
        }
        return x;
    }

    static uint16_t sjis_jis(unsigned lead, unsigned trail) {
        // One lead byte covers two JIS rows, and second bytes from 0x9F on belong to the second.
        // Lead bytes from 0xE0 are moved down to follow 0x9F directly. 82 A0 gives row 0x23 + 1
        // and column 0x22, so 0x2422.
        unsigned row = ((lead >= 0xE0 ? lead - 0x40 : lead) - 0x81) * 2 + 0x21;
        unsigned col;
        if (trail >= 0x9F) {
            ++row;
            col = trail - 0x7E;
        } else {
            col = trail - (trail >= 0x80 ? 0x20 : 0x1F);
        }
        return static_cast<uint16_t>(row << 8 | col);
    }
};

int text_width(const char* sjis) {
    // Must split bytes as Canvas::text does, or right-aligned and centred texts would be
    // misplaced. "12h" is 24 pixels.
    int w = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(sjis); *p; ++p) {
        const bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
        if (lead && p[1] >= 0x40) {
            w += 16;
            ++p;
        } else {
            w += 8;
        }
    }
    return w;
}

// A scale step (minutes) under which `most` takes at most four steps.
int64_t scale_step(int64_t most) {
    static const int64_t steps[] = {10,    20,    30,     60,     120,    300,    600,     1200,    3000,   6000,
                                    12000, 30000, 60000,  120000, 300000, 600000, 1200000, 3000000, 6000000};
    // The steps ascend, so the first that fits is the smallest: 500 minutes is over 4 * 120 and
    // gets 300. Beyond the table a multiple of the largest step is used: 30000000 gives 12000000.
    for (const int64_t s : steps)
        if (most <= s * 4) return s;
    return steps[sizeof steps / sizeof steps[0] - 1] * ((most / 4) / steps[sizeof steps / sizeof steps[0] - 1] + 1);
}

void scale_label(char* out, size_t size, int64_t minutes, int64_t step) {
    if (step % 60 == 0)
        std::snprintf(out, size, "%lldh", static_cast<long long>(minutes / 60));
    else
        std::snprintf(out, size, "%lld:%02lld", static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
}

// The scale at the left of a plot from `top`: grid lines every step (minutes) up to `scale_top`.
void draw_scale(Canvas& c, int top, int64_t step, int64_t scale_top) {
    for (int64_t v = 0; v <= scale_top; v += step) {
        // y grows downwards, hence the subtraction: with a top of 600, 300 lies 56 pixels above
        // the base. Zero gets a label but no grid line, as the callers draw the base line.
        const int y = top + PLOT_HEIGHT - static_cast<int>(v * PLOT_HEIGHT / scale_top);
        if (v > 0) c.fill(LEFT, y, PLOT_WIDTH, 1, PLANE_GREY);
        char label[24];
        scale_label(label, sizeof label, v, step);
        c.text(LEFT - 6 - text_width(label), y - 8, label, PLANE_PLAIN);
    }
}

int bar_height(int64_t value, int64_t scale_top) {
    const int64_t h = value * PLOT_HEIGHT / scale_top;
    return static_cast<int>(h > PLOT_HEIGHT ? PLOT_HEIGHT : h);
}

struct MonthLayout {
    int first_year = 0, years_a_row = 1, rows = 1, month_px = 48;
    bool month_numbers = true;
    int row_height() const { return PLOT_HEIGHT + (month_numbers ? LINE : 0) + LINE + 16; }
};

MonthLayout month_layout() {
    MonthLayout l;
    l.first_year = slot_year(run.eval_first);
    // Counts calendar years, not spans of twelve months. Seven years give five a row, two rows and
    // 576 / 60 = 9 pixels a month, too narrow for month numbers. The floor of 1 for years_a_row
    // keeps an empty range from dividing by zero.
    const int years = slot_year(run.eval_last) - l.first_year + 1;
    l.years_a_row = years < MOST_YEARS_A_ROW ? years : MOST_YEARS_A_ROW;
    if (l.years_a_row < 1) l.years_a_row = 1;
    l.rows = (years + l.years_a_row - 1) / l.years_a_row;
    if (l.rows < 1) l.rows = 1;
    l.month_px = PLOT_WIDTH / (12 * l.years_a_row);
    l.month_numbers = l.month_px >= 24;
    return l;
}

// draw_history_chart adds these up for the image height and the panel offsets, so a panel that
// grows needs its constant changed too. One year makes 56 + (26 + 160) + 164 = 406 pixels.
constexpr int TITLE_HEIGHT = 8 + LINE + 6 + LINE + 10;
constexpr int HEADING_HEIGHT = LINE + 10;
constexpr int HOUR_PANEL_HEIGHT = HEADING_HEIGHT + PLOT_HEIGHT + LINE + 10;

void draw_title(Canvas& c) {
    c.text(8, 8, "テレホーダイ損得計算", PLANE_WHITE);
    char right[80];
    std::snprintf(right, sizeof right, "月額 %d円  %04d/%02d/%02d 現在", run.fee, run.today.year, run.today.month,
                  run.today.day);
    c.text(CHART_WIDTH - 8 - text_width(right), 8, right, PLANE_PLAIN);
    int x = LEFT;
    const int y = 8 + LINE + 6;
    c.fill(x, y + 4, 12, 8, PLANE_LIGHT_CYAN);
    x = c.text(x + 16, y, "得した月", PLANE_PLAIN) + 16;
    c.fill(x, y + 4, 12, 8, PLANE_LIGHT_RED);
    x = c.text(x + 16, y, "損した月", PLANE_PLAIN) + 16;
    c.fill(x, y + 7, 16, 2, PLANE_WHITE);
    c.text(x + 20, y, "元が取れる適用時間", PLANE_PLAIN);
}

void draw_months(Canvas& c, int top, const MonthLayout& l) {
    c.text(8, top, "月別 テレホーダイ時間帯 (23:00-08:00) の通話時間", PLANE_WHITE);
    top += HEADING_HEIGHT;
    // Starting at 1 keeps the scale, a divisor later, above zero. Bars and break-even lines both
    // count, so neither is cut off at the top; a most of 500 with step 300 makes a scale up to
    // 600.
    int64_t most = 1;
    for (int16_t m = run.eval_first; m <= run.eval_last; ++m) {
        const int64_t w = month_figures(m).window_minutes, b = chart_breakeven_minutes(m);
        if (w > most) most = w;
        if (b > most) most = b;
    }
    const int64_t step = scale_step(most);
    const int64_t scale_top = (most + step - 1) / step * step;
    const int gap = l.month_px / 4 > 1 ? l.month_px / 4 : 1;
    const int line_px = l.month_px >= 16 ? 2 : 1;

    for (int r = 0; r < l.rows; ++r) {
        const int y = top + r * l.row_height();
        const int row_year = l.first_year + r * l.years_a_row;
        draw_scale(c, y, step, scale_top);
        for (int k = 0; k < l.years_a_row; ++k) {
            const int x = LEFT + k * 12 * l.month_px;
            if (k > 0) c.fill(x, y, 1, PLOT_HEIGHT, PLANE_GREY);
            if (row_year + k > slot_year(run.eval_last)) continue;
            char year[8];
            std::snprintf(year, sizeof year, "%d", row_year + k);
            c.text(x + 2, y + PLOT_HEIGHT + 4 + (l.month_numbers ? LINE : 0), year, PLANE_WHITE);
        }
        c.fill(LEFT, y + PLOT_HEIGHT, PLOT_WIDTH, 1, PLANE_PLAIN);
        int previous_line = -1;  // the y of the last month's break-even line, -1 after a gap
        for (int k = 0; k < 12 * l.years_a_row; ++k) {
            const int year = row_year + k / 12;
            const int month = k % 12 + 1;
            const int x = LEFT + k * l.month_px;
            if (l.month_numbers && year <= slot_year(run.eval_last)) {
                char number[4];
                std::snprintf(number, sizeof number, "%d", month);
                c.text(x + (l.month_px - text_width(number)) / 2, y + PLOT_HEIGHT + 4, number, PLANE_GREY);
            }
            // Slots run on month by month, so the distance from the first one follows from year
            // and month: from an April start, January of the next year is 12 + 1 - 4 = 9 slots on.
            const int slot = run.eval_first + (year - slot_year(run.eval_first)) * 12 + month - slot_month(run.eval_first);
            if (slot < run.eval_first || slot > run.eval_last) {
                // Forgetting the level keeps the line from being joined across months outside the
                // range.
                previous_line = -1;
                continue;
            }
            const auto m = static_cast<int16_t>(slot);
            const MonthFigures f = month_figures(m);
            const int16_t colour = f.gain > 0 ? PLANE_LIGHT_CYAN : f.gain < 0 ? PLANE_LIGHT_RED : PLANE_PLAIN;
            int h = bar_height(f.window_minutes, scale_top);
            // Two pixels at least, so that a month without window minutes still shows its gain
            // colour.
            if (h < 2) h = 2;
            c.fill(x + gap / 2, y + PLOT_HEIGHT - h, l.month_px - gap, h, colour);
            const int line_y = y + PLOT_HEIGHT - bar_height(chart_breakeven_minutes(m), scale_top);
            c.fill(x, line_y - line_px / 2, l.month_px, line_px, PLANE_WHITE);
            // Joins two levels with an upright at the month's left edge. From y 40 to 60 with a 2
            // pixel line it covers 39 to 60, which closes both corners.
            if (previous_line >= 0 && previous_line != line_y) {
                const int a = previous_line < line_y ? previous_line : line_y;
                const int b = previous_line < line_y ? line_y : previous_line;
                c.fill(x, a - line_px / 2, line_px, b - a + line_px, PLANE_WHITE);
            }
            previous_line = line_y;
        }
    }
}

void draw_hours(Canvas& c, int top, const HourSums& hours) {
    c.text(8, top, "時間帯別 全通話時間", PLANE_WHITE);
    top += HEADING_HEIGHT;
    int64_t most = 1;
    for (const int64_t s : hours.secs)
        if ((s + 59) / 60 > most) most = (s + 59) / 60;
    const int64_t step = scale_step(most);
    const int64_t scale_top = (most + step - 1) / step * step;
    for (int h = 0; h < 24; ++h)
        if (in_window_hour(h)) c.fill(LEFT + h * HOUR_PX, top, HOUR_PX, PLOT_HEIGHT, PLANE_BLUE);
    draw_scale(c, top, step, scale_top);
    c.fill(LEFT, top + PLOT_HEIGHT, PLOT_WIDTH, 1, PLANE_PLAIN);
    for (int h = 0; h < 24; ++h) {
        const int x = LEFT + h * HOUR_PX;
        // Seconds are set against the scale in seconds, without rounding to minutes: 18000 on a
        // 600 minute scale is 56 pixels. most was rounded up, so no bar passes the top.
        const int height = static_cast<int>(hours.secs[h] * PLOT_HEIGHT / (scale_top * 60));
        c.fill(x + 4, top + PLOT_HEIGHT - height, HOUR_PX - 8, height,
               in_window_hour(h) ? PLANE_LIGHT_YELLOW : PLANE_LIGHT_GREEN);
        char label[4];
        std::snprintf(label, sizeof label, "%02d", h);
        c.text(x + (HOUR_PX - 16) / 2, top + PLOT_HEIGHT + 4, label, PLANE_PLAIN);
    }
}

}  // namespace

int32_t chart_breakeven_minutes(int16_t m) {
    const MonthFigures f = month_figures(m);
    // breakeven_minutes is given a negative amount in the loss case; a gain of exactly 0 uses the
    // fee.
    return f.gain < 0 ? f.window_minutes + breakeven_minutes(f.gain) : breakeven_minutes(-run.fee);
}

void draw_history_chart(const HourSums& hours, RgbImage& out) {
    const MonthLayout l = month_layout();
    const int months_height = HEADING_HEIGHT + l.rows * l.row_height();
    out.width = CHART_WIDTH;
    out.height = TITLE_HEIGHT + months_height + HOUR_PANEL_HEIGHT;
    out.rgb.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3, 0);
    Canvas c{out};
    draw_title(c);
    draw_months(c, TITLE_HEIGHT, l);
    draw_hours(c, TITLE_HEIGHT + months_height, hours);
}

bool write_history_chart(const std::string& path, std::string& error) {
    if (!pixel_fonts_ready(error)) return false;
    RgbImage image;
    draw_history_chart(run_hour_sums(), image);
    return write_png_file(path, image, error);
}
