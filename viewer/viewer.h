// The full-screen viewer of the report: its key loop and the redraws commands ask for.
#pragma once

#include <cstdint>

#include "viewer/commands.h"

// Draws the status row, the table from the month slot, the tick entries and the summary.
void redraw_all(int16_t month);
void run_viewer();
// Does what a command asked for; false when it asked to end the viewer.
bool react(Reaction reaction);
// Runs the command bound to the key and does what it asks; false when the viewer ends.
bool handle_key(int16_t key, int16_t shift);
// One pass of the key loop; false when the viewer ends.
bool poll_once();
// Gives the screen back when the viewer has taken it; does nothing otherwise.
void leave_viewer();
