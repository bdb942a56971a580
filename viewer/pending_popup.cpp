// Placeholders until the drawn form of the pop-up windows lands.
#include "console/console.h"
#include "viewer/popup_window.h"

void draw_window_frame(int16_t, int16_t, int16_t, int16_t, int16_t) {}

int16_t wait_key_ticking() {
    int16_t key;
    do key = read_key();
    while ((key & 0xFF) == 0);
    return key;
}
