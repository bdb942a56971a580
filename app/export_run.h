// The record outputs of a run: --csv, --json and --compare.
#pragma once

// Once the run's tables are allocated, before the logs are read: an output that takes
// standard output switches the text report and the terminal viewer off; --compare gets the
// month table of the other area's classes, which makes the logs be read line by line.
void prepare_exports();
// After the report is written and before the viewer: the records into their files and onto
// standard output, and the class comparison's table. A file that cannot be written ends the
// run with the reason on standard error and status 1.
void write_exports();
