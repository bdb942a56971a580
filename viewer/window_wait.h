// The key wait of an open pop-up window.
#pragma once

#include <cstdint>

// Waits for a key while the clock keeps ticking; the column header stays as it is meanwhile.
int16_t wait_key_ticking();
