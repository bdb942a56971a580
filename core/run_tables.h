// The run's tables sized by the evaluated months.
#pragma once

// After month_count is known: month_table (month_count + 1 zeroed records) and line_store,
// each row blank to the layout's width; a failed allocation is fatal. release_run_tables
// (core/run_state.h) gives them back.
void allocate_run_tables();
