// The help pages: the index (table 0), pages 1-9 and the wide option summary (table 10),
// 20 line slots each; slot 0 is the title, slot 19 the key line (17-19 on the index).
#pragma once

constexpr int HELP_TABLES = 11;
constexpr int HELP_SLOTS = 20;
constexpr int HELP_PAGE_WIDTH = 60;
constexpr int HELP_WIDE_WIDTH = 80;

// nullptr marks an unused slot (shown as an empty line).
extern const char* const help_tables[HELP_TABLES][HELP_SLOTS];

// Titles and key lines of the option summary screens; "%4s" takes the version.
extern const char* const summary_title_addin;
extern const char* const summary_key_addin;
extern const char* const summary_title_wide;
extern const char* const summary_key_wide;
