// The fixed texts of the pop-up windows.
#pragma once

#include "viewer/popup_window.h"

// 16 lines of 49 bytes: the keys the viewer binds and what they do.
extern ColouredLine key_help_table[];
// 18 lines of 55 bytes: what each column of the table means.
extern ColouredLine item_help_table[];
// 12 lines of 42 bytes: the title, a blank line, the figure, a blank line.
extern ColouredLine portrait_table[];
