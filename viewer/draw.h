// The viewer's text drawing: coloured texts, the title, header and status rows, the month
// table and the summary block.
#pragma once

#include <cstdint>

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
// Draws the table from the month slot (clamped) and its block averages; the slot drawn
// becomes viewer.top_month.
void scroll_to(int16_t month);
void draw_block_averages(int16_t first);
void draw_block_average_line(int16_t row, int16_t first);
void draw_summary();
void clear_viewer_area();
// Writes month m's result row into the line store and shows it (the -_ step display).
void show_trace_row(int16_t m);
