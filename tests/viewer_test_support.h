// Reading the console model back in the viewer tests: cell texts as Shift-JIS, cell
// colours as colour codes, pixels as colour indices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/run_state.h"
#include "core/run_tables.h"
#include "viewer/draw.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace viewer_test {

inline uint16_t cell_word(int row, int col) { return console_model().chars[(row - 1) * SCREEN_COLS + (col - 1)]; }
inline uint16_t cell_attr(int row, int col) { return console_model().attrs[(row - 1) * SCREEN_COLS + (col - 1)]; }

// The Shift-JIS bytes shown in columns first .. last of a screen row; the right half of a
// full-width character adds nothing.
inline std::string screen_text(int row, int first = 1, int last = SCREEN_COLS) {
    std::string out;
    for (int col = first; col <= last; ++col) {
        const uint16_t w = cell_word(row, col);
        if (w < 0x100) {
            out += static_cast<char>(w == 0 ? ' ' : w);
            continue;
        }
        const unsigned low = w & 0xFF, high = w >> 8;
        if (low & 0x80) continue;  // right half
        const unsigned j1 = low + 0x20, j2 = high;
        const unsigned s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
        const unsigned s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
        out += static_cast<char>(s1);
        out += static_cast<char>(s2);
    }
    return out;
}

// The colour code (30-37, or 40-47 in reverse video) of a cell.
inline int cell_colour(int row, int col) {
    const unsigned a = cell_attr(row, col);
    const unsigned bits = (a >> 5) & 7;  // bit 0 blue, 1 red, 2 green
    const int index = ((bits & 2) ? 1 : 0) + ((bits & 4) ? 2 : 0) + ((bits & 1) ? 4 : 0);
    return ((a & 4) ? 40 : 30) + index;
}

inline int pixel(int x, int y) {
    const auto& m = console_model();
    const int offset = y * 80 + x / 8;
    const int mask = 0x80 >> (x % 8);
    int c = 0;
    for (int p = 0; p < 4; ++p)
        if (m.planes[p][offset] & mask) c |= 1 << p;
    return c;
}

struct Pixel {
    int x, y, colour;
    bool operator==(const Pixel&) const = default;
};

// Every pixel that is not 0, row by row.
inline std::vector<Pixel> lit_pixels() {
    std::vector<Pixel> out;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if (int c = pixel(x, y)) out.push_back({x, y, c});
    return out;
}

inline void clear_model() { std::memset(&console_model(), 0, sizeof(ConsoleModel)); }


// A run with a report of `months` month rows from January 1995 and a summary block below
// them; every store row names itself ("M07 ..." for slot 7, "S2 ..." for summary row 2).
inline void make_report(int16_t months, bool addin = false) {
    reset_run_state();
    reset_viewer_state();
    console_set_headless(true);
    clear_model();
    run.addin_layout = addin ? 1 : 0;
    if (addin) {
        run.table_row_origin = 3;
        run.table_col_origin = 13;
    }
    run.first_month = 15 * 12;
    run.month_count = months;
    run.fee = 1800;
    run.today = {1997, 6, 15, 12, 0, 0};
    std::memcpy(run.class_name, "1800", 5);
    allocate_run_tables();
    run.report_first_month = 0;
    run.report_last_month = static_cast<int16_t>(months - 1);
    run.summary_row = months > 12 ? months : 12;
    for (int16_t m = 0; m < months; ++m)
        std::snprintf(run.line_store[m], STORE_ROW_BYTES, "M%02d white@Bred@Hwhite", m);
    for (int16_t i = 0; i < 10; ++i) std::snprintf(run.line_store[run.summary_row + i], STORE_ROW_BYTES, "S%d summary", i);
}

}  // namespace viewer_test
