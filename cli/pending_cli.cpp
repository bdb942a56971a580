// Placeholders until the command line lands.
#include "cli/cli.h"
#include "report/fatal.h"

void parse_command_line(int, char**) {}
void show_error_screen(SummaryKind, const char*) { fatal_exit(); }
