// The full-screen viewer of the report.
#pragma once

#include <cstdint>

#include "console/console.h"

// Writes the text at the text cursor from the given colour on; "@" and the next byte switch
// the colour to that byte - 35, bytes below 0x20 are skipped.
void put_coloured(int16_t colour, const char* text);
// The same at a position relative to the table origin (run.table_row_origin, run.table_col_origin).
void put_at(int32_t row, int32_t col, int16_t colour, const char* text);
void draw_title_line();
void draw_column_header();
void draw_status_line();
// Draws the twelve month rows from the month slot, clamped to the table; returns the slot.
int16_t draw_month_rows(int16_t month);
void scroll_to(int16_t month);
void draw_block_averages(int16_t first);
void draw_block_average_line(int16_t row, int16_t first);
void draw_summary();
void redraw_all(int16_t month);
void clear_viewer_area();
void run_viewer();
// One pass of the key loop; false when the viewer ends.
bool poll_once();
// Gives the screen back when the viewer has taken it; does nothing otherwise.
void leave_viewer();
// Writes month m's result row into the line store and shows it (the -_ step display).
void show_trace_row(int16_t m);

// The composed status row.
extern char status_text[SCREEN_COLS + 1];
// Puts the viewer's own state (tick table, clock, status row) to its start values.
void reset_viewer_state();
