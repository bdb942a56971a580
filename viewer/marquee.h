// The name marquee (key ?): the author's name in colours that run along it, faster or
// slower with the cursor keys.
#pragma once

#include <cstdint>

// The colour step; starts at 7 on every opening.
extern int16_t marquee_step;
// Milliseconds per step: a sixth of a second on the first pass of every opening, then
// changed by the cursor keys; kept between openings.
extern int32_t marquee_delay;

// The wait between two steps; nullptr puts back the timer, which sleeps while the clock
// keeps ticking (tests count the steps instead of waiting).
void set_marquee_wait(void (*wait)(int32_t delay_ms));
