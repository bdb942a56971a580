#include "console/console.h"
#include "console/console_state.h"

void graphics_start() {
    // The planes are always shown behind the text; there is no display to switch on.
    console_state.changed = true;
}

void plot(int16_t x, int16_t y, int16_t colour) {
    // Pixels outside the 640 x 400 area are dropped.
    if (x < 0 || x >= 640 || y < 0 || y >= 400) return;
    ConsoleModel& m = console_model();
    const int offset = y * 80 + x / 8;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int plane = 0; plane < 4; ++plane) {
        if (colour & (1 << plane))
            m.planes[plane][offset] |= mask;
        else
            m.planes[plane][offset] &= static_cast<uint8_t>(~mask);
    }
}
