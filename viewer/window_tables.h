// The fixed texts of the pop-up windows.
#pragma once

#include "viewer/popup_window.h"

// 12 lines of 42 bytes: the title, a blank line, the figure, a blank line.
extern ColouredLine portrait_table[];
