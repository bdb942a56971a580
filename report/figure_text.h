// The figure texts and colours the result rows, the summary and the viewer share.
#pragma once

#include <cstdint>

// The colour code of a signed amount: gain colour above 0, loss colour below, plain at 0.
int16_t value_colour(int32_t v);
// Minutes as " hh:mm'" ("hhh:mm'" from 100 hours) in one of two result slots (0 or 1), so
// two texts can stand side by side; a slot stays valid until format_hm writes it again.
// Another slot is the fatal FATAL_TIME_TEXT_SLOT.
const char* format_hm(int32_t minutes, int16_t slot);
