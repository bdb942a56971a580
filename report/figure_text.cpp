#include "report/figure_text.h"

#include <cstdio>

#include "core/colours.h"
#include "core/fatal.h"

namespace {

// The two hours-and-minutes texts of format_hm. Room for the widest wrapped values, so no
// text is ever cut.
char result_slots[2][32];

}  // namespace

int16_t value_colour(int32_t v) { return v > 0 ? COLOUR_GAIN : v < 0 ? COLOUR_LOSS : COLOUR_PLAIN; }

const char* format_hm(int32_t minutes, int16_t slot) {
    if (slot < 0 || slot >= 2) fatal_error(FATAL_TIME_TEXT_SLOT);
    const long hours = minutes / 60;
    const long rest = minutes % 60;
    std::snprintf(result_slots[slot], sizeof result_slots[slot], hours / 100 != 0 ? "%3ld:%02ld'" : " %02ld:%02ld'",
                  hours, rest);
    return result_slots[slot];
}
