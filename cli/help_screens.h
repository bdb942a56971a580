// The help screens: the pager over the help pages, the option summary screens and XUB.HLP.
#pragma once

#include <cstdint>

#include "cli/cli.h"

enum HelpKey : int16_t { key_show = 0, key_file = 1, key_pager = 2, key_end = 3 };

// Where help_key takes its bytes; prompt_key unless a test replaces it.
extern int (*help_key_source)();
// The key a help screen or -Q waits for: wait_key, or ESC at once when the keys would come
// from a terminal while the screen went to a file or a pipe, where nobody sees it.
int prompt_key();

// Shows the pages or the summary that help_request asks for and ends with status 0.
[[noreturn]] void show_help();
void prepare_help_screen();
void finish_help_screen();
void summary_screen(SummaryKind kind);
void help_pager();
// Reads one key and moves state within 0..count-1.
HelpKey help_key(int16_t& state, int16_t count);
// Writes one page (or, to the file from the index, all ten) to the screen or the stream.
void render_help(int16_t first_page, bool to_file, SummaryKind kind);
