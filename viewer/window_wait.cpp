#include "viewer/window_wait.h"

#include "console/key_wait.h"
#include "core/clock.h"
#include "core/run_state.h"
#include "viewer/ticks.h"

int16_t wait_key_ticking() {
    // The title bar the window command drew stays until the window closes.
    viewer.ticks[TICK_HEADER].enabled = 0;
    int16_t polls = 0;
    int16_t key = 0;
    bool waited_out = false;
    do {
        const int16_t taken = polls++;
        if (taken == 25) polls = 0;
        if (taken == 25 || waited_out) {
            const int16_t elapsed = read_clock(run.clock_reading);
            if (elapsed != 0) tick(elapsed);
        }
        key = read_key_until_second(waited_out);  // idle, waits until the clock's next whole second
    } while ((key & 0xFF) == 0);
    viewer.ticks[TICK_HEADER].enabled = 1;
    return key;
}
