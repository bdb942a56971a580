// Placeholders until the viewer lands.
#include <ctime>

#include "viewer/clock.h"
#include "viewer/progress.h"
#include "viewer/viewer.h"

int16_t progress_box_drawn = 0;
void animate_calculation() {}
void show_progress_box(int16_t) {}
void put_coloured(int16_t, const char*) {}
void draw_title_line() {}
void draw_column_header() {}
void draw_status_line() {}
int16_t draw_month_rows(int16_t month) { return month; }
void clear_viewer_area() {}
void run_viewer() {}
void leave_viewer() {}
void show_trace_row(int16_t) {}
void draw_clock_face() {}

namespace {
// When set, this function replaces the system clock in read_clock.
void (*clock_source)(Timestamp&) = nullptr;
}

// Passing nullptr brings the system clock back.
void set_clock_source(void (*source)(Timestamp&)) { clock_source = source; }

// Fills t from the installed source if there is one, otherwise from the system clock in local
// time.
void read_clock(Timestamp& t) {
    if (clock_source) {
        clock_source(t);
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 95 and 0 become 1995 and 1.
    t.year = static_cast<int16_t>(tm.tm_year + 1900);
    t.month = static_cast<int16_t>(tm.tm_mon + 1);
    t.day = static_cast<int16_t>(tm.tm_mday);
    t.hour = static_cast<int16_t>(tm.tm_hour);
    t.minute = static_cast<int16_t>(tm.tm_min);
    t.second = static_cast<int16_t>(tm.tm_sec);
}
