// The name marquee (key ?): the author's name in colours that run along it, faster or
// slower with the cursor keys.
#pragma once

#include <cstdint>

// Its colour step and delay are viewer.marquee_step and viewer.marquee_delay.

// The wait between two steps; nullptr puts back the timer, which sleeps while the clock
// keeps ticking (tests count the steps instead of waiting).
void set_marquee_wait(void (*wait)(int32_t delay_ms));
