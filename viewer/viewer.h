// The full-screen viewer of the report.
#pragma once

#include <cstdint>

void put_coloured(int16_t colour, const char* text);
void draw_title_line();
void draw_column_header();
void draw_status_line();
int16_t draw_month_rows(int16_t month);
void clear_viewer_area();
void run_viewer();
// Gives the screen back when the viewer has taken it; does nothing otherwise.
void leave_viewer();
// Writes month m's result row into the line store and shows it (the -_ step display).
void show_trace_row(int16_t m);
