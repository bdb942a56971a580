// XUB.DAT: the figure frame and the current month's window units from run to run.
#pragma once

void read_history();
void write_history();
