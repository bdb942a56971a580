// The program's control flow, from the reset of the run state to the exit.
#pragma once

// Steps up to the allocation of the tables and the text output.
void initialise_run(int argc, char** argv);
// Reading, report, viewer, history; returns the exit status (0).
int run_main_flow();
